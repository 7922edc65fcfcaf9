/*
 * Checks the one-pole and two-pole designs whose poles, zeros and gain are given directly as
 * parameters. The tests hand a full parameter set to a one-channel FilterDesign through setParams
 * and read the result back as stage coefficients, pole-zero pairs, filtered samples or the complex
 * response. Expected values are worked out separately from the same parameters, with the gain
 * turned from decibels into a factor by 10^(dB/20). setParams has to run before a result is read,
 * because it designs the filter; only the parameter descriptions are read without it.
 */
#include "FilterTestSupport.h"

#include "dsp_filters/CustomDesigns.h"
#include "dsp_filters/FilterDesign.h"

#include <gtest/gtest.h>

#include <limits>

using namespace Dsp;
using namespace Dsp::Custom::Design;
using dsp_test::pi;

namespace
{
// Both designs fit into a single biquad, so stage 0 is the whole filter. The result is a
// reference, so the filter has to outlive it.
template <class Design>
const BiquadStage& stageOf (const FilterDesign<Design, 1>& filter)
{
    return filter.getDesign().getCascade()[0];
}
} // namespace

TEST (CustomDesigns, onePoleDefaultsPutAQuarterGainZeroBeforeAQuarterPole)
{
    FilterDesign<OnePole, 1> design;
    design.setParams (design.getDefaultParams());
    // The default gain of -6 dB as a factor: 10^(-6/20) = 10^-0.3, about 0.501.
    const double g = std::pow (10.0, -0.3);

    const auto& stage = stageOf (design);
    // The zero value z weighs the current sample and the previous one has weight 1 before the
    // gain, so b0 = -z g and b1 = g; z = -0.25 gives 0.25 g. The feedback factor p is stored
    // negated, so a pole at 0.25 gives a1 = -0.25.
    EXPECT_DOUBLE_EQ (stage.getB0(), 0.25 * g);
    EXPECT_DOUBLE_EQ (stage.getB1(), g);
    EXPECT_EQ (stage.getB2(), 0.0);
    EXPECT_EQ (stage.getA0(), 1.0);
    EXPECT_DOUBLE_EQ (stage.getA1(), -0.25);
    EXPECT_EQ (stage.getA2(), 0.0);

    const auto pairs = design.getPoleZeros();
    ASSERT_EQ (pairs.size(), 1u);
    EXPECT_TRUE (pairs[0].isSingle());
    EXPECT_DOUBLE_EQ (pairs[0].poles.first.real(), 0.25);
    EXPECT_DOUBLE_EQ (pairs[0].zeros.first.real(), -0.25);
}

TEST (CustomDesigns, onePoleFiltersByItsDifferenceEquation)
{
    FilterDesign<OnePole, 1> design;
    const double p = -0.6, z = 0.3, gainDb = 4.0;
    design.setParams (dsp_test::paramsFor (design, {{idPoleReal, p}, {idZeroReal, z}, {idGain, gainDb}}));
    const double g = std::pow (10.0, gainDb / 20.0);

    const auto input = dsp_test::noise (256);
    // process overwrites its channels, so it gets a copy and the input stays intact for the
    // reference equation.
    auto output = input;
    double* channel = output.data();
    design.process (256, 1, &channel);

    // y[n] = g (-z x[n] + x[n-1]) + p y[n-1]
    double previousIn = 0.0, previousOut = 0.0;

    for (size_t i = 0; i < input.size(); ++i)
    {
        const double expected = g * (-z * input[i] + previousIn) + p * previousOut;
        ASSERT_NEAR (output[i], expected, 1e-12) << i;
        previousIn = input[i];
        // The reference feeds back its own result and not the filter's, so an error in the filter
        // cannot leak into later expected values.
        previousOut = expected;
    }
}

TEST (CustomDesigns, twoPoleWithEqualPoleAndZeroIsFlatAtItsGain)
{
    FilterDesign<TwoPole, 1> design;

    // Distance 1 puts the poles on the unit circle at 3.0 / (2 pi), about 0.477 of the sample
    // rate. That is not among the frequencies below, so pole and zero never become 0/0 there.
    for (auto [distance, angle] : {std::pair{0.9, 0.7}, std::pair{0.5, pi / 2.0}, std::pair{1.0, 3.0}})
    {
        design.setParams (dsp_test::paramsFor (design, {{idGain, -9.0},
                                                        {idPoleRho, distance},
                                                        {idPoleTheta, angle},
                                                        {idZeroRho, distance},
                                                        {idZeroTheta, angle}}));

        for (double f : {0.0, 0.05, 0.111, 0.25, 0.49})
            EXPECT_NEAR (std::abs (design.response (f) - std::pow (10.0, -9.0 / 20.0)), 0.0, 1e-12) << f;
    }
}

