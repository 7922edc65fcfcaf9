#pragma once

#include "gui/diagrams/DiagramWithAxes.h"
#include "gui/diagrams/EnvelopeComponent.h"
#include "gui/diagrams/ZoomBar.h"
#include "gui/impulse/ConvolutionEarlyReflectionDisplay.h"
#include "shared/NestedTimerAutoStop.h"

#include <memory>

namespace VantLib
{

/** The early-reflection panel: the reflection view in an axes frame, the early-reflection gain
    envelope laid over it and a zoom bar under it. The envelope goes to the model's parameters
    ("EarlyReflectionsGainEnvelope") and comes back from them, except while the user drags a point.
    Message thread only.
*/
class ConvolutionEarlyRefectionsDiagram : public juce::Component
{
public:
    ConvolutionEarlyRefectionsDiagram (ConvolutionPluginV2_MainData& mainData,
                                       ConvolutionPluginGUIIRRender& renderer);
    ~ConvolutionEarlyRefectionsDiagram() override;

    /** Gives the gain-envelope editor the zoom's time mapping: the envelope's x runs over the whole
        time range, from 50 ms before the impulse to the end of the analysis window. */
    void setEnvelopeScale();

    ConvolutionEarlyReflectionDisplay& getView() noexcept { return *view; }
    DiagramWithAxes& getAxesFrame() noexcept { return *axesFrame; }
    EnvelopeComponent& getGainEnvelopeEditor() noexcept { return *gainEnvelopeEditor; }
    ZoomBar& getZoomBar() noexcept { return zoomBar; }

    void resized() override;

private:
    ConvolutionEarlyReflectionDisplay* view = nullptr;
    std::unique_ptr<DiagramWithAxes> axesFrame;
    ConvolutionPluginV2_MainData& mainData;
    ConvolutionPluginGUIIRRender& renderer;
    EnvelopeComponent* gainEnvelopeEditor = nullptr;
    juce::OwnedArray<juce::Component> ownedComponents;
    ZoomBar zoomBar;
    ScopedChangeListener listener{"ConvolutionEarlyRefectionsDiagram"};

    /** The zoom reaches the envelope mapping 1 ms after its change, a pre-delay 5 ms after; a
        deleted panel takes its pending call with it. */
    NestedTimerAutoStop scaleTimer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ConvolutionEarlyRefectionsDiagram)
};

} // namespace VantLib
