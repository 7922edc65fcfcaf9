#pragma once

#include "editor/DynamicsDropInPanel.h"
#include "gui/analyzer/DynamicLEDMeter.h"
#include "gui/analyzer/DynamicReductionMeter.h"
#include "gui/frame/FoldableComponentAbstract.h"
#include "gui/frame/FoldableComponentContent.h"
#include "gui/widgets/IconButtons.h"
#include "reverb/Tovi3AudioProcessor.h"
#include "shared/ScopedChangeListener.h"

/** The content of the "Dynamics" frame: the compressor's rows with a gain-reduction meter at the
    right, or the gate's rows with a lamp in the frame's header, as "DYNMODE" chooses; the other
    modes show neither. Both row sets begin with the mode (clicks step between "Comp" and "Gate"
    only) and the sidechain. The meter and the lamp poll the chain's atomics while visible.
    Message thread only.
*/
class DynamicsPanel : public VantLib::FoldableComponentContent
{
public:
    using CompressorPanel = DynamicsDropInPanel<VantLib::CompressorPluginDropIn>;
    using GatePanel = DynamicsDropInPanel<VantLib::GateBasicPluginDropIn>;
    using ReductionMeter = VantLib::DynamicReductionMeter<VantLib::CompressorDsp>;
    using GateIndicator = VantLib::DynamicLEDMeter<VantLib::GateBasicDsp>;

    explicit DynamicsPanel (Tovi3AudioProcessor& processorToUse);
    ~DynamicsPanel() override;

    /** Makes the frame's on/off button show that "DYNBYPASS" is off; a click toggles the
        parameter in one gesture. Once, after the frame made the button. */
    void bindOnOffButton (VantLib::OnOffButton& button);

    void resized() override;
    void visibilityChanged() override;
    void addHeaderComponents (VantLib::FoldableComponentAbstract& frame) override;
    void layoutHeaderComponents (VantLib::FoldableComponentAbstract& frame,
                                 juce::Rectangle<int> headerStrip) override;
    bool isHeaderComponentVisible (juce::Component* child) override;

    CompressorPanel& getCompressorPanel() noexcept { return compressorPanel; }
    GatePanel& getGatePanel() noexcept { return gatePanel; }
    ReductionMeter& getReductionMeter() noexcept { return reductionMeter; }
    GateIndicator& getGateIndicator() noexcept { return gateIndicator; }

    static constexpr int indicatorSize = 15;

private:
    int getMode() const;
    void applyMode();

    Tovi3AudioProcessor& processor;
    CompressorPanel compressorPanel;
    GatePanel gatePanel;
    VantLib::SkinColourReference meterColour{VantLib::SkinColourIds::FlatDesign__Surface_Text};
    ReductionMeter reductionMeter;
    GateIndicator gateIndicator;
    VantLib::FoldableComponentAbstract* frame = nullptr;
    VantLib::OnOffButton* onOffButton = nullptr;
    VantLib::ScopedChangeListener listener{"DynamicsPanel"};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DynamicsPanel)
};
