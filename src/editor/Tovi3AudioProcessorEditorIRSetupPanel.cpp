/*
 * Shows the routing patch bay above a combo box of ready-made channel layouts and keeps the box in
 * step with the stored routing. A user's choice goes to the main data through comboBoxChanged,
 * while a change of the routing comes back through the routing broadcaster and makes
 * updateLayoutBox pick the matching entry.
 */
#include "editor/Tovi3AudioProcessorEditorIRSetupPanel.h"

#include "gui/looks/ColourHelpers.h"
#include "kernel/ChannelMixLayout.h"

Tovi3AudioProcessorEditor::IRSetupPanel::IRSetupPanel (Tovi3AudioProcessorEditor& owner)
    : patchBay (owner.getReverbProcessor().getMainData())
    , editor (owner)
{
    patchBay.showReferencedFiles = [this] { showReferencedFiles(); };

    // The layout codes double as item ids. They must not be 0, which juce::ComboBox keeps for
    // "nothing selected".
    for (const auto code : VantLib::channelLayoutCodes)
        layoutBox.addItem (VantLib::getChannelLayoutName (code), code);

    addAndMakeVisible (layoutBox);
    layoutBox.addListener (this);
    addAndMakeVisible (patchBay);

    auto& mainData = editor.getReverbProcessor().getMainData();
    listener.addAndInvoke (mainData.getParameters().routingBroadcaster, [this] { updateLayoutBox(); });
    listener.addAndInvoke (skin->getChangeBroadcaster(), [this] { applySkin(); });
}

Tovi3AudioProcessorEditor::IRSetupPanel::~IRSetupPanel()
{
    // listener is declared before layoutBox and patchBay and so is destroyed after them. Detaching
    // here keeps a late callback from reaching members that are already gone.
    listener.removeAllBroadcasters();
    layoutBox.removeListener (this);
}

void Tovi3AudioProcessorEditor::IRSetupPanel::comboBoxChanged (juce::ComboBox* box)
{
    if (box != &layoutBox || layoutBox.getSelectedId() == 0)
        return;

    editor.getReverbProcessor().getMainData().setChannelLayout (layoutBox.getSelectedId(), true, true);
}

void Tovi3AudioProcessorEditor::IRSetupPanel::updateLayoutBox()
{
    const auto code = editor.getReverbProcessor().getMainData().getParameters().getChannelLayoutCode();
    layoutBox.setSelectedId (code, juce::dontSendNotification);
}

void Tovi3AudioProcessorEditor::IRSetupPanel::applySkin()
{
    using namespace VantLib::SkinColourIds;
    VantLib::styleComboBoxesFromSkin (*skin, *this, FlatDesign_Combo_Box_Background,
                                      FlatDesign_Combo_Box_Button, FlatDesign_Combo_Box_Text,
                                      FlatDesign_Combo_Box_Outline);
}

void Tovi3AudioProcessorEditor::IRSetupPanel::showReferencedFiles()
{
    auto& switcher = editor.getFrame().switcher;
    auto* view = &editor.getReferencedFilesView();

    // Showing the current component again is how Preferences::close dismisses itself, so a
    // repeated request must not reach showComponent.
    if (switcher.getCurrentComponent() != view)
        switcher.showComponent (view);
}

void Tovi3AudioProcessorEditor::IRSetupPanel::resized()
{
    juce::FlexBox column;
    column.flexDirection = juce::FlexBox::Direction::column;
    column.flexWrap = juce::FlexBox::Wrap::noWrap;
    column.alignItems = juce::FlexBox::AlignItems::stretch;
    column.justifyContent = juce::FlexBox::JustifyContent::flexStart;
    // Only the patch bay grows. At a height of 200 it gets 30 + 140 = 170 px and the box keeps 30.
    column.items.add (juce::FlexItem (patchBay).withFlex (1.0f, 0.0f, (float) layoutBoxHeight));
    column.items.add (juce::FlexItem (layoutBox).withFlex (0.0f, 0.0f, (float) layoutBoxHeight));
    column.performLayout (getLocalBounds());
}