TEST (CustomDesigns, twoPoleHoldsItsConjugatePairs)
{
    FilterDesign<TwoPole, 1> design;
    const double rp = 0.8, tp = 1.1, rz = 0.95, tz = 2.5, gainDb = 6.0;
    design.setParams (dsp_test::paramsFor (
        design, {{idGain, gainDb}, {idPoleRho, rp}, {idPoleTheta, tp}, {idZeroRho, rz}, {idZeroTheta, tz}}));
    const double g = std::pow (10.0, gainDb / 20.0);

    const std::vector<std::complex<double>> poles = {std::polar (rp, tp), std::polar (rp, -tp)};
    const std::vector<std::complex<double>> zeros = {std::polar (rz, tz), std::polar (rz, -tz)};

    for (double f : {0.01, 0.1, 0.17, 0.3, 0.45})
    {
        const auto expected = dsp_test::rootResponse (poles, zeros, g, 2.0 * pi * f);
        EXPECT_NEAR (std::abs (design.response (f) - expected), 0.0, 1e-12) << f;
    }

    // Angles of 0: real double poles and zeros.
    design.setParams (dsp_test::paramsFor (
        design,
        {{idGain, gainDb}, {idPoleRho, rp}, {idPoleTheta, 0.0}, {idZeroRho, rz}, {idZeroTheta, 0.0}}));
    const auto& stage = stageOf (design);
    // (1 - rp/z)^2 expands to 1 - 2 rp/z + rp^2/z^2, here with -1.6 and 0.64. The numerator has
    // the same form, with each term multiplied by g.
    EXPECT_DOUBLE_EQ (stage.getA1(), -2.0 * rp);
    EXPECT_DOUBLE_EQ (stage.getA2(), rp * rp);
    EXPECT_DOUBLE_EQ (stage.getB0(), g);
    EXPECT_DOUBLE_EQ (stage.getB1(), -2.0 * rz * g);
    EXPECT_DOUBLE_EQ (stage.getB2(), rz * rz * g);
}

TEST (CustomDesigns, theSampleRateChangesNothingWhateverItIs)
{
    auto expectIgnored = [] (Filter&& filter)
    {
        const auto reference = filter.getDefaultParams();

        for (double sampleRate : {0.0, 8000.0, 192000.0, -44100.0, std::numeric_limits<double>::quiet_NaN()})
        {
            auto params = reference;
            // The sample rate is the parameter at position 0.
            params[0] = sampleRate;
            filter.setParams (params);

            ASSERT_EQ (filter.getPoleZeros().size(), 1u) << sampleRate;
            EXPECT_NE (filter.response (0.1), std::complex<double> (1.0)) << sampleRate;

            // Designs the reference set on the same object and then the odd rate again, so both
            // responses come from the same filter and have to match exactly.
            filter.setParams (reference);
            const auto expected = filter.response (0.1);
            filter.setParams (params);
            EXPECT_EQ (filter.response (0.1), expected) << sampleRate;
        }
    };

    // A first set with a sample rate of 0 designs as well.
    expectIgnored (FilterDesign<OnePole, 1>());
    expectIgnored (FilterDesign<TwoPole, 1>());
}

TEST (CustomDesigns, describeTheirParametersAsTheirTableDoes)
{
    FilterDesign<TwoPole, 1> twoPole;
    const auto zeroDistance = twoPole.getParamInfo (4);
    EXPECT_STREQ (zeroDistance.shortName, "Pd");
    EXPECT_STREQ (zeroDistance.displayName, "Zero Distance");
    const auto zeroAngle = twoPole.getParamInfo (5);
    EXPECT_STREQ (zeroAngle.shortName, "Pa");
    EXPECT_DOUBLE_EQ (zeroAngle.maximum, pi);
    EXPECT_DOUBLE_EQ (zeroAngle.defaultValue, pi / 2.0);
    // The two-pole parameters take positions 0 to 5, so 6 is the first one past the end.
    EXPECT_THROW (twoPole.getParamInfo (6), std::logic_error);

    FilterDesign<OnePole, 1> onePole;
    EXPECT_STREQ (onePole.getParamInfo (2).shortName, "A1");
    EXPECT_STREQ (onePole.getParamInfo (3).displayName, "Zero Real");
    EXPECT_EQ (onePole.getParamInfo (1).defaultValue, -6.0);
}
