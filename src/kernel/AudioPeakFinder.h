#pragma once

#include <vector>

namespace VantLib
{

/** The early-reflection peaks of an impulse. */
class AudioPeakFinder
{
public:
    struct MagnitudePeak
    {
        /** Absolute sample value of the peak. */
        float magnitude = 0.0f;

        /** The gain the last build gave this peak. */
        float gain = 1.0f;

        /** Seconds from the start of the recording. */
        double time = 0.0;
    };

    /** One list per impulse channel, strongest peak first. */
    using MagnitudePeakArray = std::vector<std::vector<MagnitudePeak>>;
};

} // namespace VantLib
