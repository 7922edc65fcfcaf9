/*
 * Shows one of two row sets, chosen by the dynamics mode, with a meter or a lamp to match.
 * applyMode sets these visibilities; the mode listener, visibilityChanged and addHeaderComponents
 * lead to it, and it ends in resized because the meter's presence changes the width left for the
 * rows. The lamp is a child of the frame rather than of this panel, so it stays hidden until
 * addHeaderComponents supplies that frame.
 */
#include "editor/DynamicsPanel.h"

#include "editor/EditorParameters.h"
#include "gui/widgets/ParameterChoiceButton.h"

namespace
{
template <typename Panel>
void addModeAndSidechainRows (Panel& panel, Tovi3AudioProcessor& processor)
{
    // The panel's constructor has already added the drop-in's rows, so indices 0 and 1 are needed
    // to put the mode and the sidechain ahead of them.
    auto* modeRow = panel.addParameter (&processor.getDynamicsModeParameter(), 0);

    // The reserved modes are reached by automation only.
    if (auto* button = dynamic_cast<VantLib::ParameterChoiceButton*> (modeRow->getControl()))
        button->setCycleLimit (2);

    panel.addParameter (&processor.getDynamicsSidechainParameter(), 1);
    panel.setLines (2);
    // Hides the RMS window's row, which the panel's constructor added with the other parameters.
    panel.updateVisibility();
}
} // namespace

// meterColour is declared before reductionMeter, so it is ready when the meter's initialiser reads
// it.
DynamicsPanel::DynamicsPanel (Tovi3AudioProcessor& processorToUse)
    : processor (processorToUse)
    , compressorPanel (processor.getCompressorDropIn(), processor)
    , gatePanel (processor.getGateDropIn(), processor)
    , reductionMeter (processor.getCompressor(), meterColour.getColour())
    , gateIndicator (processor.getGate(), VantLib::SkinColourIds::FlatDesign_Level_Meter_Green)
{
    reductionMeter.setMeterColours (meterColour, meterColour);

    addModeAndSidechainRows (compressorPanel, processor);
    addModeAndSidechainRows (gatePanel, processor);

    addChildComponent (compressorPanel);
    addChildComponent (gatePanel);
    addChildComponent (reductionMeter);

    listener.addAndInvoke (processor.getDynamicsModeParameter(), [this] { applyMode(); });
}

DynamicsPanel::~DynamicsPanel()
{
    listener.removeAllBroadcasters();

    // The button is not owned here and its onClick refers to a processor parameter. It must still
    // exist when this panel is destroyed.
    if (onOffButton != nullptr)
        onOffButton->onClick = nullptr;
}

void DynamicsPanel::bindOnOffButton (VantLib::OnOffButton& button)
{
    onOffButton = &button;
    // The button must not switch itself: its state follows the bypass parameter through the
    // listener below, whatever changed the parameter.
    button.setClickingTogglesState (false);

    auto& bypass = processor.getDynamicsBypassParameter();
    button.onClick = [&button, &bypass] { EditorParameters::flipSwitchOff (button, bypass); };
    listener.addAndInvoke (bypass, [&button, &bypass] { EditorParameters::showSwitchOff (button, bypass); });
}

int DynamicsPanel::getMode() const
{
    return processor.getDynamicsModeParameter().getIndex();
}

void DynamicsPanel::applyMode()
{
    const auto mode = getMode();
    // Without a frame the panel counts as open, so the meter can show; the lamp asks for a frame
    // as well.
    const auto open = frame == nullptr || frame->isOpen();
    compressorPanel.setVisible (mode == 0);
    // Hidden in a folded frame, the meter stops polling.
    reductionMeter.setVisible (mode == 0 && open);
    gatePanel.setVisible (mode == 1);
    gateIndicator.setVisible (mode == 1 && frame != nullptr && open);
    resized();
}

void DynamicsPanel::visibilityChanged()
{
    applyMode();
}

void DynamicsPanel::resized()
{
    auto width = getWidth();

    if (reductionMeter.isVisible())
    {
        // A panel 250 wide gives the meter 50 and leaves the rows 200.
        const auto meterWidth = juce::jmin (width, width / 5);
        reductionMeter.setBounds (width - meterWidth, 0, meterWidth, getHeight());
        width -= meterWidth;
    }

    compressorPanel.setBounds (0, 0, width, getHeight());
    gatePanel.setBounds (0, 0, width, getHeight());
}

void DynamicsPanel::addHeaderComponents (VantLib::FoldableComponentAbstract& frameToUse)
{
    frame = &frameToUse;
    frame->addChildComponent (gateIndicator);
    applyMode();
}

void DynamicsPanel::layoutHeaderComponents (VantLib::FoldableComponentAbstract&,
                                            juce::Rectangle<int> headerStrip)
{
    // In a header strip 200 wide the lamp starts at x = 185.
    gateIndicator.setBounds (headerStrip.getWidth() - indicatorSize, headerStrip.getY() + 4, indicatorSize,
                             indicatorSize);
}

bool DynamicsPanel::isHeaderComponentVisible (juce::Component* child)
{
    return child != &gateIndicator || getMode() == 1;
}
