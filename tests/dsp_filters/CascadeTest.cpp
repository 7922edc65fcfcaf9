/*
 * Tests the step from poles and zeros to biquad stages and the filtering done with them. A layout
 * collects poles, zeros and a reference frequency with its gain; setLayout turns it into stages
 * scaled to that gain, or returns false and keeps the old ones; process then runs samples through
 * the stages using states owned by the caller. The tests compare stages, responses and impulse
 * responses with values worked out from the roots. Layout frequencies are in radians per sample,
 * while response takes cycles per sample.
 */
#include "FilterTestSupport.h"

#include "dsp_filters/Cascade.h"

#include <gtest/gtest.h>

#include <array>
#include <limits>

using namespace Dsp;
using dsp_test::pi;

namespace
{
// Owns the filter history for one channel, one state for each stage, so it serves cascades of up
// to eight stages. The history is not cleared between calls, so a second impulse response from the
// same object would include the tail of the first. The length must be at least 1.
struct OneChannel
{
    std::array<DirectFormII, 8> states{};

    std::vector<double> impulseResponse (const Cascade& cascade, int length)
    {
        std::vector<double> signal (static_cast<size_t> (length), 0.0);
        signal[0] = 1.0;
        cascade.process (length, signal.data(), states.data());
        return signal;
    }
};
} // namespace

TEST (Cascade, onePoleFormDecidesWhereTheRealZeroGoes)
{
    PoleZeroLayoutStorage<2> layout;
    layout.addSingle (-0.5, 1.0);
    // The reference lies at pi because the zero at z = 1 blocks DC, where no gain could be set.
    layout.setNormal (pi, 1.0);

    CascadeStorage<1> inPlace, reciprocal;
    ASSERT_TRUE (inPlace.setLayout (layout, OnePoleForm::zeroInPlace));
    ASSERT_TRUE (reciprocal.setLayout (layout, OnePoleForm::zeroReciprocal));

    // Unnormalised: (1 - z^-1) / (1 + 0.5 z^-1) and (-1 + z^-1) / (1 + 0.5 z^-1), both of
    // magnitude 4 at pi.
    EXPECT_DOUBLE_EQ (inPlace[0].b0, 0.25);
    EXPECT_DOUBLE_EQ (inPlace[0].b1, -0.25);
    EXPECT_DOUBLE_EQ (reciprocal[0].b0, -0.25);
    EXPECT_DOUBLE_EQ (reciprocal[0].b1, 0.25);
    // The denominator is 1 - p z^-1, so the pole at -0.5 gives a1 = 0.5. The second-order terms
    // must be exactly 0, which is what marks a first-order stage.
    EXPECT_DOUBLE_EQ (inPlace[0].a1, 0.5);
    EXPECT_EQ (inPlace[0].a2, 0.0);
    EXPECT_EQ (inPlace[0].b2, 0.0);

    for (double f : {0.0, 0.05, 0.2, 0.37, 0.5})
    {
        // A zero at 1 is its own reciprocal, so the two forms have the same magnitude and opposite
        // signs. Scaling works on the magnitude and therefore does not undo that sign.
        EXPECT_NEAR (std::abs (inPlace.response (f)), std::abs (reciprocal.response (f)), 1e-14);
        EXPECT_NEAR (inPlace.response (f).real(), -reciprocal.response (f).real(), 1e-14);
    }

    EXPECT_NEAR (std::abs (inPlace.response (0.5)), 1.0, 1e-15);
}

TEST (Cascade, oddPoleCountEndsInAFirstOrderStage)
{
    PoleZeroLayoutStorage<5> layout;
    // Each call adds a pole and its conjugate, so two calls and one single make five poles, which
    // fill two second-order stages and one first-order stage.
    layout.addConjugatePairs (std::polar (0.9, 0.3), -1.0);
    layout.addConjugatePairs (std::polar (0.8, 0.7), -1.0);
    layout.addSingle (0.6, -1.0);
    layout.setNormal (0.0, 1.0);

    CascadeStorage<3> cascade;
    ASSERT_TRUE (cascade.setLayout (layout, OnePoleForm::zeroReciprocal));

    ASSERT_EQ (cascade.getNumStages(), 3);
    EXPECT_EQ (cascade[2].a2, 0.0);
    EXPECT_EQ (cascade[2].b2, 0.0);
    EXPECT_NE (cascade[1].a2, 0.0);
}

