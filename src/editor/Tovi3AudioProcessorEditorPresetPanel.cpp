/*
 * Shows two toggles that edit switches in the processor's preset-independent state. The
 * constructor adds the toggles first and then registers two callbacks: one binds the toggles again
 * when the state is replaced, the other colours them again when the skin changes. Colouring and
 * layout both walk the child list, so the toggles have to be children before either can reach
 * them.
 */
#include "editor/Tovi3AudioProcessorEditorPresetPanel.h"

#include "editor/SettingsBinding.h"
#include "skins/SkinColourTools.h"

Tovi3AudioProcessorEditor::PresetPanel::PresetPanel (Tovi3AudioProcessor& processorToUse)
    : processor (processorToUse)
{
    addAndMakeVisible (keepDryWetToggle);
    addAndMakeVisible (adjustFormatToggle);

    auto& state = *processor.getPresetIndependentState();
    listener.addAndInvoke (state.stateReplacedBroadcaster, [this] { bindOptions(); });
    listener.addAndInvoke (skin->getChangeBroadcaster(), [this] { applySkin(); });
}

Tovi3AudioProcessorEditor::PresetPanel::~PresetPanel()
{
    // Both callbacks capture this. The listener is declared before the toggles and so is destroyed
    // after them, which is why it lets go of the broadcasters here, while the toggles still exist.
    listener.removeAllBroadcasters();
}

void Tovi3AudioProcessorEditor::PresetPanel::bindOptions()
{
    // Runs again after each replacement of the state, because toggles bound to the old tree would
    // not follow the new one.
    auto& state = *processor.getPresetIndependentState();

    const std::pair<const char*, juce::ToggleButton*> options[] = {
        {"KeepDryWetSettings", &keepDryWetToggle},
        {"AdjustImpulseFormatAutomatically", &adjustFormatToggle},
    };

    for (const auto& [key, toggle] : options)
        SettingsBinding::bind (state, key, true, toggle->getToggleStateValue());
}

void Tovi3AudioProcessorEditor::PresetPanel::applySkin()
{
    using namespace VantLib::SkinColourIds;

    for (auto* child : getChildren())
        if (auto* button = dynamic_cast<juce::Button*> (child))
            VantLib::applySkinColoursToButton (*skin, *button, FlatDesign__Default_Button,
                                               FlatDesign__Default_Button_Active,
                                               FlatDesign__Default_Button_Text, FlatDesign__Text, 1.0f);
}

void Tovi3AudioProcessorEditor::PresetPanel::resized()
{
    const auto w = getWidth(), h = getHeight();

    // Before the first real size the item width below would come out negative: 0 - 2 * 5 = -10.
    if (w == 0)
        return;

    juce::FlexBox flex;
    flex.flexDirection = juce::FlexBox::Direction::row;
    flex.flexWrap = juce::FlexBox::Wrap::wrap;
    flex.alignContent = juce::FlexBox::AlignContent::stretch;
    flex.alignItems = juce::FlexBox::AlignItems::stretch;
    flex.justifyContent = juce::FlexBox::JustifyContent::flexStart;

    // Each toggle asks for a full row. With w = 300 its width of 290 plus the left margin of 5
    // gives 295, the whole width laid out below, so the next toggle wraps to a new line.
    for (auto* child : getChildren())
        if (child->isVisible())
            flex.items.add (juce::FlexItem (*child)
                                .withFlex (1.0f, 1.0f, 0.0f)
                                .withWidth ((float) (w - 2 * gap))
                                .withMinWidth (0.0f)
                                .withMinHeight (0.0f)
                                .withMargin (juce::FlexItem::Margin ((float) gap, 0.0f, 0.0f, (float) gap)));

    // The items' margins keep the gap on the left and top, the smaller rectangle keeps it on the
    // right and bottom. Below 6 px the rectangle is empty, since subtracting the gap would leave
    // nothing or less.
    flex.performLayout (
        juce::Rectangle<int> (0, 0, w < 6 || h < 6 ? 0 : w - gap, w < 6 || h < 6 ? 0 : h - gap));
}
