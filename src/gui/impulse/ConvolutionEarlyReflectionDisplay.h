#pragma once

#include "gui/diagrams/DiagramDisplay.h"
#include "gui/impulse/ConvolutionPluginGUIIRRender.h"
#include "shared/ScopedChangeListener.h"
#include "shared/ScopedValueListener.h"

namespace VantLib
{

/** The early reflections that the kernel builder found, as markers by arrival time (seconds,
    shifted by the pre-delay) and level (+3 dB at the top to -39 dB at the bottom), one colour per
    impulse channel, and a marker for the dry signal at time 0, black or white against the
    diagram's background. Message thread only.
*/
class ConvolutionEarlyReflectionDisplay : public DiagramDisplay
{
public:
    ConvolutionEarlyReflectionDisplay (ConvolutionPluginV2_MainData& mainData,
                                       ConvolutionPluginGUIIRRender& renderer);
    ~ConvolutionEarlyReflectionDisplay() override;

    /** Sets both axes from the pre-delay, the analysis window and the zoom, and remakes the grid. */
    void updateRanges();

    void resized() override;
    void paintContent (juce::Graphics& g) override;

    /** One marker: a circle whose radius grows from 5 pixels at -39 dB to 10 at +3 dB, or, for a
        gain of 0, a cross at the raw amplitude's level. Markers more than 2 pixels outside the
        view are left out. */
    void drawReflectionMarker (juce::Graphics& g, double preDelaySeconds, float amplitude, float gain,
                               double time) const;

    /** The pre-delay in seconds; 0 without a pre-delay parameter. */
    double getPreDelaySeconds() const;

    /** The colour of impulse channel i: red turned by a quarter turn per channel (so every fourth
        repeats), at L*a*b* lightness 65. */
    static juce::Colour getChannelColour (int channel);

    static constexpr double levelSpanDb = 42.0;
    static constexpr double topLevelDb = 3.0;
    static constexpr double bottomLevelDb = -39.0;

private:
    void paintDryMarker (juce::Graphics& g);

    ConvolutionPluginV2_MainData& mainData;
    ConvolutionPluginGUIIRRender& renderer;
    ScopedChangeListener listener{"ConvolutionEarlyReflectionDisplay"};
    ScopedValueListener valueListener;
    juce::Value windowSizeMs;
    juce::SharedResourcePointer<SkinDb::SkinStoreInternal> store;
    SkinColourReference coordinatesColour;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ConvolutionEarlyReflectionDisplay)
};

} // namespace VantLib
