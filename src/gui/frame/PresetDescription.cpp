/*
 * Shows the plug-in state's description on a card and writes the user's edits back to that state.
 * Changes of the active preset and loaded states lead to update(), which fills the labels from the
 * state; an edit goes the other way, from the label through storeDescription(). The two do not
 * feed each other because update() sets the labels without notification. The preset box can also
 * ask for the editor through its onEditDescription callback, which this class occupies for its
 * lifetime.
 */
#include "gui/frame/PresetDescription.h"

#include "core/PluginState.h"
#include "gui/frame/HashTags.h"
#include "skins/SkinColourTools.h"

namespace VantLib
{
namespace
{
/** Takes a band of the given height off the top of what is left. */
juce::Rectangle<int> takeBand (juce::Rectangle<int>& rest, int height)
{
    // Bands shrink when the card is too low: at a height of 60 the name gets 50, the tags 10 and
    // the rest nothing.
    return rest.removeFromTop (juce::jmin (height, rest.getHeight()));
}

/** A label's place in its band: 10 pixels in from every side, never a negative size. */
juce::Rectangle<int> insideBand (juce::Rectangle<int> band)
{
    return {band.getX() + 10, band.getY() + 10, juce::jmax (band.getWidth() - 20, 0),
            juce::jmax (band.getHeight() - 20, 0)};
}
} // namespace

// JUCE calls this each time editing starts and the label owns the result, so the settings have to
// be made on every new editor.
juce::TextEditor* PresetDescription::DescriptionLabel::createEditorComponent()
{
    auto* textEditor = juce::Label::createEditorComponent();
    textEditor->setMultiLine (true, true);
    textEditor->setReturnKeyStartsNewLine (true);
    return textEditor;
}

juce::String PresetDescription::getReminderText()
{
    return "To save the new description, the preset must be saved under a new name.\n"
           "To do this, click on \"Add Preset\"";
}

PresetDescription::PresetDescription (VantAudioProcessor& processorToUse, PluginPresetBox& presetBoxToUse)
    : processor (processorToUse)
    , presetBox (presetBoxToUse)
{
    // The card's bare area lets clicks through to the component behind it, while the labels still
    // receive theirs.
    setInterceptsMouseClicks (false, true);

    nameLabel.setFont (juce::Font (30.0f, juce::Font::plain));
    nameLabel.setJustificationType (juce::Justification::centredLeft);
    tagsLabel.setAlpha (0.7f);
    descriptionLabel.setJustificationType (juce::Justification::topLeft);
    // Editing starts on a double click, not a single one; the last false means that losing the
    // focus keeps the typed text.
    descriptionLabel.setEditable (false, true, false);

    // The cast gives all three pointers one type, which the braced list needs.
    for (auto* label : {&nameLabel, &tagsLabel, static_cast<juce::Label*> (&descriptionLabel)})
        addAndMakeVisible (label);

    descriptionLabel.onTextChange = [this] { storeDescription(); };
    descriptionLabel.onEditorHide = [this] { processor.addMessage (getReminderText()); };

    listener.addAndInvoke (processor.getActivePresetBroadcaster(), [this] { update(); });
    listener.listenTo (processor.getStateLoadedBroadcaster(), [this] { update(); });
    listener.addAndInvoke (skinStore->getChangeBroadcaster(), [this] { applySkinColours(); });

    presetBox.onEditDescription = [this]
    {
        update();
        descriptionLabel.showEditor();
    };
}

PresetDescription::~PresetDescription()
{
    // The listener is declared before the labels and so is destroyed after them; a change arriving
    // in between would reach dead labels. The box's callback captures this too, and the box can
    // outlive the card.
    listener.removeAllBroadcasters();
    presetBox.onEditDescription = nullptr;
}

void PresetDescription::storeDescription()
{
    if (auto* state = processor.getPluginState())
        PluginPresetBox::setPresetDescription (*state, descriptionLabel.getText());
}

void PresetDescription::update()
{
    auto* state = processor.getPluginState();

    // Without a state the card stays as it was, neither hidden nor cleared.
    if (state == nullptr)
        return;

    const auto description = PluginPresetBox::getPresetDescription (*state);

    if (description.isEmpty())
    {
        setVisible (false);
        return;
    }

    setVisible (true);
    const auto split = splitHashTags (getActivePresetDisplayName (processor));
    nameLabel.setText (split.name, juce::dontSendNotification);
    tagsLabel.setText (split.tags, juce::dontSendNotification);
    // A notification here would run onTextChange and store the text again.
    descriptionLabel.setText (description, juce::dontSendNotification);
}

void PresetDescription::applySkinColours()
{
    applySkinTextColourToChildren (*skinStore, *this, "FlatDesign__Text");

    const auto background = backgroundColour.getColour();
    const auto text = textColour.getColour();
    // JUCE copies a label's colours to its editor when it creates one, so they are set on the
    // label. Selected text swaps text and background colour to stand out.
    descriptionLabel.setColour (juce::Label::backgroundWhenEditingColourId, background);
    descriptionLabel.setColour (juce::Label::textWhenEditingColourId, text);
    descriptionLabel.setColour (juce::Label::outlineWhenEditingColourId, text);
    descriptionLabel.setColour (juce::TextEditor::highlightColourId, text);
    descriptionLabel.setColour (juce::TextEditor::highlightedTextColourId, background);
    descriptionLabel.setColour (juce::CaretComponent::caretColourId, text);
    repaint();
}

void PresetDescription::paint (juce::Graphics& g)
{
    g.setColour (backgroundColour.getColour().withAlpha ((juce::uint8) 0xf2));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), cornerSize);

    g.setColour (textColour.getColour());
    // The line lies in the 20-pixel band that resized() leaves empty from y = 80 to 100, so the
    // two have to change together.
    g.fillRect (10, 90, getWidth() - 20, 2);
}

void PresetDescription::resized()
{
    auto rest = getLocalBounds();
    nameLabel.setBounds (insideBand (takeBand (rest, 50)));
    tagsLabel.setBounds (insideBand (takeBand (rest, 30)));
    takeBand (rest, 20);
    descriptionLabel.setBounds (insideBand (rest));
}

} // namespace VantLib
