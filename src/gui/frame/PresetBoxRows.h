#pragma once

#include "gui/frame/PresetBox.h"
#include "gui/widgets/OptionsButton.h"
#include "gui/widgets/QLayout.h"

namespace VantLib
{

/** One preset of the list: a tick box (ticked for the active preset), the preset's name with "*"
    when it is modified, its tags dimmed after it, and (user presets only) a gear whose menu
    deletes the preset. A click on the row selects the preset. */
class PresetBox::Item : public juce::Component, private juce::Button::Listener
{
public:
    static constexpr int deleteItemId = 1;

    Item (PresetBox& boxToUse, int presetIndex);
    ~Item() override;

    int getIndex() const noexcept { return index; }
    OptionsButton& getOptionsButton() noexcept { return optionsButton; }

    /** The row's text as drawn: name, mark and a blank in the text colour, then the tags at half
        alpha; a name without "#" is drawn whole. */
    juce::AttributedString getText();

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void buttonClicked (juce::Button*) override;

    PresetBox& box;
    const int index;
    OptionsButton optionsButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Item)
};

/** The heading before a group of the list: the group's name in bold. */
class PresetBox::GroupItem : public juce::Component
{
public:
    GroupItem (PresetBox& boxToUse, const juce::String& groupName);

    const juce::String& getGroupName() const noexcept { return name; }

    void paint (juce::Graphics& g) override;

private:
    const juce::String name;
    PresetBox& box;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GroupItem)
};

/** What the list's viewport scrolls: the rows, one under the other, each as wide as the content
    less 10 pixels, 25 high, every rowPitch pixels. */
class PresetBox::PortContent : public juce::Component
{
public:
    PortContent();

    void resized() override;

private:
    QLayout layout;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PortContent)
};

} // namespace VantLib
