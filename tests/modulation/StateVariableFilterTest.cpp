/*
 * Measures the filter's complex gain by feeding it sines and compares it with the analog section's
 * transfer function, on a frequency axis warped as the bilinear transform warps it. The settings
 * live in a reference-counted object that several filters can hold, while the ringing state
 * belongs to the single filter, so a second measurement on one filter comes after a reset. The
 * last test uses single samples instead of sines to tell shared settings from private state.
 */
#include "modulation/vant_StateVariableFilter.h"

#include <gtest/gtest.h>

#include <complex>

using Filter = juce::dsp::vant_StateVariableFilter<double>;
using Complex = std::complex<double>;

namespace
{
constexpr double filterSampleRate = 48000.0;
constexpr double pi = juce::MathConstants<double>::pi;

/** The complex gain of the filter at a frequency, measured in the steady state of a sine: a DFT
    of the output over whole periods, divided by the input's. */
Complex measureGain (Filter& filter, double frequency)
{
    // The first 8000 samples let the start-up transient die out and stay out of the sums. The 4800
    // that count last 0.1 s, so a multiple of 10 Hz fits in whole periods (100 Hz gives 10);
    // another frequency would leak into the result.
    constexpr int settle = 8000, length = 4800;
    const double omega = 2.0 * pi * frequency / filterSampleRate;
    Complex in, out;

    for (int k = 0; k < settle + length; ++k)
    {
        const double x = std::sin (omega * k);
        const double y = filter.processSample (x);

        if (k >= settle)
        {
            const Complex rotation = std::polar (1.0, -omega * k);
            in += x * rotation;
            out += y * rotation;
        }
    }

    return out / in;
}

/** The analog section at the bilinear transform's frequency, with the cut-off pre-warped. */
Complex expectedGain (int type, double frequency, double cutOff, double r2, double k)
{
    // At the cut-off both tangents are equal, so s is i and d is r2 times i, which gives the low
    // pass a magnitude of 1 / r2 there.
    const Complex s (0.0, std::tan (pi * frequency / filterSampleRate) /
                              std::tan (pi * cutOff / filterSampleRate));
    const Complex d = s * s + r2 * s + 1.0;
    const Complex lowPass = 1.0 / d, bandPass = s / d, highPass = s * s / d;

    switch (type)
    {
        case Filter::lowPass:
            return lowPass;
        case Filter::bandPass:
            return bandPass;
        case Filter::highPass:
            return highPass;
        case Filter::lowPassMinusHighPass:
            return lowPass - highPass;
        case Filter::notch:
            return lowPass + highPass;
        case Filter::allPass:
            return lowPass + highPass - r2 * bandPass;
        case Filter::lowShelf:
            return 1.0 + k * lowPass;
        case Filter::highShelf:
            return 1.0 + k * highPass;
        case Filter::normalisedBandPass:
            return r2 * bandPass;
        case Filter::bell:
            return 1.0 + k * r2 * bandPass;
        default:
            return 0.0;
    }
}
} // namespace

TEST (StateVariableFilter, everyOutputTypeFollowsTheAnalogSectionAtTheWarpedFrequency)
{
    const double cutOff = 1000.0, r2 = 1.0 / 0.7, gainK = 1.5;

    // The loop runs one step past bell to reach a type without a case, for which expectedGain
    // gives 0: the filter must then be silent.
    for (int type = Filter::lowPass; type <= Filter::bell + 1; ++type)
        for (double frequency : {100.0, 1000.0, 5000.0, 15000.0})
        {
            Filter::Parameters::Ptr parameters (new Filter::Parameters());
            parameters->setCutOffFrequency (filterSampleRate, cutOff, r2);
            parameters->type = type;
            parameters->K = gainK;
            Filter filter (parameters);

            const Complex measured = measureGain (filter, frequency);
            const Complex expected = expectedGain (type, frequency, cutOff, r2, gainK);
            EXPECT_NEAR (std::abs (measured - expected), 0.0, 1e-6) << "type " << type << " at " << frequency;
        }
}

TEST (StateVariableFilter, theRandomModulationsHighCutIsAHeavilyDampedLowPass)
{
    // Q = 0.3: -10.5 dB at the cut-off instead of the -3 dB of a Butterworth section.
    Filter::Parameters::Ptr parameters (new Filter::Parameters());
    parameters->setCutOffFrequency (filterSampleRate, 2000.0, 3.3333333);
    Filter filter (parameters);

    // At the cut-off the low, band and high pass share the magnitude 1 / r2 = 0.3; the reading
    // near 1 at 20 Hz is what shows the default type to be the low pass.
    EXPECT_NEAR (std::abs (measureGain (filter, 2000.0)), 0.3, 1e-6);
    filter.reset();
    EXPECT_NEAR (std::abs (measureGain (filter, 20.0)), 1.0, 1e-3);
}

TEST (StateVariableFilter, filtersSharingTheirSettingsFollowEveryChangeAndKeepTheirOwnState)
{
    Filter::Parameters::Ptr parameters (new Filter::Parameters());
    parameters->setCutOffFrequency (filterSampleRate, 1000.0, 1.0);
    Filter first (parameters), second (parameters);

    first.processSample (1.0);
    parameters->setCutOffFrequency (filterSampleRate, 4000.0, 1.0);

    // The untouched filter's impulse response is the new design's; the first still rings.
    Filter reference (new Filter::Parameters (*parameters));
    EXPECT_DOUBLE_EQ (second.processSample (1.0), reference.processSample (1.0));
    // The input is zero, so a non-zero output can come from stored state alone.
    EXPECT_NE (first.processSample (0.0), 0.0);

    first.reset();
    EXPECT_EQ (first.processSample (0.0), 0.0);
}
