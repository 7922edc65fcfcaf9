#pragma once

#include "gui/diagrams/DiagramDisplay.h"
#include "gui/impulse/ConvolutionPluginGUIIRRender.h"
#include "shared/ScopedChangeListener.h"

namespace VantLib
{

/** The edited impulse as a waveform over time: all channels in lanes or one over the whole height,
    on a linear or a decibel scale, with red begin and end markers that trim the impulse when
    dragged in the axes frame. The waveform is the renderer's thumbnail; the display asks the
    renderer for the resolution its zoom needs. Message thread only.
*/
class ConvolutionIRDisplay : public DiagramDisplay
{
public:
    ConvolutionIRDisplay (ConvolutionPluginV2_MainData& mainData, ConvolutionPluginGUIIRRender& renderer);
    ~ConvolutionIRDisplay() override;

    /** Rebuilds the axes and the generated lines; run it after replacing labelProvider. */
    void updateCoordinateLines();

    /** Binds the begin and end markers to "BeginPosition" and "EndPosition" (a missing one shows
        0, respectively 1, and stays missing until a marker is moved). */
    void updateMarkers();

    void resized() override;
    void paintContent (juce::Graphics& g) override;

    /** The resolution to request for a display width in pixels, a thumbnail of numSamples and
        the current request, over a zoom of the given width: finer when fewer than a third of a
        point per pixel would show (about one point per two pixels, 4 to the coarsest), the
        coarsest again as soon as that gives a point per three pixels. */
    static int chooseSamplesPerPoint (int width, int numSamples, int current, double zoomWidth);

    /** Label texts of five horizontal lines for a position from 0 (top) to 1 (bottom); while set,
        they replace the amplitude, decibel and channel lines. */
    std::function<juce::String (double)> labelProvider;

    static constexpr int beginMarkerId = 1;
    static constexpr int endMarkerId = 2;

private:
    void addLabelledHorizontalLine (double position, const juce::String& label, juce::Colour colour);

    ConvolutionPluginV2_MainData& mainData;
    ConvolutionPluginGUIIRRender& renderer;
    juce::SharedResourcePointer<SkinDb::SkinStoreInternal> store;
    SkinColourReference coordinatesColour;
    ScopedChangeListener listener{"ConvolutionIRDisplay"};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ConvolutionIRDisplay)
};

} // namespace VantLib
