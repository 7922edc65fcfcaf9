/*
 * Reduces each channel once to the extremes of short runs of samples, then paints any stretch of
 * them as bars one pixel wide. The constructor fills the pairs and the peak. drawChannels()
 * chooses the lanes and the columns the clip touches, and addColumn() joins the pairs under a
 * column into one rectangle, so painting never goes back to the samples.
 */
#include "gui/impulse/AudioThumbnailVant.h"

#include <algorithm>
#include <cmath>

namespace VantLib
{

/** Where one channel is drawn: its lane's edges, its centre line and its linear full scale. */
struct AudioThumbnailVant::Lane
{
    int top, bottom, centre, scale;
};

AudioThumbnailVant::AudioThumbnailVant (const juce::AudioBuffer<float>& buffer, int samplesPerPointToUse)
    : samplesPerPoint (std::max (1, samplesPerPointToUse))
{
    const int numSamples = buffer.getNumSamples();
    // 1000 samples at 300 per point give 3 full pairs and a fourth for the last 100 samples.
    const int fullPairs = numSamples / samplesPerPoint;
    const int remainder = numSamples % samplesPerPoint;
    const auto numPairs = (size_t) (fullPairs + (remainder > 0 ? 1 : 0));

    channels.reserve ((size_t) buffer.getNumChannels());

    for (int c = 0; c < buffer.getNumChannels(); ++c)
    {
        std::vector<MinMax> pairs (numPairs);

        if (! buffer.hasBeenCleared())
        {
            const float* samples = buffer.getReadPointer (c);

            for (size_t k = 0; k < numPairs; ++k)
            {
                const int start = (int) k * samplesPerPoint;
                const int length = std::min (samplesPerPoint, numSamples - start);
                const auto range = juce::FloatVectorOperations::findMinAndMax (samples + start, length);
                pairs[k] = {range.getStart(), range.getEnd()};
                // Both ends count, since the larger swing may be negative: a range from -0.9 to
                // 0.2 makes the peak 0.9.
                peak = std::max ({peak, std::abs (range.getStart()), std::abs (range.getEnd())});
            }
        }

        channels.push_back (std::move (pairs));
    }
}

//==============================================================================
void AudioThumbnailVant::drawChannels (juce::Graphics& g, int width, int height, bool logarithmic,
                                       int channel, float logResolution, float zoomStart, float zoomEnd) const
{
    const int numChannels = getNumChannels();

    // Looking at the first channel is enough, as all channels have the same number of pairs.
    if (numChannels < 1 || channels.front().empty() || width <= 0)
        return;

    const bool allChannels = channel < 0;
    const int first = allChannels ? 0 : std::min (channel, numChannels - 1);
    const int last = allChannels ? numChannels - 1 : first;

    const auto clip = g.getClipBounds();
    const int fromColumn = std::max (clip.getX() - 1, 0);
    const int toColumn = std::min (clip.getRight() + 1, width);

    for (int k = first; k <= last; ++k)
    {
        // Multiplying before dividing makes neighbouring lanes meet and the last one end at the
        // full height. Two channels in a height of 101 get 0 to 50 and 50 to 101, with centres at
        // 25 and 75.
        const Lane lane = allChannels ? Lane{k * height / numChannels, (k + 1) * height / numChannels,
                                             (int) ((k + 0.5) * height / numChannels), height / numChannels}
                                      : Lane{0, height, height / 2, height};

        juce::RectangleList<float> rectangles;

        for (int i = fromColumn; i < toColumn; ++i)
            addColumn (rectangles, channels[(size_t) k], lane, i, width, height, logarithmic, logResolution,
                       zoomStart, zoomEnd - zoomStart);

        // Kept within the clip: JUCE scales the edges of a shape that reaches beyond it, which made
        // a partial repaint differ from a full one in the last bit.
        rectangles.clipTo (clip.toFloat());
        g.fillRectList (rectangles);
    }
}

void AudioThumbnailVant::addColumn (juce::RectangleList<float>& rectangles, const std::vector<MinMax>& pairs,
                                    const Lane& lane, int column, int width, int height, bool logarithmic,
                                    float logResolution, float zoomStart, float zoomWidth) const
{
    const int n = (int) pairs.size();

    if (n == 0)
        return;

    // Maps a column edge to a pair. With 1000 pairs, a width of 200 and the zoom from 0.5 to 0.75,
    // column 0 gives pair 500 and column 100 gives 625. Unzoomed, the right edge gives 1000, which
    // is limited to 999.
    const auto pairAt = [&] (int i)
    { return juce::jlimit (0, n - 1, (int) (((double) i / width * zoomWidth + zoomStart) * n)); };

    // Neighbouring columns share their boundary pair.
    const int p0 = pairAt (column), p1 = pairAt (column + 1);
    float mn = pairs[(size_t) p0].min, mx = pairs[(size_t) p0].max;

    for (int j = p0; j <= p1; ++j)
    {
        const auto& pair = pairs[(size_t) j];

        // One pair that is not finite leaves the whole column blank, so no such value reaches the
        // rectangle.
        if (! std::isfinite (pair.min) || ! std::isfinite (pair.max))
            return;

        if (j > p0)
        {
            mn = std::min ({mn, pair.min, pair.max});
            mx = std::max ({mx, pair.min, pair.max});
        }
    }

    float y = 0.0f, h = 0.0f;

    if (logarithmic)
    {
        // In a lane 120 high with a resolution of 60, a value of 0.1 is -20 dB and gives a bar of
        // 80. Silence gives minus infinity, which becomes a bar of 0 and draws nothing.
        const float level = 20.0f * std::log10 (std::max (std::abs (mn), std::abs (mx)));
        const float bar =
            std::max (0.0f, (level + logResolution) / logResolution * (float) (lane.bottom - lane.top));
        y = (float) lane.bottom - bar;
        h = bar;

        // Levels above 0 dB fill the lane and go no further.
        if (y < (float) lane.top)
        {
            y = (float) lane.top;
            h = (float) (lane.bottom - lane.top);
        }
    }
    else
    {
        // y grows downwards, so the maximum sets the top edge. With the centre at 50 and a scale
        // of 100, the range -0.5 to 0.8 starts at 10 and is 65 high.
        y = (float) lane.centre - mx * (float) lane.scale / 2.0f;
        h = (mx - mn) * (float) lane.scale / 2.0f;

        // The part beyond the picture's edge is cut off, not shifted: a bar at -10 with a height
        // of 30 becomes 20 high at 0.
        if (y < 0.0f)
        {
            h = std::max (h + y, 0.0f);
            y = 0.0f;
        }

        if (y + h > (float) height)
        {
            y = std::min ((float) height, y);
            h = (float) height - y;
        }

        // A flat stretch still shows as a line.
        if (h < 1.0f)
        {
            // Widens the bar around its own middle: 0.2 high at 50 becomes 1 high at 49.6.
            y = y + h / 2.0f - 0.5f;
            h = 1.0f;
        }
    }

    // The columns never overlap, so the list need not merge them.
    if (h > 0.0f)
        rectangles.addWithoutMerging ({(float) column, y, 1.0f, h});
}

} // namespace VantLib
