#pragma once

#include <cstdint>

namespace tovi::test
{
/** The test plug-ins answer the VST 2 vendor-specific call (effVendorSpecific) with this index by
    copying what they read of the host's time on their last block to its pointer, and 1:
    RawLatency.so the host's record as it found it (Vst2Interface::TimeInfo), LatencyTest.so what
    its play head made of it (PlayHeadReading). Ask between blocks. */
struct TimeReport
{
    static constexpr std::int32_t index = 0x54696d65; // "Time"

    /** What JUCE's play head gave the processor; NaN where it gave nothing. */
    struct PlayHeadReading
    {
        double framesPerSecond, editOriginSeconds;
    };
};
} // namespace tovi::test
