#pragma once

// What the skin editor's tests share: the product's store with its factory skins, a fixture that
// deletes what JUCE deletes at shutdown (the editor window among it), and readers of menus and
// rows.

#include "gui/WidgetTestSupport.h"

#include "gui/skins/SkinnerComponent.h"
#include "gui/skins/SkinnerComponentPresetSelector.h"
#include "gui/skins/SkinnerWindow.h"
#include "skins/SkinColourIds.h"

#include <optional>
#include <vector>

namespace tovi::test::skinner
{

using VantLib::SkinnerComponent;
using VantLib::SkinnerWindow;
using PresetRow = SkinnerComponent::PresetSelector;
namespace Ids = VantLib::SkinColourIds;

/** The editor's own background (an id no skin sets). */
inline const juce::Colour editorBackground (0xffd3d3d3);

/** The product's store (SkinnedStore) that a test can let go of before its end. */
class ReleasableStore
{
public:
    VantLib::SkinDb::SkinStoreInternal& operator*() { return **store; }
    VantLib::SkinDb::SkinStoreInternal* operator->() { return &**store; }

    void select (const juce::String& skinName) { store->select (skinName); }
    void setColour (const juce::String& colourId, juce::uint32 argb) { store->setColour (colourId, argb); }

    void release() { store.reset(); }

private:
    std::optional<SkinnedStore> store{std::in_place};
};

/** The product's client with the factory skins "Earth Yellow", "Light Blue" and "Shades Of Gray"
    and "Standard" as the code defaults. Every test ends as the program does: JUCE deletes its
    DeletedAtShutdown objects, an editor window left open among them.

    JUCE's timer thread goes with them, and a timer left running across that would later unlist
    itself from the next timer thread by a position it never had there. So the store, whose
    repaint delay is such a timer, goes first when nothing else holds it, and otherwise with the
    window, before a new timer thread can start. */
class SkinnerTest : public ::testing::Test
{
protected:
    SkinnerTest() { allowDesktopWindows(); }

    void TearDown() override
    {
        store.release();
        ASSERT_TRUE (deliverPendingMessages());
        juce::DeletedAtShutdown::deleteAll();
        ASSERT_TRUE (deliverPendingMessages());
    }

    VantLib::SkinDb::SkinStoreInternal::ClientRecord& record() { return store->getClient (client.clientId); }

    /** Counts one use of each id, as a component that paints with it does. */
    void use (std::initializer_list<juce::Identifier> ids)
    {
        for (const auto& id : ids)
            store->getColour (id, {}, true);
    }

    ReleasableStore store;
    const VantLib::SkinDbClientDescription client = productSkinClient();
};

/** One item of a menu as it was built. */
struct MenuItem
{
    int id = 0;
    juce::String text;
    bool ticked = false;
    bool enabled = false;
    bool plain = false; ///< neither separator, header nor sub-menu
    std::function<void()> action;
};

inline std::vector<MenuItem> readMenu (const juce::PopupMenu& menu)
{
    std::vector<MenuItem> items;

    for (juce::PopupMenu::MenuItemIterator iterator (menu); iterator.next();)
    {
        const auto& item = iterator.getItem();
        items.push_back ({item.itemID, item.text, item.isTicked, item.isEnabled,
                          ! item.isSeparator && ! item.isSectionHeader && item.subMenu == nullptr,
                          item.action});
    }

    return items;
}

inline juce::StringArray textsOf (const std::vector<MenuItem>& items)
{
    juce::StringArray texts;

    for (const auto& item : items)
        texts.add (item.text);

    return texts;
}

/** Runs the action of the item with that text (fails the test when there is none). */
inline void choose (const juce::PopupMenu& menu, const juce::String& text)
{
    for (const auto& item : readMenu (menu))
    {
        if (item.text == text)
        {
            ASSERT_TRUE (item.action != nullptr);
            item.action();
            return;
        }
    }

    FAIL() << "no item " << text;
}

/** The text button of the editor with that text, or null. */
inline juce::TextButton* findButton (SkinnerComponent& editor, const juce::String& text)
{
    for (auto* entry : editor.getEntries())
        if (auto* button = dynamic_cast<juce::TextButton*> (entry->component.get()))
            if (button->getButtonText() == text)
                return button;

    return nullptr;
}

/** The texts of the preset rows, the Default row first. */
inline juce::StringArray rowTexts (SkinnerComponent& editor)
{
    juce::StringArray texts{editor.getDefaultRow().getText()};

    for (auto* row : editor.getPresetRows())
        texts.add (row->getText());

    return texts;
}

/** A point of a component inside the editor, in the editor's coordinates. */
inline juce::Point<float> pointOf (SkinnerComponent& editor, juce::Component& component,
                                   juce::Point<int> local)
{
    return editor.getLocalPoint (&component, local).toFloat();
}

inline juce::Point<float> centreOf (SkinnerComponent& editor, juce::Component& component)
{
    return pointOf (editor, component, component.getLocalBounds().getCentre());
}

/** The skin editor at the size of its window, on the desktop, on the given tab. */
struct HostedEditor
{
    explicit HostedEditor (const VantLib::SkinDbClientDescription& client)
        : editor (client)
    {
        editor.setSize (400, 450);
    }

    void showTab (const juce::String& name)
    {
        const auto index = editor.getTabs().getTabNames().indexOf (name);
        ASSERT_GE (index, 0);
        click (*editor.getTabs().getTabButton (index));
        ASSERT_TRUE (deliverPendingMessages());
    }

    void click (juce::Component& component) { host.click (centreOf (editor, component)); }

    SkinnerComponent editor;
    widgets::DesktopHost host{editor};
};

/** The row of a preset, or the Default row for an empty name; null when there is none. */
inline PresetRow* findPresetRow (SkinnerComponent& editor, const juce::String& name)
{
    if (name.isEmpty())
        return &editor.getDefaultRow();

    for (auto* row : editor.getPresetRows())
        if (row->getPresetName() == name)
            return row;

    return nullptr;
}

/** The bounds of the rows of the current tab in the scrolled content, in row order. */
inline std::vector<juce::Rectangle<int>> shownRowBounds (SkinnerComponent& editor)
{
    std::vector<juce::Rectangle<int>> bounds;

    for (auto* entry : editor.getEntries())
        if (auto* component = entry->component.get(); component != nullptr && component->isVisible())
            bounds.push_back (component->getBounds());

    return bounds;
}

/** An area of the scrolled content in the editor's coordinates. */
inline juce::Rectangle<int> inEditor (SkinnerComponent& editor, juce::Rectangle<int> contentArea)
{
    return editor.getLocalArea (&editor.getContent(), contentArea);
}

/** A component on the desktop at a screen area, from which the menu or the window opens. */
struct Opener : public juce::Component
{
    explicit Opener (juce::Rectangle<int> area = {200, 200, 300, 200})
    {
        setBounds (area);
        addToDesktop (0);
        setVisible (true);
    }

    ~Opener() override { removeFromDesktop(); }
};

/** The skin editor windows on the desktop. */
inline int countEditorWindows()
{
    auto& desktop = juce::Desktop::getInstance();
    int count = 0;

    for (int i = 0; i < desktop.getNumComponents(); ++i)
        count += dynamic_cast<SkinnerWindow*> (desktop.getComponent (i)) != nullptr ? 1 : 0;

    return count;
}

} // namespace tovi::test::skinner