TEST (Cascade, responseIsTheProductOfItsRootsScaledToTheNormalGain)
{
    // Both members of each conjugate pair are written out here for rootResponse, whereas the
    // layout gets only one and supplies the other itself.
    const std::vector<std::complex<double>> poles = {std::polar (0.9, 0.3), std::polar (0.9, -0.3),
                                                     std::polar (0.5, 2.0), std::polar (0.5, -2.0), 0.25};
    const std::vector<std::complex<double>> zeros = {std::polar (1.0, 1.2), std::polar (1.0, -1.2), -1.0,
                                                     -1.0, -1.0};
    PoleZeroLayoutStorage<5> layout;
    layout.addConjugatePairs (poles[0], zeros[0]);
    layout.addConjugatePairs (poles[2], zeros[2]);
    layout.addSingle (poles[4], zeros[4]);
    // An arbitrary point and gain, neither at an end of the spectrum nor 1, show that scaling is
    // not tied to DC or unity.
    layout.setNormal (0.4, 0.7);

    CascadeStorage<3> cascade;
    ASSERT_TRUE (cascade.setLayout (layout, OnePoleForm::zeroInPlace));

    // A real zero at -1 with a pole p: (1 + z^-1) / (1 - p z^-1) = (z + 1) / (z - p), so the
    // roots describe the cascade exactly.
    const double gain = 0.7 / std::abs (dsp_test::rootResponse (poles, zeros, 1.0, 0.4));

    for (double f : {0.0, 0.01, 0.1, 0.19, 0.3, 0.45, 0.5})
    {
        const auto expected = dsp_test::rootResponse (poles, zeros, gain, 2.0 * pi * f);
        // The bound is absolute below magnitude 1 and relative above. Near 0.19 the frequency
        // almost meets the zero at angle 1.2, since 1.2 / (2 pi) is about 0.191, and a purely
        // relative bound would become too tight there.
        EXPECT_NEAR (std::abs (cascade.response (f) - expected), 0.0,
                     1e-12 * std::max (1.0, std::abs (expected)))
            << f;
    }
}

TEST (Cascade, impulseResponseSumsToTheNormalGainAtDc)
{
    PoleZeroLayoutStorage<4> layout;
    layout.addConjugatePairs (std::polar (0.7, 0.4), -1.0);
    layout.addConjugatePairs (std::polar (0.5, 1.1), -1.0);
    layout.setNormal (0.0, 0.7);

    CascadeStorage<2> cascade;
    ASSERT_TRUE (cascade.setLayout (layout, OnePoleForm::zeroReciprocal));

    OneChannel channel;
    double sum = 0.0;

    // The sum of an impulse response is the transfer function at z = 1, the DC gain. With the
    // largest pole radius at 0.7, what remains after 2000 samples is far below the tolerance.
    for (double x : channel.impulseResponse (cascade, 2000))
        sum += x;

    EXPECT_NEAR (sum, 0.7, 1e-12);
}

TEST (Cascade, aLayoutThatGivesNoFiniteCascadeKeepsThePreviousStages)
{
    PoleZeroLayoutStorage<2> good;
    good.addConjugatePairs (std::polar (0.5, 1.0), -1.0);
    good.setNormal (0.0, 1.0);

    CascadeStorage<1> cascade;
    ASSERT_TRUE (cascade.setLayout (good, OnePoleForm::zeroReciprocal));
    // A copy, not a reference: a reference would follow any change to the stage and hide it from
    // the comparisons below.
    const BiquadStage before = cascade[0];

    // Poles on z = 1 make the gain at DC infinite; a NaN pole makes everything NaN.
    PoleZeroLayoutStorage<2> atDc;
    atDc.addConjugatePairs (1.0, -1.0);
    atDc.setNormal (0.0, 1.0);

    PoleZeroLayoutStorage<2> notANumber;
    notANumber.addConjugatePairs ({std::numeric_limits<double>::quiet_NaN(), 0.1}, -1.0);
    notANumber.setNormal (0.0, 1.0);

    // The two bad layouts go to the same cascade in turn, so the second also shows that the first
    // refusal left it usable.
    for (const PoleZeroLayout* bad : std::initializer_list<const PoleZeroLayout*>{&atDc, &notANumber})
    {
        EXPECT_FALSE (cascade.setLayout (*bad, OnePoleForm::zeroReciprocal));
        ASSERT_EQ (cascade.getNumStages(), 1);
        EXPECT_EQ (cascade[0].a1, before.a1);
        EXPECT_EQ (cascade[0].a2, before.a2);
        EXPECT_EQ (cascade[0].b0, before.b0);
        EXPECT_EQ (cascade[0].b1, before.b1);
    }
}

