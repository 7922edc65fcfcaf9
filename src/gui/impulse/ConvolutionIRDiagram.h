#pragma once

#include "gui/diagrams/DiagramWithAxes.h"
#include "gui/diagrams/EnvelopeComponent.h"
#include "gui/diagrams/ZoomBar.h"
#include "gui/impulse/ConvolutionDiagramEnvelopeSwitchButton.h"
#include "gui/impulse/ConvolutionIRDisplay.h"
#include "gui/widgets/OptionsButton.h"
#include "shared/ScopedButtonListener.h"

#include <memory>

namespace VantLib
{

/** The impulse panel: the edited impulse as a waveform in an axes frame, the five envelope editors
    laid over it (volume, low-pass, high-pass, stereo width and pan; one in front, chosen with the
    tabs), a zoom bar for the time axis and an options button for the envelopes and the waveform
    settings.

    Edits go to the model's parameters and come back from them, except while the user drags a
    point: the stored tree that arrives then is skipped, and mouse-up stores the final one.
    Message thread only.
*/
class ConvolutionIRDiagram : public juce::Component
{
public:
    ConvolutionIRDiagram (ConvolutionPluginV2_MainData& mainData, ConvolutionPluginGUIIRRender& renderer);
    ~ConvolutionIRDiagram() override;

    /** Brings the editor of a kind (0 volume … 4 pan) to the front and labels the waveform's
        lines with that envelope's scale; other values do nothing. */
    void setEnvelopeToTheTop (int kind);

    /** Gives the editors the zoom's time mapping, and the volume editor the waveform's decibel
        range. */
    void setEnvelopeScale();

    /** What a choice in the options menu does; ids outside the offered ranges do nothing. */
    void applyOptionsMenuResult (int result);

    int getTopEnvelope() const noexcept { return topEnvelope; }
    EnvelopeComponent& getEnvelopeEditor (int kind) { return *envelopeEditors.getUnchecked (kind); }
    ConvolutionIRDisplay& getWaveformDisplay() noexcept { return *waveformDisplay; }
    DiagramWithAxes& getAxesFrame() noexcept { return *axesFrame; }
    ZoomBar& getZoomBar() noexcept { return zoomBar; }
    OptionsButton& getOptionsButton() noexcept { return optionsButton; }
    ConvolutionDiagramEnvelopeSwitchButton& getSwitchButton() noexcept { return *switchButton; }

    void resized() override;

    /** The time text of the editors' read-outs: "12.3s", "2.50s", "250ms", "45.6ms", "4.56ms",
        "0.456ms" by magnitude. */
    static juce::String formatSeconds (double seconds);

    /** A pan position from 0 (left) to 1 (right): "L100" … "C" … "R100". */
    static juce::String panText (double position);

    /** "Volume", "Low-Pass", "High-Pass", "Stereo-Width" or "Pan". */
    static juce::String getKindName (int kind);

    /** The colour of an envelope kind: opaque red, its hue turned by a fifth of a turn per kind. */
    static juce::Colour getKindColour (int kind);

    static constexpr int numEnvelopeKinds = 5;

    enum OptionsMenuItem
    {
        resetAllEnvelopesItem = 50,
        displayItemBase = 100000,
        linearItem = displayItemBase + 100,
        logarithmicItem = displayItemBase + 200,
        allChannelsItem = displayItemBase + 300,
        firstChannelItem = displayItemBase + 400,
        lastChannelItem = displayItemBase + 498,
        firstResolutionItem = displayItemBase + 5000,
        lastResolutionItem = displayItemBase + 5999
    };

private:
    void createEnvelopeEditor (int kind);
    void showOptionsMenu();
    static void optionsMenuFinished (int result, ConvolutionIRDiagram* diagram);

    ConvolutionIRDisplay* waveformDisplay = nullptr;
    std::unique_ptr<DiagramWithAxes> axesFrame;
    ConvolutionPluginV2_MainData& mainData;
    ConvolutionPluginGUIIRRender& renderer;
    juce::OwnedArray<EnvelopeComponent> envelopeEditors;
    ZoomBar zoomBar;
    OptionsButton optionsButton;
    std::unique_ptr<ConvolutionDiagramEnvelopeSwitchButton> switchButton;
    int topEnvelope = 0;
    ScopedChangeListener listener{"ConvolutionIRDiagram"};
    ScopedButtonListener buttonListener;
    juce::SharedResourcePointer<SkinDb::SkinStoreInternal> store;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ConvolutionIRDiagram)
};

} // namespace VantLib
