/*
 * Draws the rows of the preset list and turns clicks on them into calls to the box. An Item holds
 * just the index of its preset and asks the box for name, colour and active state at each paint,
 * so a repaint is enough to show a change of these. The index is fixed, so rows have to be rebuilt
 * when the box's presets are renumbered. PortContent stacks whatever children it is given.
 */
#include "gui/frame/PresetBoxRows.h"

#include "gui/frame/HashTags.h"

#include <cmath>

namespace VantLib
{

PresetBox::Item::Item (PresetBox& boxToUse, int presetIndex)
    : box (boxToUse)
    , index (presetIndex)
{
    // Added hidden: the button stays out of sight until someone shows it through
    // getOptionsButton().
    addChildComponent (optionsButton);
    optionsButton.addListener (this);
}

PresetBox::Item::~Item()
{
    optionsButton.removeListener (this);
}

juce::AttributedString PresetBox::Item::getText()
{
    const auto text = box.getDisplayName (box.getPresetName (index));
    const auto colour = box.getTextColour();
    const bool isActive = box.getActivePreset() == box.getPresetRelativePath (index);
    const juce::String mark (box.isModifiedMarkShown() && isActive && box.isActivePresetModified() ? "*"
                                                                                                   : "");

    juce::AttributedString attributed;
    attributed.setJustification (juce::Justification::topLeft);
    attributed.setWordWrap (juce::AttributedString::none);

    if (text.containsChar ('#'))
    {
        // The mark goes between name and tags: a modified preset split into "Bass" and "#dark"
        // reads "Bass* #dark".
        const auto split = splitHashTags (text);
        attributed.append (split.name + mark + " ", colour);
        attributed.append (split.tags, colour.withAlpha ((juce::uint8) 0x80));
    }
    else
    {
        attributed.append (text + mark, colour);
    }

    return attributed;
}

void PresetBox::Item::mouseDown (const juce::MouseEvent&)
{
    box.selectPreset (index);
}

void PresetBox::Item::paint (juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();
    const bool isActive = box.getActivePreset() == box.getPresetRelativePath (index);

    getLookAndFeel().drawTickBox (g, *this, 0.0f, 0.0f, (float) h, (float) h, isActive, true, false, false);

    // The name, then its dimmed tags, on one line; the piece of text that reaches the end of the
    // row is cut with an ellipsis, and nothing follows it.
    const auto text = getText();
    // Leaves a square of the row's height free at both ends, for the tick box and the options
    // button. A row of 200 by 25 gives text from x = 25 to 170, 5 pixels short of the button at
    // 175. A very narrow row gives width 0, and the loop draws nothing.
    juce::Rectangle<int> remaining (h, 5, juce::jmax (w - 2 * h, 5) - 5, h - 5);

    for (int i = 0; i < text.getNumAttributes() && ! remaining.isEmpty(); ++i)
    {
        const auto& attribute = text.getAttribute (i);
        const auto part = text.getText().substring (attribute.range.getStart(), attribute.range.getEnd());
        // Rounded up, as a width cut from 40.2 to 40 could bring on an ellipsis although there is
        // room.
        const auto width = (int) std::ceil (attribute.font.getStringWidthFloat (part));
        g.setFont (attribute.font);
        g.setColour (attribute.colour);
        // Taking the part off the left moves the start of the next one; a part that needs all the
        // remaining width leaves it empty, which ends the loop.
        g.drawText (part, remaining.removeFromLeft (juce::jmin (width, remaining.getWidth())),
                    juce::Justification::topLeft, true);
    }
}

void PresetBox::Item::resized()
{
    optionsButton.setBounds (getWidth() - getHeight(), 0, getHeight(), getHeight());
}

void PresetBox::Item::buttonClicked (juce::Button*)
{
    juce::PopupMenu menu;
    menu.addItem (deleteItemId, "delete");

    // The menu returns at once and the row may be deleted while it is open, hence the SafePointer
    // instead of a captured this.
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&optionsButton),
                        [row = juce::Component::SafePointer<Item> (this)] (int result)
                        {
                            auto* item = row.getComponent();

                            // Closing the menu without a choice gives 0, which differs from
                            // deleteItemId.
                            if (item == nullptr || result != deleteItemId)
                                return;

                            item->box.deletePreset (item->index);
                            // The update runs later from the message loop, when this callback has
                            // finished with the row.
                            item->box.triggerAsyncUpdate();
                        });
}

//==============================================================================
PresetBox::GroupItem::GroupItem (PresetBox& boxToUse, const juce::String& groupName)
    : name (groupName)
    , box (boxToUse)
{
}

void PresetBox::GroupItem::paint (juce::Graphics& g)
{
    g.setColour (box.getTextColour());
    g.setFont (juce::Font().boldened());
    g.drawText (name, getLocalBounds(), juce::Justification::centredLeft, true);
}

//==============================================================================
PresetBox::PortContent::PortContent()
{
    // The order is top, left, bottom, right: 5 + 25 + 2 makes 32 pixels per row, which has to
    // agree with the box's row pitch.
    layout.defaultBorder = juce::BorderSize<int> (5, 5, 2, 5);
    layout.defaultHeight = 25;
}

void PresetBox::PortContent::resized()
{
    // The 10 pixels are the left and right borders. The width has to be set before the layout
    // runs, so that each row fills a line.
    layout.defaultWidth = getWidth() - 10;
    layoutChildrenInRows (layout, this);
}

} // namespace VantLib
