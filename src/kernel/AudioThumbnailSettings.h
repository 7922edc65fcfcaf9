#pragma once

#include "core/Settings.h"

#include <cmath>

namespace VantLib
{

/** How the impulse display draws the impulse. */
class AudioThumbnailSettings : public Settings
{
public:
    AudioThumbnailSettings()
        : Settings ("AudioThumbnailSettings")
    {
    }

    void setLogarithmic (bool logarithmic) { setBoolProperty ("Logarithmic", logarithmic); }

    /** The channel that the display shows alone. */
    void setShowSingleChannel (int channel) { setIntProperty ("ShowSingleChannel", channel); }

    void setLogResolution (float resolution) { setFloat ("LogResolution", resolution); }

    /** Decibel bars (true) or a linear amplitude (false, also when missing). */
    bool getLogarithmic() const { return getBoolProperty ("Logarithmic", false); }

    /** The channel shown alone, or -1 (also when missing, and for any number below it) for all
        channels; at most the last channel the options menu offers. */
    int getShowSingleChannel() const
    {
        return juce::jlimit (-1, lastSingleChannel, getInt ("ShowSingleChannel", -1));
    }

    /** The decibel range of the logarithmic view: 60 when missing, and when the stored value is
        not a number above 0 (which stays stored), so that nothing divides by it unguarded; within
        the range the options menu can set. */
    float getLogResolution() const
    {
        const auto resolution = getDoubleProperty ("LogResolution", (double) defaultLogResolution);

        if (! (std::isfinite (resolution) && resolution > 0.0))
            return defaultLogResolution;

        return (float) juce::jlimit ((double) minLogResolution, (double) maxLogResolution, resolution);
    }

    static constexpr float defaultLogResolution = 60.0f;
    static constexpr float minLogResolution = 1.0f, maxLogResolution = 999.0f;
    static constexpr int lastSingleChannel = 98;
};

} // namespace VantLib
