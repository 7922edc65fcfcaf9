/*
 * Divides the component between a name label and the room for the actual control, which a subclass
 * arranges in setControlBounds(). The layout setters store their value and rerun resized(), which
 * cuts the label off one side, fits its font and passes on the rest inside the border. The label's
 * colours are applied at construction and again whenever the skin's broadcaster reports a change.
 */
#include "gui/widgets/ParameterControlAbstract.h"

#include "skins/SkinColourIds.h"

namespace VantLib
{

ParameterControlAbstract::ParameterControlAbstract (const juce::String& name)
    : textColour (SkinColourIds::FlatDesign__Foldable_Panel_Text)
    , selectionColour (SkinColourIds::FlatDesign__Foldable_Panel_Selection)
    , backgroundColour (SkinColourIds::FlatDesign__Foldable_Panel_Gradient_2)
    , thumbColour (SkinColourIds::FlatDesign__Slider_Thumb)
    , trackColour (SkinColourIds::FlatDesign__Slider_Track)
    , controlName (name)
{
    nameLabel.setText (name, juce::dontSendNotification);
    nameLabel.setJustificationType (juce::Justification::centred);
    addAndMakeVisible (nameLabel);

    // The callback also runs right here, before any subclass is constructed, so it must touch
    // nothing but this class's own members.
    listener.addAndInvoke (skinStore->getChangeBroadcaster(), [this] { applyLabelColours(); });
}

ParameterControlAbstract::~ParameterControlAbstract()
{
    listener.removeAllBroadcasters();
}

void ParameterControlAbstract::resized()
{
    // Each removeFrom call returns the strip for the label and shrinks area to what is left. With
    // a width of 200 and a label size of 60 on the left, the label spans 0 to 60 and the control
    // gets 60 to 200, less its border.
    auto area = getLocalBounds();

    if (labelSize <= 0)
    {
        nameLabel.setBounds ({});
    }
    else if (labelPosition == juce::Justification::left)
    {
        nameLabel.setBounds (area.removeFromLeft (juce::jmin (labelSize, area.getWidth())));
    }
    else if (labelPosition == juce::Justification::right)
    {
        nameLabel.setBounds (area.removeFromRight (juce::jmin (labelSize, area.getWidth())));
    }
    else if (labelPosition == juce::Justification::bottom)
    {
        nameLabel.setBounds (area.removeFromBottom (juce::jmin (labelSize, area.getHeight())));
    }
    else
    {
        // Any position other than left, right or bottom puts the label at the top.
        nameLabel.setBounds (area.removeFromTop (juce::jmin (labelSize, area.getHeight())));
    }

    // The fit measures the label's new width, so it has to come after the bounds are set.
    fitNameLabelFont();
    setControlBounds (controlBorder.subtractedFrom (area));
}

void ParameterControlAbstract::fitNameLabelFont()
{
    const auto text = nameLabel.getText();
    const auto room =
        (float) nameLabel.getBorderSize().subtractedFrom (nameLabel.getLocalBounds()).getWidth();
    // Text may be squeezed horizontally by this factor, so it counts as fitting once its squeezed
    // width does: at a factor of 0.7, text 100 wide needs a room of 70.
    const auto squeeze = juce::Font::getDefaultMinimumHorizontalScaleFactor();
    // Starting from the full height each time lets the font grow back when the label gets wider.
    auto font = nameLabel.getFont().withHeight (labelFontHeight);

    while (font.getHeight() > minimumLabelFontHeight && font.getStringWidthFloat (text) * squeeze > room)
        font = font.withHeight (juce::jmax (minimumLabelFontHeight, font.getHeight() - 0.5f));

    if (font != nameLabel.getFont())
        nameLabel.setFont (font);
}

void ParameterControlAbstract::setLabelSize (int newSize)
{
    labelSize = newSize;
    resized();
}

void ParameterControlAbstract::setLabelPosition (int newPosition)
{
    labelPosition = newPosition;
    resized();
}

void ParameterControlAbstract::setControlBorder (juce::BorderSize<int> newBorder)
{
    controlBorder = newBorder;
    resized();
}

void ParameterControlAbstract::setSquareControl (bool shouldBeSquare)
{
    // Only stored here; ParameterChoiceButton, for one, reads it in setControlBounds().
    squareControl = shouldBeSquare;
    resized();
}

juce::Rectangle<int> ParameterControlAbstract::centredSquareIn (juce::Rectangle<int> area)
{
    // Integer division can leave the result one pixel off square: an area of 101 x 40 gives half =
    // 30 and a result of 41 x 40.
    const auto half = std::abs (area.getWidth() - area.getHeight()) / 2;

    if (area.getWidth() > area.getHeight())
        return area.reduced (half, 0);

    return area.reduced (0, half);
}

void ParameterControlAbstract::applyLabelColours()
{
    const auto text = textColour.getColour();

    nameLabel.setColour (juce::Label::textColourId, text);
    nameLabel.setColour (juce::CaretComponent::caretColourId, text);
    nameLabel.setColour (juce::Label::outlineWhenEditingColourId, text);
    nameLabel.setColour (juce::TextEditor::highlightedTextColourId, text);
    nameLabel.setColour (juce::Label::textWhenEditingColourId, text);
    nameLabel.setColour (juce::TextEditor::highlightColourId, selectionColour.getColour());
    nameLabel.setColour (juce::Label::backgroundWhenEditingColourId, backgroundColour.getColour());
}

} // namespace VantLib
