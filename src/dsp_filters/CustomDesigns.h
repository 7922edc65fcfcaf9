#pragma once

#include "dsp_filters/BiquadDesign.h"

#include <array>

namespace Dsp::Custom::Design
{

/* Poles and zeros placed directly: one stage scaled by the gain, with no normalisation. Neither
   design reads its sample rate, so they accept any. */

/** One real pole p and one real zero z: g (-z + z^-1) / (1 - p z^-1). */
struct OnePole : BiquadDesign<OnePole>
{
    static constexpr int kind = kindOther;
    static constexpr const char* name = "Custom One-Pole";
    static constexpr FrequencyName frequencyName = FrequencyName::cutoff;
    static constexpr std::array<int, 4> parameterIds{idSampleRate, idGain, idPoleReal, idZeroReal};
    static bool calculate (const Params& p, BiquadStage& stage) noexcept;
};

/** A conjugate pole pair and a conjugate zero pair, each given by its distance from the origin and
    its angle in radians per sample. */
struct TwoPole : BiquadDesign<TwoPole>
{
    static constexpr int kind = kindOther;
    static constexpr const char* name = "Custom Two-Pole";
    static constexpr FrequencyName frequencyName = FrequencyName::cutoff;
    static constexpr std::array<int, 6> parameterIds{idSampleRate, idGain,    idPoleRho,
                                                     idPoleTheta,  idZeroRho, idZeroTheta};
    static bool calculate (const Params& p, BiquadStage& stage) noexcept;
};

} // namespace Dsp::Custom::Design
