/*
 * Keeps a tab bar, a list of entries and a scrolling content component in step. setCategoryList is
 * the centre: it rebuilds the tabs from the requested ids, shows the entries that carry the
 * current id, lays them out and reports them through itemShown. A tab click returns to it through
 * the change listener, and replacing or removing an entry forces it. Control events take a
 * separate path through the nested listener, which runs the binding and then posts the command id.
 * Entries hold their components weakly, so a deleted one reads as null.
 */
#include "gui/widgets/CategoryArrangerComponent.h"

namespace VantLib
{
namespace
{
const juce::Identifier radioNumberKey ("radioNumber");
const juce::Identifier sendCommandIdKey ("sendCommandId");
} // namespace

/** Hands control events to the owners' bindings and posts their command ids; ticks the blinking. */
class CategoryArrangerComponent::Nested : public juce::Button::Listener,
                                          public juce::Slider::Listener,
                                          public juce::ComboBox::Listener,
                                          public juce::Timer
{
public:
    explicit Nested (CategoryArrangerComponent& owner)
        : arranger (owner)
    {
    }

    ~Nested() override
    {
        stopTimer();

        // The listener is the arranger's first member and so is destroyed last, when owned labels
        // and other controls may be gone; their pointers are then null and fail the casts.
        for (auto& binding : bindings)
        {
            if (auto* button = dynamic_cast<juce::Button*> (binding.control.getComponent()))
                button->removeListener (this);
            else if (auto* slider = dynamic_cast<juce::Slider*> (binding.control.getComponent()))
                slider->removeListener (this);
            else if (auto* comboBox = dynamic_cast<juce::ComboBox*> (binding.control.getComponent()))
                comboBox->removeListener (this);
        }
    }

    struct Binding
    {
        juce::Component::SafePointer<juce::Component> control;
        std::function<void (int)> toInt;
        std::function<void (float)> toFloat;
    };

    void bind (juce::Component& control, std::function<void (int)> toInt, std::function<void (float)> toFloat)
    {
        // Connecting a control again swaps its callbacks in place, so find has one record per
        // living control. A record whose control was deleted holds null and cannot match a new
        // control at the same address.
        for (auto& binding : bindings)
        {
            if (binding.control.getComponent() == &control)
            {
                binding.toInt = std::move (toInt);
                binding.toFloat = std::move (toFloat);
                return;
            }
        }

        bindings.push_back ({&control, std::move (toInt), std::move (toFloat)});
    }

    void buttonClicked (juce::Button* button) override
    {
        // A button without a radio number hands on -1.
        if (auto* binding = find (button); binding != nullptr && binding->toInt)
            binding->toInt (button->getProperties().getWithDefault (radioNumberKey, -1));

        postCommand (*button);
    }

    void sliderValueChanged (juce::Slider* slider) override
    {
        if (auto* binding = find (slider); binding != nullptr && binding->toFloat)
            binding->toFloat ((float) slider->getValue());

        postCommand (*slider);
    }

    void sliderDragStarted (juce::Slider*) override {}
    void sliderDragEnded (juce::Slider*) override {}

    void comboBoxChanged (juce::ComboBox* comboBox) override
    {
        if (auto* binding = find (comboBox); binding != nullptr && binding->toInt)
            binding->toInt (comboBox->getSelectedItemIndex());

        postCommand (*comboBox);
    }

    void timerCallback() override
    {
        for (auto* entry : arranger.entries)
        {
            if (auto* component = entry->component.get();
                component != nullptr && component->isVisible() && entry->blink)
                entry->blinkState = ! entry->blinkState;
        }

        arranger.content->repaint();
    }

private:
    Binding* find (juce::Component* control)
    {
        for (auto& binding : bindings)
            if (binding.control.getComponent() == control)
                return &binding;

        return nullptr;
    }

    void postCommand (juce::Component& control)
    {
        // The default of -1 keeps controls without the property silent, while 0 is a valid id. The
        // message is queued, so it is handled after the binding has returned.
        const int commandId = control.getProperties().getWithDefault (sendCommandIdKey, -1);

        if (commandId >= 0)
            arranger.postCommandMessage (commandId);
    }

    CategoryArrangerComponent& arranger;
    std::vector<Binding> bindings;
};

CategoryArrangerComponent::Entry::Entry (juce::Component* componentToShow, int sizeAlongFlow,
                                         const juce::String& captionText, int categoryId,
                                         juce::BorderSize<int> entryMargins)
    : size (sizeAlongFlow)
    , margins (entryMargins)
    , component (componentToShow)
    , caption (captionText)
{
    categoryIds.add (categoryId);
}

CategoryArrangerComponent::CategoryArrangerComponent (int tabBarHeightToUse, int startOffsetToUse,
                                                      const SkinColourReference& backgroundColour,
                                                      const juce::String& textWhenEmpty)
    : listener (std::make_unique<Nested> (*this))
    , emptyText (textWhenEmpty)
    , tabs (std::make_unique<juce::TabbedButtonBar> (juce::TabbedButtonBar::TabsAtTop))
    , viewport (std::make_unique<juce::Viewport> ("viewport"))
    , tabBarHeight (tabBarHeightToUse)
    , background (backgroundColour)
    , startOffset (startOffsetToUse)
{
    addAndMakeVisible (*tabs);
    changeListener.listenTo (*tabs, [this] { tabsChanged(); });

    // The viewport takes ownership of the content, so the raw pointer is good for as long as the
    // viewport lives.
    auto ownedContent = std::make_unique<InViewPortComponent> (*this);
    content = ownedContent.get();
    viewport->setViewedComponent (ownedContent.release(), true);
    addAndMakeVisible (*viewport);

    tabs->setVisible (false);
    viewport->setVisible (false);

    changeListener.listenTo (skinStore->getChangeBroadcaster(), [this] { skinChanged(); });
}

CategoryArrangerComponent::~CategoryArrangerComponent()
{
    changeListener.removeAllBroadcasters();
    listener->stopTimer();
}

void CategoryArrangerComponent::addCategory (std::unique_ptr<Category> category)
{
    // Id 0 stands for no current category in getCurrentCategoryId, so a record may not use it.
    if (category != nullptr && category->id != 0)
        categories.add (std::move (category));
}

const CategoryArrangerComponent::Category* CategoryArrangerComponent::getCurrentCategory() const
{
    const auto id = getCurrentCategoryId();

    // With two records of one id, the first added is returned for both of their tabs.
    for (auto* category : categories)
        if (category->id == id)
            return category;

    return nullptr;
}

int CategoryArrangerComponent::getCurrentCategoryId() const
{
    // By the tab's own record: with two records of one id, tab and list indices part.
    return juce::isPositiveAndBelow (currentIndex, tabIds.size()) ? tabIds[currentIndex] : 0;
}

void CategoryArrangerComponent::setCategoryList (const juce::Array<int>& ids, bool force)
{
    const auto listChanged = ids != categoryList;

    if (listChanged || force)
    {
        const auto wasShowingTabs = tabs->isVisible();
        // Read before clearTabs, which drops the selection.
        const auto previousIndex = tabs->getCurrentTabIndex();
        tabs->clearTabs();
        tabIds.clear();

        for (const auto id : ids)
        {
            // There is no break after a match: two records with id 5 give two tabs, and tabIds
            // becomes {5, 5}, one id per tab.
            for (auto* category : categories)
            {
                if (category->id != id)
                    continue;

                tabs->addTab (category->name.isEmpty() ? juce::String ("empty") : category->name,
                              background.getColour(), -1);
                tabIds.add (id);
            }
        }

        const auto anyTab = tabs->getNumTabs() > 0;
        tabs->setVisible (anyTab);
        viewport->setVisible (anyTab);

        if (anyTab)
        {
            currentIndex = 0;
            // The position is kept, not the category: tab 1 of {3, 7} shows 7, and after a change
            // to {7, 3} tab 1 shows 3. A position past the last tab becomes 0. The change message
            // arrives later, when currentIndex already matches, so tabsChanged ignores it.
            tabs->setCurrentTabIndex (
                juce::isPositiveAndBelow (previousIndex, tabs->getNumTabs()) ? previousIndex : 0, true);
        }

        if (wasShowingTabs != anyTab)
            repaint();
    }

    // This runs for an unchanged list too, so repeating the call with the same ids is enough to
    // apply changed enabled flags.
    for (auto* entry : entries)
        if (auto* component = entry->component.get())
            component->setEnabled (entry->enabled);

    // A tab click comes through with the same list, unforced, and gets past this on the differing
    // index alone.
    if (listChanged || tabs->getCurrentTabIndex() != currentIndex || force)
    {
        // ids may refer to categoryList itself, as in the forced calls, so categoryList must not
        // change before the ids have been read above.
        categoryList = ids;
        currentIndex = tabs->getCurrentTabIndex();
        // Without tabs the index is -1 and the id 0, which hides the entries that do not carry 0.
        const auto currentId = getCurrentCategoryId();

        for (auto* entry : entries)
            if (auto* component = entry->component.get())
                component->setVisible (entry->categoryIds.contains (currentId));

        layOutContent();
        resized();
        content->repaint();
    }

    // Unchanged lists reach this as well, so itemShown must cope with repeated calls for the same
    // component.
    for (auto* entry : entries)
        if (auto* component = entry->component.get(); component != nullptr && component->isVisible())
            itemShown (component);
}

void CategoryArrangerComponent::setCategories (std::initializer_list<int> ids)
{
    juce::Array<int> list;

    for (const auto id : ids)
        if (id != 0)
            list.add (id);

    setCategoryList (list, false);
}

void CategoryArrangerComponent::addOrReplaceItem (std::unique_ptr<Entry> entry)
{
    if (entry == nullptr)
        return;

    // The old entry has to go before the new one is added: the search runs from the end and would
    // find the new one first.
    if (auto* component = entry->component.get())
        removeItemComponent (component);

    auto* added = entries.add (std::move (entry));

    if (auto* component = added->component.get())
        content->addChildComponent (component);

    setCategoryList (categoryList, true);
}

void CategoryArrangerComponent::addItem (const juce::String& text, const juce::String& caption, int size,
                                         int maxSize, int category, juce::BorderSize<int> margins)
{
    auto* label = ownedComponents.add (std::make_unique<juce::Label> ("__Label__", text));
    auto* entry = entries.add (std::make_unique<Entry> (label, size, caption, category, margins));
    // The constructor stored the category even if it is 0, the id that counts as current when
    // there are no tabs.
    entry->categoryIds.clear();

    if (category != 0)
        entry->categoryIds.add (category);

    entry->maxSize = maxSize;
    // The label stays hidden until a changed or forced list, or a tab change, sets its visibility;
    // an unforced call with the same list and tab does not show it.
    content->addChildComponent (label);
}

bool CategoryArrangerComponent::removeItemComponent (juce::Component* component)
{
    // One entry goes per call, so clearing out all entries whose components are gone takes
    // repeated calls with null until the result is false.
    for (auto index = entries.size(); --index >= 0;)
    {
        if (entries.getUnchecked (index)->component.get() != component)
            continue;

        if (component != nullptr)
            content->removeChildComponent (component);

        entries.remove (index);

        // Deletion comes last, because the pointer is still needed above to detach the component
        // from the content.
        if (ownedComponents.contains (component))
            ownedComponents.removeObject (component);

        setCategoryList (categoryList, true);
        return true;
    }

    return false;
}

void CategoryArrangerComponent::connectButton (juce::Button& button, std::function<void (int)> binding)
{
    // Adding a listener that is already registered has no effect, so reconnecting a control just
    // replaces its binding.
    listener->bind (button, std::move (binding), {});
    button.addListener (listener.get());
}

void CategoryArrangerComponent::connectSlider (juce::Slider& slider, std::function<void (float)> binding)
{
    listener->bind (slider, {}, std::move (binding));
    slider.addListener (listener.get());
}

void CategoryArrangerComponent::connectComboBox (juce::ComboBox& comboBox, std::function<void (int)> binding)
{
    listener->bind (comboBox, std::move (binding), {});
    comboBox.addListener (listener.get());
}

void CategoryArrangerComponent::startBlinking (int periodMs)
{
    listener->startTimer (periodMs);
}

void CategoryArrangerComponent::stopBlinking()
{
    listener->stopTimer();
}

void CategoryArrangerComponent::layOutContent()
{
    content->layOut();
    content->setBounds (0, 0, content->getContentWidth(), content->getContentHeight());
}

void CategoryArrangerComponent::resized()
{
    tabs->setBounds (0, 0, getWidth(), tabBarHeight);
    // The strip for the tabs stays reserved while they are hidden: height 200 with a bar of 30
    // leaves 170.
    viewport->setBounds (0, tabBarHeight, getWidth(), getHeight() - tabBarHeight);
    layOutContent();
}

void CategoryArrangerComponent::paint (juce::Graphics& g)
{
    const auto colour = background.getColour();

    if (tabs->isVisible())
    {
        g.setColour (colour);
        g.fillRect (0, tabBarHeight, getWidth(), getHeight() - tabBarHeight);
        return;
    }

    if (! showEmptyText)
        return;

    // Nothing is filled in this state, so the text lies over whatever is behind the panel; black
    // or white is chosen against the background colour.
    g.setColour (colour.getPerceivedBrightness() > 0.5f ? juce::Colours::black : juce::Colours::white);
    g.drawFittedText (emptyText, getLocalBounds(), juce::Justification::centred, 3, 0.0f);
}

void CategoryArrangerComponent::tabsChanged()
{
    if (tabs->getCurrentTabIndex() != currentIndex)
        setCategoryList (categoryList, false);
}

void CategoryArrangerComponent::skinChanged()
{
    // Each tab keeps the colour it was given by addTab, so a new skin colour has to be copied into
    // it.
    const auto colour = background.getColour();

    for (int index = 0; index < tabs->getNumTabs(); ++index)
        if (tabs->getTabBackgroundColour (index) != colour)
            tabs->setTabBackgroundColour (index, colour);

    tabs->repaint();
}

} // namespace VantLib
