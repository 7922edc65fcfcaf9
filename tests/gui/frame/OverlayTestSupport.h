#pragma once

// What the tests of the editor's overlays share: a product with the test processor's machinery,
// an editor-sized owner holding the message box and the notice strip as the frame places them,
// the switcher's animations brought to their end, and JUCE's alert windows found on the desktop
// and clicked through their own window.

#include "framework/PluginProperties.h"
#include "gui/WidgetTestSupport.h"
#include "gui/frame/AdHocMessageBox.h"
#include "gui/frame/MessageBox.h"
#include "gui/frame/MessageRelay.h"

#include "support/DesktopWindows.h"
#include "support/MessageLoop.h"
#include "support/TemporaryHome.h"
#include "support/TestProcessor.h"

#include <gtest/gtest.h>

#include <vector>

namespace tovi::test::frame
{

/** The test processor named as the product is, with plug-in properties of its own. */
class FrameProduct : public TestProcessor
{
public:
    FrameProduct() { properties = &pluginProperties; }

    juce::Identifier getProductNamePrefix() override { return "Tovi3"; }
    juce::String getAcknowledgementsText() override { return acknowledgements; }

    juce::String acknowledgements;
    VantLib::PluginProperties pluginProperties{"Tovi3", "Kelvarn",
                                               makeTemporaryFolder ("home").getFullPathName(), true};
};

/** An editor of 1020 x 768 with the frame's switcher, message box and notice strip in the places
    the frame gives them, and the relay between them and a processor's lists. */
struct Overlays : public juce::Component
{
    Overlays()
    {
        allowDesktopWindows();
        setSize (1020, 768);
        addChildComponent (messageBox);
        addChildComponent (noticeStrip);
        switcher.addItem (&messageBox, nullptr, VantLib::MessageBox::getAreaWithin (getWidth(), getHeight()),
                          false);
        noticeStrip.setBounds (VantLib::AdHocMessageBox::getAreaWithin (getWidth(), getHeight()));
    }

    /** A point of a child of the message box, in this component's coordinates. */
    juce::Point<float> centreOf (juce::Component& messageBoxChild)
    {
        return (messageBox.getPosition() + messageBoxChild.getBounds().getCentre()).toFloat();
    }

    VantLib::ComponentSwitcher switcher;
    VantLib::MessageBox messageBox{switcher};
    VantLib::AdHocMessageBox noticeStrip;
    VantLib::MessageRelay relay{messageBox, noticeStrip};
};

/** Ends the switcher's slide and its settling at once, as their timers would. */
inline void settle (VantLib::ComponentSwitcher& switcher)
{
    const_cast<juce::ComponentAnimator&> (switcher.getAnimator()).cancelAllAnimations (true);
    switcher.updateComponents();
}

/** A press and a release at a point of a window that is already on the desktop (an alert
    window), through its peer. */
inline void clickThroughPeer (juce::Component& window, juce::Point<float> position)
{
    auto* peer = window.getPeer();
    ASSERT_NE (peer, nullptr);
    widgets::nextMouseEventTime (2000);

    for (const auto modifiers :
         {juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), juce::ModifierKeys()})
    {
        juce::ModifierKeys::currentModifiers = modifiers;
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position, modifiers,
                                juce::MouseInputSource::defaultPressure,
                                juce::MouseInputSource::defaultOrientation, widgets::nextMouseEventTime (20));
    }

    juce::ModifierKeys::currentModifiers = {};
}

/** JUCE's alert windows on the desktop, oldest first. */
inline std::vector<juce::AlertWindow*> findAlertWindows()
{
    std::vector<juce::AlertWindow*> windows;
    auto& desktop = juce::Desktop::getInstance();

    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* window = dynamic_cast<juce::AlertWindow*> (desktop.getComponent (i)))
            windows.push_back (window);

    return windows;
}

/** The one alert window with the title, or null. */
inline juce::AlertWindow* findAlertWindow (const juce::String& title)
{
    for (auto* window : findAlertWindows())
        if (window->getName() == title)
            return window;

    return nullptr;
}

inline juce::StringArray buttonTextsOf (juce::AlertWindow& window)
{
    juce::StringArray texts;

    for (auto* child : window.getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child))
            texts.add (button->getButtonText());

    return texts;
}

/** Clicks the alert window's button with the text, as the user does, and lets the window go. */
inline bool clickAlertButton (juce::AlertWindow& window, const juce::String& text)
{
    for (auto* child : window.getChildren())
    {
        if (auto* button = dynamic_cast<juce::TextButton*> (child);
            button != nullptr && button->getButtonText() == text)
        {
            clickThroughPeer (window, button->getBounds().getCentre().toFloat());
            return drainPendingMessages();
        }
    }

    return false;
}

/** Closes every modal window a test left open, so that the next test's clicks arrive. */
inline void dismissAlertWindows()
{
    juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
    EXPECT_TRUE (drainPendingMessages());
}

} // namespace tovi::test::frame
