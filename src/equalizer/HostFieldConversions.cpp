/*
 * Turns native band values into control values from 0 to 1 and back. Frequency has a logarithmic
 * scale of its own, the other continuous fields take limits and scale from their ParamInfo
 * constants, and whole-number fields are spread over evenly spaced steps. Every path towards the
 * host ends in clampedControl or in a fixed 0 or 1, so NaN and out-of-range input still gives a
 * valid control value. Both directions of a field must use the same constants, or a stored value
 * would come back changed.
 */
#include "equalizer/HostFieldConversions.h"

#include "dsp_filters/ParamInfo.h"
#include "equalizer/BandFields.h"

#include <cmath>

namespace VantLib::Equalizer::HostFields
{

namespace
{
using Dsp::ParamInfo;
using Dsp::ParamScale;
using Dsp::ParamText;

// With the powerOfTwo scale the limits are base-2 exponents, so -4 to 4 stands for a Q from 1/16
// to 16.
const ParamInfo qInfo{Dsp::idQ, "Q", "Resonance", -4.0, 4.0, 0.0, ParamScale::powerOfTwo, ParamText::decimal};
const ParamInfo gainInfo{Dsp::idGain,        "Gain", "Gain", -48.0, 48.0, 0.0, ParamScale::linear,
                         ParamText::decibels};
const ParamInfo bandwidthInfo{
    Dsp::idBandwidth,  "BW", "Bandwidth (Octaves)", -4.0, 4.0, 0.0, ParamScale::powerOfTwo,
    ParamText::decimal};
const ParamInfo slopeInfo{Dsp::idSlope,           "Slope",           "Slope", -2.0, 2.0, 0.0,
                          ParamScale::powerOfTwo, ParamText::decimal};
const ParamInfo rippleInfo{Dsp::idRippleDb,    "Ripple",           "Ripple dB", 0.001, 12.0, 0.0,
                           ParamScale::linear, ParamText::decibels};
const ParamInfo stopBandInfo{Dsp::idStopDb, "Stop", "Stopband dB",      3.0,
                             60.0,          0.0,    ParamScale::linear, ParamText::decibels};
const ParamInfo transitionWidthInfo{
    Dsp::idTransitionWidth, "W", "Transition Width", -16.0, 4.0, 0.0, ParamScale::linear, ParamText::decimal};

// Shared by both frequency directions, which keeps them inverse to each other. logSpan reads
// logLowest, so it has to be defined after it.
const double logLowest = std::log (lowestBandFrequency);
const double logSpan = std::log (highestBandFrequency) - logLowest;

/** Finite and clamped to 0 ... 1; NaN reads 0. */
float clampedControl (double control) noexcept
{
    // The comparison is false for NaN, which therefore ends as 0. Clamping follows the narrowing,
    // so float rounding cannot push the result past 1.
    const auto narrowed = (float) control;
    return narrowed > 0.0f ? juce::jmin (1.0f, narrowed) : 0.0f;
}

/** Of a base-2 logarithmic range: 0 for a value without a logarithm. */
float pow2Control (const ParamInfo& info, double value) noexcept
{
    return value > 0.0 ? clampedControl (info.pow2ToControlValue (value)) : 0.0f;
}

float frequencyControl (double hertz) noexcept
{
    // Negated so that NaN also leaves here, before the logarithm.
    if (! (hertz > lowestBandFrequency))
        return 0.0f;

    // Gives exactly 1 at the top and also catches infinity.
    if (hertz >= highestBandFrequency)
        return 1.0f;

    return clampedControl ((std::log (hertz) - logLowest) / logSpan);
}

float orderControl (double order) noexcept
{
    // Fractions are dropped, not rounded: 12.9 counts as order 12 and yields 11 / 49, while 0.7
    // counts as 0 and yields control 0, the same as order 1.
    const double whole = std::trunc (order);

    if (! (whole > 0.0))
        return 0.0f;

    return clampedControl ((whole - 1.0) / (maxOrder - 1));
}
} // namespace

int typeFromControl (float x) noexcept
{
    // Adding 0.5 before the cast rounds to the nearest step: 0.365 * 200 + 0.5 is about 73.5,
    // giving type 73. Nothing is clamped here, so x must already lie in 0 to 1.
    return (int) ((float) (numTypeSteps - 1) * x + 0.5f);
}

double frequencyFromControl (float x) noexcept
{
    // The limit also absorbs rounding in exp and log, which could land just outside the range at
    // either end.
    return juce::jlimit (lowestBandFrequency, highestBandFrequency,
                         std::exp (logLowest + (double) x * logSpan));
}

double qFromControl (float x) noexcept
{
    return qInfo.pow2ToNativeValue (x);
}

double gainFromControl (float x) noexcept
{
    return gainInfo.realToNativeValue (x);
}

double bandwidthFromControl (float x) noexcept
{
    return bandwidthInfo.pow2ToNativeValue (x);
}

double slopeFromControl (float x) noexcept
{
    return slopeInfo.pow2ToNativeValue (x);
}

int orderFromControl (float x) noexcept
{
    // Orders start at 1, so n counts from 0 to 49: x = 0.5 gives 24.5 + 0.5 = 25, hence order 26.
    const int n = (int) ((float) (maxOrder - 1) * x + 0.5f);

    if (n < 0)
        return 1;

    return n < maxOrder ? n + 1 : maxOrder;
}

double rippleFromControl (float x) noexcept
{
    return rippleInfo.realToNativeValue (x);
}

double stopBandFromControl (float x) noexcept
{
    return stopBandInfo.realToNativeValue (x);
}

double transitionWidthFromControl (float x) noexcept
{
    return transitionWidthInfo.realToNativeValue (x);
}

int msModeFromControl (float x) noexcept
{
    return juce::jlimit (0, maxMsMode, (int) ((float) maxMsMode * x + 0.5f));
}

bool isBypassed (float x) noexcept
{
    // Exactly 0.5 counts as bypassed, and so does NaN, because the comparison is negated.
    return ! (x < 0.5f);
}

float controlFromType (int type) noexcept
{
    // The cast prevents an integer division, which would give 0 for every type from 0 to 199.
    return clampedControl ((double) type / (numTypeSteps - 1));
}

float controlFromMsMode (int mode) noexcept
{
    // The divisor 16384 is a power of two, so modes 0 to 16384 are exact in float and
    // msModeFromControl returns them unchanged.
    return clampedControl ((double) mode / maxMsMode);
}

float controlFromNative (int field, double value) noexcept
{
    switch (field)
    {
        case frequencyField:
            return frequencyControl (value);
        case qField:
            return pow2Control (qInfo, value);
        case gainField:
            return clampedControl (gainInfo.realToControlValue (value));
        case bandwidthField:
            return pow2Control (bandwidthInfo, value);
        case slopeField:
            return pow2Control (slopeInfo, value);
        case orderField:
            return orderControl (value);
        case rippleDbField:
            return clampedControl (rippleInfo.realToControlValue (value));
        case stopBandDbField:
            return clampedControl (stopBandInfo.realToControlValue (value));
        case transitionWidthField:
            return clampedControl (transitionWidthInfo.realToControlValue (value));
        // Type and bypass land here too; controlFromBand converts those itself.
        default:
            return 0.0f;
    }
}

float controlFromBand (int field, const Core::Filter::FilterParameter& p) noexcept
{
    switch (field)
    {
        case filterTypeField:
            return controlFromType (p.type);
        case frequencyField:
            return controlFromNative (field, p.frequency);
        case qField:
            return controlFromNative (field, p.q);
        case gainField:
            return controlFromNative (field, p.gain);
        case bandwidthField:
            return controlFromNative (field, p.bandwidth);
        case slopeField:
            return controlFromNative (field, p.slope);
        case orderField:
            return controlFromNative (field, p.order);
        case rippleDbField:
            return controlFromNative (field, p.rippleDb);
        case stopBandDbField:
            return controlFromNative (field, p.stopBandDb);
        case transitionWidthField:
            return controlFromNative (field, p.transitionWidth);
        case bypassField:
            return p.bypass ? 1.0f : 0.0f;
        default:
            return 0.0f;
    }
}

} // namespace VantLib::Equalizer::HostFields
