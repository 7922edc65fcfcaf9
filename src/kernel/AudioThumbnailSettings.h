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

    /** The channel shown alone, or -1 (also when missing) for all channels. */
    int getShowSingleChannel() const { return getInt ("ShowSingleChannel", -1); }

    /** The decibel range of the logarithmic view: 60 when missing, and when the stored value is
        not a number above 0 (which stays stored), so that nothing divides by it unguarded. */
    float getLogResolution() const
    {
        const auto resolution = getFloat ("LogResolution", defaultLogResolution);
        return std::isfinite (resolution) && resolution > 0.0f ? resolution : defaultLogResolution;
    }

    static constexpr float defaultLogResolution = 60.0f;
};

} // namespace VantLib
