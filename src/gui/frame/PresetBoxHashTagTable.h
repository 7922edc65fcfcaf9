#pragma once

#include "gui/frame/PresetBox.h"
#include "gui/widgets/QLayout.h"

namespace VantLib
{

/** The preset box's table of #tags: one chip per tag, 8 pixels per character plus 6 wide and 25
    high, laid out in rows with 3 pixels around each. */
class PresetBox::HashTagTable : public juce::Component
{
public:
    /** One chip: an outline, filled when the tag is chosen; drawn at half alpha and deaf to
        clicks while no listed preset carries the tag. A click chooses or drops the tag. */
    class Tag : public juce::Component
    {
    public:
        Tag (PresetBox& boxToUse, const juce::String& key, bool selected);

        bool isSelected() const noexcept { return selected; }

        void mouseDown (const juce::MouseEvent&) override;
        void paint (juce::Graphics& g) override;

    private:
        const bool selected;
        PresetBox& box;
        SkinColourReference colour{"FlatDesign__Text", juce::Colours::black};

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Tag)
    };

    explicit HashTagTable (PresetBox& boxToUse);

    /** Replaces the chips by one per tag of the box. */
    void setTags (const juce::Array<HashTag>& tags, const juce::StringArray& selectedKeys);

    const juce::OwnedArray<Tag>& getTags() const noexcept { return tags; }

    /** The height that shows every chip at the table's width: below the last one, 5 pixels. */
    int getNeededHeight() const;

    void resized() override;

private:
    QLayout layout;
    juce::OwnedArray<Tag> tags;
    PresetBox& box;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HashTagTable)
};

} // namespace VantLib
