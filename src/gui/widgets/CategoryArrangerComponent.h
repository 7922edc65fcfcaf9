#pragma once

#include "gui/widgets/InViewPortComponent.h"
#include "shared/ScopedChangeListener.h"
#include "skins/SkinColourReference.h"

#include <functional>
#include <initializer_list>
#include <vector>

namespace VantLib
{

/** A panel of many small components (entries) sorted into categories: one tab per shown category
    at the top, and below it a scrolling area with the entries of the current tab's category laid
    out one after another, each optionally with a caption beside it.

    Controls placed in it can be connected to it: a click, slider move or combo box change hands
    the control's radio number ("radioNumber"), value or selected index to the binding its owner
    registered, and posts the control's "sendCommandId" (when 0 or more) to the arranger as a
    command message. Entries flagged to blink get a flashing frame while blinking runs.
    Message thread only.
*/
class CategoryArrangerComponent : public juce::Component
{
public:
    struct Category
    {
        int id = 0;
        juce::String name;

        /** Entries flow left to right instead of top to bottom. */
        bool horizontal = false;

        /** Width (or, flowing horizontally, height) of the caption column. */
        int labelWidth = 50;
    };

    struct Entry
    {
        Entry (juce::Component* componentToShow, int sizeAlongFlow, const juce::String& captionText,
               int categoryId, juce::BorderSize<int> entryMargins);
        virtual ~Entry() = default;

        /** Extent along the flow: the height when entries flow top to bottom. */
        int size;
        juce::BorderSize<int> margins;
        juce::WeakReference<juce::Component> component;
        juce::SortedSet<int> categoryIds;
        juce::String caption;

        /** Largest extent across the flow. */
        int maxSize = 1000;

        /** Takes the room left over by the entries after it. */
        bool stretch = false;

        /** The next entry starts a new line. */
        bool newLine = true;

        bool enabled = true;
        bool blink = false;
        bool blinkState = false;
    };

    static constexpr int captionColumnWithoutCategory = 50;

    CategoryArrangerComponent (int tabBarHeight, int startOffset, const SkinColourReference& background,
                               const juce::String& emptyText);
    ~CategoryArrangerComponent() override;

    /** Appends a category record; a record with id 0 is dropped. */
    void addCategory (std::unique_ptr<Category> category);

    /** Shows the listed categories as tabs (ids without a record give none) and the entries of the
        current tab's category; unchanged lists do nothing unless forced. */
    void setCategoryList (const juce::Array<int>& ids, bool force);

    /** setCategoryList (not forced) with the non-zero ids, in order. */
    void setCategories (std::initializer_list<int> ids);

    /** Adds an entry, replacing the entry of the same component. */
    void addOrReplaceItem (std::unique_ptr<Entry> entry);

    /** Adds an arranger-owned label ("__Label__") with the given text as an entry of the category
        (none for 0); it is placed by the next setCategoryList. */
    void addItem (const juce::String& text, const juce::String& caption, int size, int maxSize, int category,
                  juce::BorderSize<int> margins);

    /** Removes the last entry of the component (null: of a component that is gone), deleting the
        component only when the arranger made it. False when there is none. */
    bool removeItemComponent (juce::Component* component);

    /** Called for every shown entry component at the end of each setCategoryList. */
    virtual void itemShown (juce::Component* component) = 0;

    /** Connects a control: its clicks, moves or changes go to the binding (which may be empty)
        and post the control's "sendCommandId". */
    void connectButton (juce::Button& button, std::function<void (int radioNumber)> binding);
    void connectSlider (juce::Slider& slider, std::function<void (float value)> binding);
    void connectComboBox (juce::ComboBox& comboBox, std::function<void (int selectedIndex)> binding);

    /** Toggles the frames of the blinking entries every periodMs. */
    void startBlinking (int periodMs);
    void stopBlinking();

    juce::TabbedButtonBar& getTabs() noexcept { return *tabs; }
    juce::Viewport& getViewport() noexcept { return *viewport; }
    InViewPortComponent& getContent() noexcept { return *content; }
    const juce::OwnedArray<Entry>& getEntries() const noexcept { return entries; }
    const juce::Array<int>& getCategoryList() const noexcept { return categoryList; }
    int getCurrentIndex() const noexcept { return currentIndex; }
    juce::Colour getBackgroundColour() const noexcept { return background.getColour(); }

    /** The record of the current category, or null. */
    const Category* getCurrentCategory() const;

    int getTabBarHeight() const noexcept { return tabBarHeight; }
    int getStartOffset() const noexcept { return startOffset; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    class Nested;

    int getCurrentCategoryId() const;
    void layOutContent();
    void tabsChanged();
    void skinChanged();

    std::unique_ptr<Nested> listener;
    ScopedChangeListener changeListener{"CategoryArrangerComponent"};
    juce::OwnedArray<juce::Component> ownedComponents;
    const juce::String emptyText;
    juce::Array<int> categoryList;
    juce::Array<int> tabIds;
    int currentIndex = 0;
    juce::OwnedArray<Entry> entries;
    juce::OwnedArray<Category> categories;
    std::unique_ptr<juce::TabbedButtonBar> tabs;
    std::unique_ptr<juce::Viewport> viewport;
    InViewPortComponent* content = nullptr;
    const int tabBarHeight;
    SkinColourReference background;
    const int startOffset;
    const bool showEmptyText = true;
    juce::SharedResourcePointer<SkinDb::SkinStoreInternal> skinStore;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CategoryArrangerComponent)
};

} // namespace VantLib
