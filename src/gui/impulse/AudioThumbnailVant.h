#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace VantLib
{

/** A compact picture of an impulse: per channel, (min, max) pairs that each summarise an equal run
    of samples (the last pair may cover fewer), in time order, and the largest absolute value of
    them all. Made by the display's render thread and never changed once published, so views
    share it without a lock.
*/
class AudioThumbnailVant
{
public:
    struct MinMax
    {
        float min = 0.0f;
        float max = 0.0f;
    };

    /** The pairs of every channel of the buffer at samplesPerPoint samples each (at least 1). A
        buffer marked as cleared gives (0, 0) pairs without being read. */
    AudioThumbnailVant (const juce::AudioBuffer<float>& buffer, int samplesPerPoint);

    /** Fills one rectangle per pixel column and channel with the graphics context's colour, over
        width x height: all channels in lanes (channel < 0) or one over the whole height (a
        channel beyond the last shows the last one); linear around each lane's centre, or as
        decibel bars from the lane bottom, logResolution dB below 0 dB at the bottom. Only the
        columns of the clip (and one either side) are worked out; zoomStart and zoomEnd are the
        visible part as fractions of the whole. */
    void drawChannels (juce::Graphics& g, int width, int height, bool logarithmic, int channel,
                       float logResolution, float zoomStart, float zoomEnd) const;

    int getNumChannels() const noexcept { return (int) channels.size(); }
    const std::vector<MinMax>& getChannel (int index) const { return channels[(size_t) index]; }
    int getSamplesPerPoint() const noexcept { return samplesPerPoint; }
    float getPeak() const noexcept { return peak; }

private:
    struct Lane;
    void addColumn (juce::RectangleList<float>& rectangles, const std::vector<MinMax>& pairs,
                    const Lane& lane, int column, int width, int height, bool logarithmic,
                    float logResolution, float zoomStart, float zoomWidth) const;

    std::vector<std::vector<MinMax>> channels;
    int samplesPerPoint = 1;
    float peak = 0.0f;
};

} // namespace VantLib
