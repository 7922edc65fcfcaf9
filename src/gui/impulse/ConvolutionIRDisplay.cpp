/*
 * Draws the impulse thumbnail that the renderer publishes and lays the time axis, grid lines and
 * trim markers over it. Zoom, thumbnail settings, renderer and skin changes all lead to one
 * refresh that rebuilds the lines and repaints, while a replaced state binds the markers again.
 * Painting uses whatever thumbnail is there, then asks the renderer for another resolution if the
 * zoom calls for one. The renderer's change message brings the next refresh, so the picture
 * sharpens in steps without blocking the message thread.
 */
#include "gui/impulse/ConvolutionIRDisplay.h"

#include "core/SettingsPropertyWithDefault.h"
#include "skins/SkinColourIds.h"

#include <algorithm>
#include <array>

namespace VantLib
{
namespace
{
// One row per trim marker: the property key, the value shown while that property is missing, the
// line's id and the direction handed to addMarkerLine.
struct IRDisplayMarker
{
    const char* key;
    double defaultValue;
    int id;
    int direction;
};

constexpr std::array<IRDisplayMarker, 2> irDisplayMarkers{{
    {"BeginPosition", 0.0, ConvolutionIRDisplay::beginMarkerId, -1},
    {"EndPosition", 1.0, ConvolutionIRDisplay::endMarkerId, 1},
}};

// In seconds. It keeps the time axis from collapsing to an empty range while the renderer has no
// length to report.
constexpr double shortestIRDisplayLength = 0.001;
constexpr float irDisplaySecondHalfOpacity = 0.6f;
} // namespace

ConvolutionIRDisplay::ConvolutionIRDisplay (ConvolutionPluginV2_MainData& mainDataToUse,
                                            ConvolutionPluginGUIIRRender& rendererToUse)
    : mainData (mainDataToUse)
    , renderer (rendererToUse)
    , coordinatesColour (SkinColourIds::Diagram_Coordinates, juce::Colours::black)
{
    const auto refresh = [this]
    {
        updateCoordinateLines();
        repaint();
    };

    // Invoked at once as well, so the markers exist before the first state replacement.
    listener.addAndInvoke (mainData.getParameters().stateReplacedBroadcaster, [this] { updateMarkers(); });
    listener.listenTo (mainData.getThumbnailSettings(), refresh);
    listener.listenTo (mainData.getImpulseZoom(), refresh);
    listener.listenTo (renderer, refresh);
    listener.listenTo (store->getChangeBroadcaster(), refresh);

    updateCoordinateLines();
}

ConvolutionIRDisplay::~ConvolutionIRDisplay()
{
    // The callbacks capture this, so they are dropped while all members still exist.
    listener.removeAllBroadcasters();
}

//==============================================================================
void ConvolutionIRDisplay::updateMarkers()
{
    auto& parameters = mainData.getParameters();

    for (const auto& marker : irDisplayMarkers)
    {
        const auto value = makePropertyValueWithDefault (parameters, marker.key, marker.defaultValue);
        addMarkerLine (marker.id, value, {}, juce::Colour (0xffff0000), marker.direction);
    }
}

void ConvolutionIRDisplay::updateCoordinateLines()
{
    // Removing first lets repeated runs replace the lines instead of piling them up. Markers are
    // not added again here; that is left to updateMarkers.
    removeCoordinateLines (-1);
    linesChanged.sendChangeMessage();
    repaint();

    const auto& settings = mainData.getThumbnailSettings();
    const double length = std::max (renderer.getLengthSeconds(), shortestIRDisplayLength);
    const auto zoom = mainData.getImpulseZoom().getZoomRange();
    const double resolution = settings.getLogResolution();
    const auto colour = coordinatesColour.getColour();

    // The zoom is a fraction of the length: 0.25 to 0.5 of a 4 second impulse shows 1 to 2
    // seconds, within limits of 0 to 4.
    setXAxisRange (zoom.start * length, zoom.end * length, 0.0, length);
    setYAxisRange (0.0, -resolution, 0.0, -resolution);
    addTimeGridLines (colour, zoom.start * length, zoom.end * length);

    const auto faint = colour.withAlpha ((juce::uint8) 0x40);

    // The first match wins, so the lane view gets channel numbers and no level lines even on a
    // logarithmic scale.
    if (labelProvider)
    {
        for (int i = 1; i <= 5; ++i)
            addLabelledHorizontalLine (i / 6.0, labelProvider (i / 6.0), faint);
    }
    else if (settings.getShowSingleChannel() == -1)
    {
        // Two channels put their labels at 0.25 and 0.75 of the height. With no channels the loop
        // does not run, so nothing is divided by zero.
        const int numChannels = renderer.getNumChannels();

        // Transparent: only the channel number shows, at the lane's centre.
        for (int k = 0; k < numChannels; ++k)
            addLabelledHorizontalLine ((k + 0.5) / numChannels, juce::String (k + 1),
                                       juce::Colour (0x00ffffff));
    }
    else if (settings.getLogarithmic())
    {
        addCoordinateLinesInRange (colour, -resolution, 0.0);
    }
    else
    {
        // Full scale reaches the edges: the lines lie at two thirds, a third and none of it.
        for (int i = 1; i <= 5; ++i)
            addLabelledHorizontalLine (i / 6.0, juce::String ((3 - i) / 3.0, 1), faint);
    }
}

void ConvolutionIRDisplay::addLabelledHorizontalLine (double position, const juce::String& label,
                                                      juce::Colour colour)
{
    addCoordinateLine (true, label, true, colour, true, position, true, true);
}

void ConvolutionIRDisplay::resized()
{
    updateCoordinateLines();
}

//==============================================================================
void ConvolutionIRDisplay::paintContent (juce::Graphics& g)
{
    const int width = getWidth(), height = getHeight();

    // At width 0 chooseSamplesPerPoint would pick the coarsest resolution and throw away a finer
    // one.
    if (width <= 0)
        return;

    // Read once, so that drawing and the resolution choice below work from the same thumbnail and
    // counts.
    const auto published = renderer.getPublished();

    if (published.thumbnail == nullptr)
        return;

    const auto& settings = mainData.getThumbnailSettings();
    const auto zoom = mainData.getImpulseZoom().getZoomRange();
    const int channel = settings.getShowSingleChannel();
    const int target = getModulationTarget (mainData.getParameters());
    const bool logarithmic = settings.getLogarithmic();
    const float resolution = settings.getLogResolution();
    // Channel c is paired with c + half: of four channels, 0 goes with 2 and 1 with 3. A selected
    // channel from the second half has no partner and is drawn alone.
    const int half = published.numChannels / 2;

    const auto draw = [&] (int channelToDraw)
    {
        published.thumbnail->drawChannels (g, width, height, logarithmic, channelToDraw, resolution,
                                           (float) zoom.start, (float) zoom.end);
    };

    const auto drawLayered = [&] (int channelToDraw)
    {
        g.beginTransparencyLayer (irDisplaySecondHalfOpacity);
        draw (channelToDraw);
        g.endTransparencyLayer();
    };

    // With these targets the two halves of the channels belong together: one drawn over the other.
    if ((target != CKernel::latePart && target != CKernel::earlyPart) || channel == -1)
    {
        draw (channel);
    }
    else if (target == CKernel::latePart)
    {
        draw (channel);

        if (channel < half)
            drawLayered (channel + half);
    }
    else
    {
        drawLayered (channel);

        if (channel < half)
            draw (channel + half);
    }

    const int request =
        chooseSamplesPerPoint (width, published.numSamples, published.samplesPerPoint, zoom.width);

    // Asking only on a difference keeps repaints from repeating the same request.
    if (request != published.samplesPerPoint)
        renderer.requestSamplesPerPoint (request);
}

int ConvolutionIRDisplay::chooseSamplesPerPoint (int width, int numSamples, int current, double zoomWidth)
{
    constexpr int coarsest = ConvolutionPluginGUIIRRender::maxSamplesPerPoint;

    // No resolution has been set yet; this also protects the division by current below.
    if (current < 1)
        return coarsest;

    // For 600 pixels, 96000 samples, 1024 per point and half the length in view, 93 * 0.5 = 46.5
    // points fall short of 200. The finer value is 0.5 * 2 * 96000 / 600 = 160, which gives 300
    // points. That lies well above the threshold, so small zoom changes do not trigger new
    // requests.
    if (width / 3 > (numSamples / current) * zoomWidth)
    {
        const int finer = (int) (zoomWidth * 2.0 * numSamples / width);
        return finer < 4 ? 4 : std::min (finer, coarsest);
    }

    if ((numSamples / coarsest) * zoomWidth >= width / 3)
        return coarsest;

    return current;
}

} // namespace VantLib
