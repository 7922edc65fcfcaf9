/*
 * Shows a preset box's tags as clickable chips in rows. setTags() rebuilds the chips and lays them
 * out at the table's current width; getNeededHeight() then reads the last chip's position, so the
 * width has to be set before the height is asked for. A click is passed to the box, while a chip's
 * chosen state is fixed at construction: a changed choice shows once setTags() has built new
 * chips.
 */
#include "gui/frame/PresetBoxHashTagTable.h"

#include "gui/looks/LookHelpers.h"

namespace VantLib
{
namespace
{
constexpr int tagHeight = 25;
constexpr int pixelsPerCharacter = 8;
constexpr float tagCornerSize = 3.0f;
} // namespace

PresetBox::HashTagTable::Tag::Tag (PresetBox& boxToUse, const juce::String& key, bool isChosen)
    : juce::Component (key)
    , selected (isChosen)
    , box (boxToUse)
{
}

void PresetBox::HashTagTable::Tag::mouseDown (const juce::MouseEvent&)
{
    // JUCE hands mouse events to disabled components too.
    if (isEnabled())
        box.toggleTag (getName());
}

void PresetBox::HashTagTable::Tag::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const auto alpha = (juce::uint8) (isEnabled() ? 0xff : 0x80);
    const auto chipColour = colour.getColour().withAlpha (alpha);

    g.setColour (chipColour);

    // The 1-pixel outline is centred on its path, so the path sits half a pixel inside the chip to
    // keep the line from being clipped.
    if (selected)
        g.fillRoundedRectangle (0.0f, 0.0f, w, h, tagCornerSize);
    else
        g.drawRoundedRectangle (0.5f, 0.5f, juce::jmax (w - 1.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f),
                                tagCornerSize, 1.0f);

    if (selected)
        g.setColour (getTextColourOn (chipColour).withAlpha (alpha));

    // The chip is sized by the key's length, which a wide font can outgrow: the text is squeezed
    // (down to JUCE's least horizontal scale) before it is cut with an ellipsis.
    g.drawFittedText (
        getName(),
        juce::Rectangle<int> (3, 3, juce::jmax (getWidth() - 6, 0), juce::jmax (getHeight() - 6, 0)),
        juce::Justification::centred, 1, juce::Font::getDefaultMinimumHorizontalScaleFactor());
}

//==============================================================================
PresetBox::HashTagTable::HashTagTable (PresetBox& boxToUse)
    : box (boxToUse)
{
    layout.defaultBorder = juce::BorderSize<int> (3);
}

void PresetBox::HashTagTable::setTags (const juce::Array<HashTag>& hashTags,
                                       const juce::StringArray& selectedKeys)
{
    tags.clear();

    for (const auto& hashTag : hashTags)
    {
        auto* tag = tags.add (std::make_unique<Tag> (box, hashTag.key, selectedKeys.contains (hashTag.key)));
        tag->setEnabled (hashTag.available);
        // The 6 pixels are the 3-pixel text inset of paint() on both sides: a key of four
        // characters gives 8 * 4 + 6 = 38.
        tag->setSize (pixelsPerCharacter * hashTag.key.length() + 6, tagHeight);
        addAndMakeVisible (tag);
    }

    // New chips do not change the table's own size, so JUCE would not call this by itself.
    resized();
}

int PresetBox::HashTagTable::getNeededHeight() const
{
    // Relies on the last chip lying in the lowest row: a bottom edge at 53 gives 58, and an empty
    // table 5.
    return (tags.isEmpty() ? 0 : tags.getUnchecked (tags.size() - 1)->getBottom()) + 5;
}

void PresetBox::HashTagTable::resized()
{
    layoutChildrenInRows (layout, this);
}

} // namespace VantLib
