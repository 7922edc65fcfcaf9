#pragma once

#include "core/Settings.h"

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
};

} // namespace VantLib