TEST (Cascade, layoutsAndCascadesNeverGrowPastTheirStorage)
{
    PoleZeroLayoutStorage<3> layout;
    layout.addConjugatePairs (std::polar (0.5, 1.0), -1.0);
    // Two poles are stored and there is room for one more, so this pair is dropped whole. The
    // single 0.2 then takes the last place and 0.3 is dropped; finding 0.2 at index 1 shows that
    // no half of the pair was kept.
    layout.addConjugatePairs (std::polar (0.5, 2.0), -1.0);
    layout.addSingle (0.2, -1.0);
    layout.addSingle (0.3, -1.0);
    EXPECT_EQ (layout.getNumPoles(), 3);
    EXPECT_EQ (layout.getNumPairs(), 2);
    EXPECT_EQ (layout[1].poles.first, std::complex<double> (0.2));

    PoleZeroLayoutStorage<8> big;
    for (int i = 0; i < 4; ++i)
        big.addConjugatePairs (std::polar (0.5, 0.3 * (i + 1)), -1.0);
    big.setNormal (0.0, 1.0);

    CascadeStorage<2> small;
    // Eight poles would need four stages. The cascade takes the two it has room for and still
    // reports success.
    ASSERT_TRUE (small.setLayout (big, OnePoleForm::zeroReciprocal));
    EXPECT_EQ (small.getNumStages(), 2);
}

TEST (Cascade, biquadPoleStateGivesBackTheRootsOfAStage)
{
    BiquadStage stage;
    // (z - 0.5e^{±j}) poles and zeros at ±j, with a0 = 2 to show the division.
    const auto pole = std::polar (0.5, 1.0);
    // The arguments are a0, a1, a2, b0, b1, b2. The denominator is 2 (z^2 - 2 Re(p) z + |p|^2) and
    // the numerator 6 (z^2 + 1). The stage stores b0 divided by a0, 6 / 2 = 3, and getB0
    // multiplies it back to 6.
    stage.setCoefficients (2.0, -2.0 * 2.0 * pole.real(), 2.0 * std::norm (pole), 2.0 * 3.0, 0.0, 2.0 * 3.0);

    EXPECT_DOUBLE_EQ (stage.getA0(), 2.0);
    EXPECT_DOUBLE_EQ (stage.a0, 2.0);
    EXPECT_DOUBLE_EQ (stage.b0, 3.0);
    EXPECT_DOUBLE_EQ (stage.getB0(), 6.0);

    const auto pair = biquadPoleState (stage);
    // The order within a pair is fixed: the root with the negative imaginary part comes first.
    EXPECT_NEAR (std::abs (pair.poles.first - std::conj (pole)), 0.0, 1e-15);
    EXPECT_NEAR (std::abs (pair.poles.second - pole), 0.0, 1e-15);
    EXPECT_NEAR (std::abs (pair.zeros.first - std::complex<double> (0.0, -1.0)), 0.0, 1e-15);
    EXPECT_NEAR (std::abs (pair.zeros.second - std::complex<double> (0.0, 1.0)), 0.0, 1e-15);

    BiquadStage firstOrder;
    // With a2 and b2 at 0 the stage counts as single, and its pole is -a1 = 0.3.
    firstOrder.setCoefficients (1.0, -0.3, 0.0, 2.0, 1.0, 0.0);
    const auto single = biquadPoleState (firstOrder);
    EXPECT_TRUE (single.isSingle());
    EXPECT_DOUBLE_EQ (single.poles.first.real(), 0.3);
    EXPECT_DOUBLE_EQ (single.zeros.first.real(), -2.0);
}

TEST (Cascade, floatSamplesAreFilteredInDoubleAndRoundedOnce)
{
    PoleZeroLayoutStorage<4> layout;
    layout.addConjugatePairs (std::polar (0.95, 0.2), -1.0);
    layout.addConjugatePairs (std::polar (0.9, 0.5), -1.0);
    layout.setNormal (0.0, 1.0);

    CascadeStorage<2> cascade;
    ASSERT_TRUE (cascade.setLayout (layout, OnePoleForm::zeroReciprocal));

    const auto input = dsp_test::noise (256);
    std::vector<float> floats (input.begin(), input.end());
    // Copied from the floats and not from the noise, so both runs start from the same values. Any
    // difference must then come from the filtering: rounding to float between stages would show
    // here, while one rounding at the end does not.
    std::vector<double> doubles (floats.begin(), floats.end());

    std::array<DirectFormII, 2> floatStates{}, doubleStates{};
    cascade.process (static_cast<int> (floats.size()), floats.data(), floatStates.data());
    cascade.process (static_cast<int> (doubles.size()), doubles.data(), doubleStates.data());

    for (size_t i = 0; i < floats.size(); ++i)
        EXPECT_EQ (floats[i], static_cast<float> (doubles[i])) << i;
}
