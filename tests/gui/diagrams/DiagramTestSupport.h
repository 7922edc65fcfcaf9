#pragma once

// What the diagram tests share: a concrete diagram, an editor to hold the bubble, envelopes, and the
// items of an open pop-up menu, read and chosen as assistive technology does.

#include "gui/diagrams/DiagramDisplay.h"
#include "impulse_edits/Envelope.h"

#include "gui/FaderTestSupport.h"
#include "gui/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>
#include <vector>

namespace tovi::test::diagrams
{

/** A diagram whose content is a fill of its top-left 4 x 4 pixels in the colour in force. */
struct TestDiagram : VantLib::DiagramDisplay
{
    void paintContent (juce::Graphics& g) override { g.fillRect (0, 0, 4, 4); }
};

/** A start point at (0, startY), free points, an end point at (1, endY); ids in that order. */
inline VantLib::Envelope
makeEnvelope (double startY, std::initializer_list<std::pair<double, double>> freePoints, double endY)
{
    VantLib::Envelope envelope;
    envelope.addPoint (true, false, 0.0, startY);

    for (const auto& [x, y] : freePoints)
        envelope.addPoint (false, false, x, y);

    envelope.addPoint (false, true, 1.0, endY);
    return envelope;
}

/** A plug-in editor for components whose bubble lives in the editor. */
struct EditorFixture
{
    TestProcessor processor;
    faders::TestEditor editor{processor};
};

/** The items of the pop-up menu that is open now (the modal component), as the menu tells
    assistive technology: text, tick and the press action. */
class OpenMenu
{
public:
    OpenMenu()
    {
        if (auto* window = juce::Component::getCurrentlyModalComponent())
            collect (*window);
    }

    ~OpenMenu() { juce::PopupMenu::dismissAllActiveMenus(); }

    juce::StringArray getTexts() const
    {
        juce::StringArray texts;

        for (const auto& item : items)
            texts.add (item.text);

        return texts;
    }

    juce::StringArray getTickedTexts() const
    {
        juce::StringArray texts;

        for (const auto& item : items)
            if (item.ticked)
                texts.add (item.text);

        return texts;
    }

    /** Presses the item and lets the menu deliver its result. */
    void choose (const juce::String& text)
    {
        for (const auto& item : items)
        {
            if (item.text == text)
            {
                ASSERT_TRUE (item.handler->getActions().invoke (juce::AccessibilityActionType::press));
                ASSERT_TRUE (drainPendingMessages());
                return;
            }
        }

        FAIL() << "no item \"" << text << "\"";
    }

private:
    struct Item
    {
        juce::String text;
        bool ticked = false;
        juce::AccessibilityHandler* handler = nullptr;
    };

    void collect (juce::Component& component)
    {
        for (auto* child : component.getChildren())
        {
            if (auto* handler = child->getAccessibilityHandler();
                handler != nullptr && handler->getRole() == juce::AccessibilityRole::menuItem)
                items.push_back ({handler->getTitle(), handler->getCurrentState().isChecked(), handler});

            collect (*child);
        }
    }

    std::vector<Item> items;
};

inline const juce::ModifierKeys ctrlKey{juce::ModifierKeys::ctrlModifier};
constexpr int rightButton = juce::ModifierKeys::rightButtonModifier;

/** A click that may open a menu, made as a user makes it: in a window of the program that has the
    keyboard focus. JUCE's menu, a global mouse listener, takes the press that opened it too and
    closes at once (when the press took more than 10 ms) unless the program is in front, which a
    bare X server leaves to the program. */
inline void clickForMenu (widgets::DesktopHost& host, juce::Component& window, juce::Point<float> position,
                          juce::ModifierKeys keys = {}, int button = rightButton)
{
    auto* peer = window.getPeer();
    ASSERT_NE (peer, nullptr);
    const auto inFront = [peer]
    {
        peer->grabFocus();
        return juce::Process::isForegroundProcess();
    };
    EXPECT_TRUE (pumpMessagesUntil (inFront, 2000));

    host.click (position, keys, button);
}

} // namespace tovi::test::diagrams
