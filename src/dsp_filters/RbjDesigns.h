/*
 * Describes ten second-order equaliser sections as types without data of their own. Each struct
 * passes itself to BiquadDesign as the template argument, which lets that base use the struct's
 * constants and its static calculate without a virtual call. The constants give the kind, the
 * display name, the sort of frequency and the list of parameters. calculate receives its values in
 * the order of that list and returns false when it refuses them, leaving the stage as it was.
 */
#pragma once

#include "dsp_filters/BiquadDesign.h"

#include <array>

namespace Dsp::RBJ::Design
{

/* The audio-EQ cookbook sections. Each refuses a set whose sample rate or frequency is not
   positive, so that such a set never reaches the coefficients. */

struct LowPass : BiquadDesign<LowPass>
{
    static constexpr int kind = kindLowPass;
    static constexpr const char* name = "RBJ Low Pass";
    static constexpr FrequencyName frequencyName = FrequencyName::cutoff;
    // The order is a contract with calculate: p[0] is the sample rate, p[1] the frequency and p[2]
    // the Q. Reordering the ids without changing the indices there would feed the wrong values
    // into the formulas.
    static constexpr std::array<int, 3> parameterIds{idSampleRate, idFrequency, idQ};
    static bool calculate (const Params& p, BiquadStage& stage) noexcept;
};

// Takes the same parameters as the low pass and has the same denominator; only the numerator
// differs.
struct HighPass : BiquadDesign<HighPass>
{
    static constexpr int kind = kindHighPass;
    static constexpr const char* name = "RBJ High Pass";
    static constexpr FrequencyName frequencyName = FrequencyName::cutoff;
    static constexpr std::array<int, 3> parameterIds{idSampleRate, idFrequency, idQ};
    static bool calculate (const Params& p, BiquadStage& stage) noexcept;
};

/** Constant skirt gain: the gain at the centre is the bandwidth value. */
struct BandPass1 : BiquadDesign<BandPass1>
{
    // Both band passes report this kind, so the kind alone does not tell them apart; the name
    // does.
    static constexpr int kind = kindBandPass;
    static constexpr const char* name = "RBJ Band Pass 1";
    static constexpr FrequencyName frequencyName = FrequencyName::centre;
    static constexpr std::array<int, 3> parameterIds{idSampleRate, idFrequency, idBandwidth};
    static bool calculate (const Params& p, BiquadStage& stage) noexcept;
};

/** Gain 1 at the centre. */
struct BandPass2 : BiquadDesign<BandPass2>
{
    static constexpr int kind = kindBandPass;
    static constexpr const char* name = "RBJ Band Pass 2";
    static constexpr FrequencyName frequencyName = FrequencyName::centre;
    // The same list as BandPass1, so one set of values fits both. With a bandwidth value of 2 the
    // centre gain is 2 there and 1 here.
    static constexpr std::array<int, 3> parameterIds{idSampleRate, idFrequency, idBandwidth};
    static bool calculate (const Params& p, BiquadStage& stage) noexcept;
};

// Gain 1 at 0 Hz and at half the sample rate, with a complete null at the centre.
struct BandStop : BiquadDesign<BandStop>
{
    static constexpr int kind = kindBandStop;
    static constexpr const char* name = "RBJ Band Stop";
    static constexpr FrequencyName frequencyName = FrequencyName::centre;
    static constexpr std::array<int, 3> parameterIds{idSampleRate, idFrequency, idBandwidth};
    static bool calculate (const Params& p, BiquadStage& stage) noexcept;
};

// Raises or lowers the range below the cutoff by the gain in dB and leaves the top of the spectrum
// at gain 1.
struct LowShelf : BiquadDesign<LowShelf>
{
    static constexpr int kind = kindLowShelf;
    static constexpr const char* name = "RBJ Low Shelf";
    static constexpr FrequencyName frequencyName = FrequencyName::cutoff;
    // Four values: p[2] is the gain in dB and p[3] the slope. The slope is used as a divisor, so
    // it must not be 0.
    static constexpr std::array<int, 4> parameterIds{idSampleRate, idFrequency, idGain, idSlope};
    static bool calculate (const Params& p, BiquadStage& stage) noexcept;
};

// The counterpart of LowShelf with the same parameter list: the gain applies above the cutoff, and
// 0 Hz keeps gain 1.
struct HighShelf : BiquadDesign<HighShelf>
{
    static constexpr int kind = kindHighShelf;
    static constexpr const char* name = "RBJ High Shelf";
    static constexpr FrequencyName frequencyName = FrequencyName::cutoff;
    static constexpr std::array<int, 4> parameterIds{idSampleRate, idFrequency, idGain, idSlope};
    static bool calculate (const Params& p, BiquadStage& stage) noexcept;
};

/** The peaking section with an octave bandwidth. */
struct BandShelf : BiquadDesign<BandShelf>
{
    static constexpr int kind = kindBandShelf;
    static constexpr const char* name = "RBJ Band Shelf";
    static constexpr FrequencyName frequencyName = FrequencyName::centre;
    // p[3] is a bandwidth here but a Q in PeakVant, and the two act in opposite directions: a
    // larger bandwidth widens the bell, a larger Q narrows it.
    static constexpr std::array<int, 4> parameterIds{idSampleRate, idFrequency, idGain, idBandwidth};
    static bool calculate (const Params& p, BiquadStage& stage) noexcept;
};

// Leaves the magnitude alone and shifts the phase, with the Q setting how quickly the phase turns
// around the frequency.
struct AllPass : BiquadDesign<AllPass>
{
    static constexpr int kind = kindOther;
    static constexpr const char* name = "RBJ All Pass";
    static constexpr FrequencyName frequencyName = FrequencyName::cutoff;
    static constexpr std::array<int, 3> parameterIds{idSampleRate, idFrequency, idQ};
    static bool calculate (const Params& p, BiquadStage& stage) noexcept;
};

/** The peaking section with a Q. */
struct PeakVant : BiquadDesign<PeakVant>
{
    // Shares its kind with BandShelf, since both end in the same peaking formula and differ only
    // in how they derive alpha.
    static constexpr int kind = kindBandShelf;
    static constexpr const char* name = "RBJ Peak Vant";
    static constexpr FrequencyName frequencyName = FrequencyName::centre;
    static constexpr std::array<int, 4> parameterIds{idSampleRate, idFrequency, idGain, idQ};
    static bool calculate (const Params& p, BiquadStage& stage) noexcept;
};

} // namespace Dsp::RBJ::Design
