#pragma once

#include "impulse_edits/BuildCancellation.h"

#include "impulse/AudioSampleBufferVant.h"

#include <optional>

namespace VantLib
{

/** The auto-gain factor of an impulse: what brings impulses of very different loudness to a
    common level. */
class AutoGain
{
public:
    /** The editor's choices; any other value measures as weighted. */
    enum Method
    {
        weighted = 1,
        normalized = 2,
        rmsWhiteNoise = 3
    };

    /** The factor for the impulse by method; none when the cancellation stopped the measure. */
    static std::optional<float> compute (const AudioSampleBufferVant& impulse, int method,
                                         const BuildCancellation& cancellation);

    /** 1 over the mean level of white noise in [-1, 1) through each impulse channel, measured on
        the last of enough one-second noise blocks for the whole impulse to ring; 1 for an impulse
        without channels or samples. None when cancelled. */
    static std::optional<float> measureWhiteNoise (const AudioSampleBufferVant& impulse,
                                                   const BuildCancellation& cancellation);

    /** The white-noise level, lowered by 12 dB so that typical rooms stay below full scale. */
    static constexpr float whiteNoiseScale = 0.25118864f;
};

} // namespace VantLib
