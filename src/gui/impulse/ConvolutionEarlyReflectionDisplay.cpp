/*
 * Turns the analysis' peak list into markers on a time and decibel plane. Changes to the zoom,
 * window size, pre-delay, renderer or skin go through updateRanges, which sets the axes and
 * rebuilds the grid; new peaks and changed gains only need a repaint, because the axes don't
 * depend on them. Painting reads the current model values afresh and places each marker with the
 * axes that updateRanges set last, so the ranges must be updated before a repaint can be right.
 */
#include "gui/impulse/ConvolutionEarlyReflectionDisplay.h"

#include "gui/looks/ColourHelpers.h"
#include "parameters/AudioProcessorParameterDB.h"
#include "skins/SkinColourIds.h"

#include <algorithm>
#include <cmath>

namespace VantLib
{
namespace
{
/** The time shown before the (pre-delayed) impulse starts, in seconds. */
constexpr double earlyReflectionLeadIn = 0.05;

// Lower limit for the window, which also catches a stored size of zero or less and keeps the time
// span positive.
constexpr double shortestEarlyReflectionWindow = 0.001;

/** The longest analysis window the side panel sets: a stored longer one is shown at this length. */
constexpr double longestEarlyReflectionWindow = 2.0;
constexpr float earlyReflectionChannelLightness = 65.0f;

/** How far outside the view a marker's centre may lie and still be drawn. */
constexpr float earlyReflectionMarkerSlack = 2.0f;
} // namespace

ConvolutionEarlyReflectionDisplay::ConvolutionEarlyReflectionDisplay (
    ConvolutionPluginV2_MainData& mainDataToUse, ConvolutionPluginGUIIRRender& rendererToUse)
    : mainData (mainDataToUse)
    , renderer (rendererToUse)
    , coordinatesColour (SkinColourIds::Diagram_Coordinates, juce::Colours::black)
{
    const auto refresh = [this]
    {
        updateRanges();
        repaint();
    };

    auto& parameters = mainData.getParameters();
    // Binds the window size to the loaded state's value. This comes before updateRanges is first
    // called below, which reads it.
    listener.addAndInvoke (parameters.stateReplacedBroadcaster,
                           [this, &parameters] {
                               windowSizeMs.referTo (parameters.getEarlyReflectionsAnalysisWindowSizeValue());
                           });
    // The listener is attached to this member and not to the value it refers to, so it stays in
    // place when referTo points the member elsewhere.
    valueListener.addListenerLocked (&windowSizeMs, refresh);
    listener.listenTo (mainData.getEarlyReflectionsZoom(), refresh);
    listener.listenTo (renderer, refresh);
    listener.listenTo (mainData.getAnalysis().peakBroadcaster, [this] { repaint(); });
    listener.listenTo (store->getChangeBroadcaster(), refresh);

    auto* dry = dynamic_cast<juce::ChangeBroadcaster*> (mainData.dryGainParameter);
    auto* wet = dynamic_cast<juce::ChangeBroadcaster*> (mainData.wetGainParameter);
    auto* preDelay = dynamic_cast<juce::ChangeBroadcaster*> (mainData.preDelayParameter);

    // The three parameters are followed together or not at all: if one is missing or cannot
    // broadcast, none of them triggers an update here.
    if (dry != nullptr && wet != nullptr && preDelay != nullptr)
    {
        listener.listenTo (dry, [this] { repaint(); });
        listener.listenTo (wet, [this] { repaint(); });
        // Unlike the gains, the pre-delay moves the time range, so the axes and grid have to be
        // remade.
        listener.listenTo (preDelay, refresh);
    }

    updateRanges();
}

ConvolutionEarlyReflectionDisplay::~ConvolutionEarlyReflectionDisplay()
{
    listener.removeAllBroadcasters();
    // The window size value is declared after this listener and is destroyed before it, so the
    // listener lets go of it here.
    valueListener.removeAll();
}

//==============================================================================
double ConvolutionEarlyReflectionDisplay::getPreDelaySeconds() const
{
    // The parameter holds a normalised 0 to 1 value, which is converted to milliseconds and then
    // to seconds: 20 ms gives 0.02.
    if (const auto* preDelay = dynamic_cast<const juce::RangedAudioParameter*> (mainData.preDelayParameter))
        return preDelay->convertFrom0to1 (preDelay->getValue()) / 1000.0;

    return 0.0;
}

void ConvolutionEarlyReflectionDisplay::updateRanges()
{
    // The old grid lines go first, since the calls at the end add a new set for the new ranges.
    removeCoordinateLines (-1);
    linesChanged.sendChangeMessage();
    repaint();

    const double preDelay = getPreDelaySeconds();
    const double window = (double) windowSizeMs.getValue() / 1000.0;
    // The window is held between 0.001 and 2 seconds: a stored 500 ms gives 0.5, 3000 ms gives 2.0
    // and 0 gives 0.001.
    const double w = window > shortestEarlyReflectionWindow ? std::min (window, longestEarlyReflectionWindow)
                                                            : shortestEarlyReflectionWindow;
    const auto zoom = mainData.getEarlyReflectionsZoom().getZoomRange();

    // The zoom is a fraction of the whole range, lead-in included. With a pre-delay of 0.02 s, a
    // window of 0.5 s and a zoom of 0.5 to 1, the range starts at -0.03 and spans 0.55, so 0.245
    // to 0.52 s is visible; 0.52 is also the end of the range.
    const double rangeStart = preDelay - earlyReflectionLeadIn;
    const double span = w + earlyReflectionLeadIn;
    const double visibleStart = rangeStart + zoom.start * span;
    const double visibleEnd = rangeStart + zoom.end * span;

    setXAxisRange (visibleStart, visibleEnd, rangeStart, preDelay + w);
    // The top level is passed as the start of the axis because pixels count downwards;
    // drawReflectionMarker uses the same direction.
    setYAxisRange (topLevelDb, bottomLevelDb, topLevelDb, bottomLevelDb);

    const auto colour = coordinatesColour.getColour();
    addTimeGridLines (colour, visibleStart, visibleEnd);
    addCoordinateLinesInRange (colour, bottomLevelDb, topLevelDb);
}

void ConvolutionEarlyReflectionDisplay::resized()
{
    updateRanges();
}

//==============================================================================
void ConvolutionEarlyReflectionDisplay::paintContent (juce::Graphics& g)
{
    const double preDelay = getPreDelaySeconds();

    if (const auto peaks = mainData.getAnalysis().getPeakList())
    {
        // The channel count and the peak list come from different objects and may disagree, so the
        // smaller one limits the loop. A negative channel count is treated as 0.
        const auto count = std::min ((size_t) std::max (renderer.getNumChannels(), 0), peaks->size());

        for (size_t i = 0; i < count; ++i)
        {
            g.setColour (getChannelColour ((int) i));

            for (const auto& peak : (*peaks)[i])
                drawReflectionMarker (g, preDelay, peak.magnitude, peak.getGain(), peak.time);
        }
    }

    // Drawn last, so it lies over the reflections, and drawn even when there is no peak list.
    paintDryMarker (g);
}

// Converts the dry gain to an amplitude, which drawReflectionMarker turns back into decibels: -6
// dB becomes about 0.501. A gain of minus infinity has no level to show and gets no marker.
void ConvolutionEarlyReflectionDisplay::paintDryMarker (juce::Graphics& g)
{
    const auto* dry = dynamic_cast<const AudioProcessorParameterDB*> (mainData.dryGainParameter);

    if (dry == nullptr)
        return;

    const bool lightBackground = backgroundColour.getColour().getPerceivedBrightness() >= 0.5f;
    g.setColour (lightBackground ? juce::Colours::black : juce::Colours::white);

    // The dry signal is not delayed.
    if (! dry->isMinusInfinity())
        drawReflectionMarker (g, 0.0, std::pow (10.0f, dry->getDecibels() / 20.0f), 1.0f, 0.0);
}

void ConvolutionEarlyReflectionDisplay::drawReflectionMarker (juce::Graphics& g, double preDelaySeconds,
                                                              float amplitude, float gain, double time) const
{
    const auto& timeAxis = getXAxis();
    const double x = time + preDelaySeconds;
    // A gain that isn't positive is replaced by 1, so that the marker sits at the raw amplitude's
    // level. Amplitude 0.5 with gain 0.5 gives about -12 dB; amplitude 0 gives minus infinity,
    // which the bounds test below rejects.
    const float level = 20.0f * std::log10 (amplitude * (gain > 0.0f ? gain : 1.0f));

    const auto px = (float) (timeAxis.pixelLength() * (x - timeAxis.visibleStart) /
                             (timeAxis.visibleEnd - timeAxis.visibleStart));
    // Both differences are negative within the range, so the fraction runs from 0 at the top to 1
    // at the bottom: -18 dB gives -21 / -42 = 0.5.
    const auto py = (float) (getYAxis().pixelLength() * (level - topLevelDb) / (bottomLevelDb - topLevelDb));

    // Written so that a marker at no finite position is left out too.
    const float slack = earlyReflectionMarkerSlack;

    if (! (px >= -slack && px <= (float) getWidth() + slack && py >= -slack &&
           py <= (float) getHeight() + slack))
        return;

    // At -18 dB the radius is 5 + 5 * 21 / 42 = 7.5. Levels below the bottom line keep the radius
    // at 5.
    const auto r = (float) (5.0 + 5.0 * std::max (0.0, level - bottomLevelDb) / levelSpanDb);

    if (gain > 0.0f)
    {
        g.fillEllipse (px - r, py - r, 2.0f * r, 2.0f * r);
    }
    else
    {
        g.drawLine (px - r, py - r, px + r, py + r, 1.0f);
        g.drawLine (px - r, py + r, px + r, py - r, 1.0f);
    }
}

juce::Colour ConvolutionEarlyReflectionDisplay::getChannelColour (int channel)
{
    // Channel 0 already has a quarter turn, so the unturned red hue belongs to channel 3. One
    // lightness for all keeps the channels distinct by hue while none looks much darker than
    // another.
    auto lab = colourToLabColour (juce::Colour (0xffff0000).withRotatedHue (0.25f * (float) (channel + 1)));
    lab.lightness = earlyReflectionChannelLightness;
    return labColourToColour (lab, 0.0f);
}

} // namespace VantLib
