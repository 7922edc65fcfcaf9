/*
 * Checks the analog half of a filter design and then its conversion to a digital one, without
 * running audio. The Butterworth tests multiply out poles and zeros and compare the result with
 * the closed formula for the magnitude. A counting maker shows when a cached prototype is designed
 * anew. The last tests give a low pass prototype its reference frequency through setNormal, pass
 * it to the four transforms and check where poles, zeros and that frequency end up.
 */
#include "FilterTestSupport.h"

#include "dsp_filters/ButterworthPrototypes.h"
#include "dsp_filters/DigitalTransforms.h"

#include <gtest/gtest.h>

using namespace Dsp;
using dsp_test::pi;

namespace
{
// A zero at infinity has to be positive real infinity with a zero imaginary part; a NaN imaginary
// part, as complex arithmetic can leave behind, does not count.
bool isInfinite (std::complex<double> c)
{
    return std::isinf (c.real()) && c.real() > 0 && c.imag() == 0.0;
}
} // namespace

TEST (ButterworthPrototype, polesLieEvenlyOnTheLeftHalfOfTheUnitCircle)
{
    PoleZeroLayoutStorage<9> layout;

    Butterworth::designAnalogLowPass (layout, 1);
    ASSERT_EQ (layout.getNumPoles(), 1);
    EXPECT_TRUE (layout[0].isSingle());
    EXPECT_EQ (layout[0].poles.first, std::complex<double> (-1.0));
    EXPECT_TRUE (isInfinite (layout[0].zeros.first));

    Butterworth::designAnalogLowPass (layout, 2);
    ASSERT_EQ (layout.getNumPoles(), 2);
    EXPECT_NEAR (std::abs (layout[0].poles.first - std::polar (1.0, 3.0 * pi / 4.0)), 0.0, 1e-15);
    EXPECT_NEAR (std::abs (layout[0].poles.second - std::polar (1.0, -3.0 * pi / 4.0)), 0.0, 1e-15);

    // Every order: the product over the poles of (j w - p) has |.|^2 = 1 + w^2n.
    for (int order = 1; order <= 9; ++order)
    {
        Butterworth::designAnalogLowPass (layout, order);
        ASSERT_EQ (layout.getNumPoles(), order);

        for (double w : {0.0, 0.5, 1.0, 2.0})
        {
            std::complex<double> product = 1.0;

            for (int i = 0; i < layout.getNumPairs(); ++i)
            {
                product *= std::complex<double> (0.0, w) - layout[i].poles.first;

                // A single entry has one pole to count. Taking its second as well would raise the
                // degree, and order 3 would no longer give 1 + w^6.
                if (! layout[i].isSingle())
                    product *= std::complex<double> (0.0, w) - layout[i].poles.second;

                EXPECT_LT (layout[i].poles.first.real(), 0.0);
            }

            // The tolerance scales with the expected value, which runs from 1 at w = 0 to 1 + 2^18
            // = 262145 for order 9 at w = 2.
            EXPECT_NEAR (std::norm (product), 1.0 + std::pow (w, 2 * order),
                         1e-12 * (1.0 + std::pow (w, 2 * order)));
        }
    }
}

TEST (ButterworthPrototype, lowShelfHasItsGainAtDcAndUnityFarAbove)
{
    PoleZeroLayoutStorage<7> layout;

    for (int order : {1, 2, 5, 7})
    {
        for (double gainDb : {-12.0, 6.0})
        {
            Butterworth::designAnalogLowShelf (layout, order, gainDb);
            ASSERT_EQ (layout.getNumPoles(), order);

            // Uses the roots alone, with no gain factor, so the DC gain must come from the ratio
            // of zero to pole distances: 1.9953 for 6 dB.
            auto magnitudeAt = [&] (double w)
            {
                std::complex<double> h = 1.0;

                for (int i = 0; i < layout.getNumPairs(); ++i)
                {
                    const auto s = std::complex<double> (0.0, w);
                    h *= (s - layout[i].zeros.first) / (s - layout[i].poles.first);

                    if (! layout[i].isSingle())
                        h *= (s - layout[i].zeros.second) / (s - layout[i].poles.second);
                }

                return std::abs (h);
            };

            EXPECT_NEAR (magnitudeAt (0.0), std::pow (10.0, gainDb / 20.0), 1e-12);
            EXPECT_NEAR (magnitudeAt (1.0e7), 1.0, 1e-6);
            EXPECT_NEAR (magnitudeAt (0.7) * magnitudeAt (0.7),
                         dsp_test::butterworthShelfPower (0.7, order, gainDb), 1e-12);
        }
    }
}

namespace
{
// AnalogPrototype takes its maker as a type, so the counter and the failure switch are static and
// the test can steer them from outside.
struct CountingMaker
{
    static constexpr double normalW = 0.0;
    static constexpr double normalGain = 1.0;
    static inline int designs = 0;
    static inline bool fail = false;

    // The pole at -order tells which request a layout belongs to. It is written even when the call
    // then fails, which lets the test see whether a failed design leaks into the published layout.
    static bool design (PoleZeroLayout& layout, const AnalogPrototypeInput& input) noexcept
    {
        ++designs;
        layout.reset();
        layout.addSingle (-static_cast<double> (input.order), infinity());
        return ! fail;
    }
};
} // namespace

TEST (AnalogPrototype, isDesignedAgainOnlyWhenItsInputsChange)
{
    AnalogPrototype<4, CountingMaker> prototype;
    AnalogPrototypeInput input;
    input.order = 3;

    EXPECT_TRUE (prototype.design (input));
    EXPECT_TRUE (prototype.design (input));
    EXPECT_EQ (CountingMaker::designs, 1);

    input.gainDb = 2.0;
    EXPECT_TRUE (prototype.design (input));
    EXPECT_EQ (CountingMaker::designs, 2);

    // A failed design keeps the last layout and forgets nothing it remembered: asking again retries.
    CountingMaker::fail = true;
    input.order = 4;
    EXPECT_FALSE (prototype.design (input));
    EXPECT_EQ (prototype.getLayout()[0].poles.first, std::complex<double> (-3.0));

    CountingMaker::fail = false;
    EXPECT_TRUE (prototype.design (input));
    // The failing call was the third and the retry the fourth. Had the failed input been
    // remembered as done, the count would have stayed at 3.
    EXPECT_EQ (CountingMaker::designs, 4);
    EXPECT_EQ (prototype.getLayout()[0].poles.first, std::complex<double> (-4.0));
}

TEST (DigitalTransforms, lowPassMapsTheUnitPoleToTheOriginAtAQuarterOfTheSampleRate)
{
    PoleZeroLayoutStorage<1> analog;
    Butterworth::designAnalogLowPass (analog, 1);
    analog.setNormal (0.0, 1.0);

    PoleZeroLayoutStorage<1> digital;
    // At 0.25 the prewarping factor tan (pi * 0.25) is 1, so the bilinear map (1 + s) / (1 - s)
    // takes the pole -1 to 0 and the zero at infinity to -1.
    transformLowPass (digital, analog, 0.25);

    ASSERT_EQ (digital.getNumPoles(), 1);
    EXPECT_NEAR (std::abs (digital[0].poles.first), 0.0, 1e-15);
    EXPECT_EQ (digital[0].zeros.first, std::complex<double> (-1.0));
    EXPECT_EQ (digital.getNormalW(), 0.0);
}

TEST (DigitalTransforms, highPassSendsZerosAtInfinityToDcAndNormalisesAtNyquist)
{
    PoleZeroLayoutStorage<3> analog;
    Butterworth::designAnalogLowPass (analog, 3);
    analog.setNormal (0.0, 1.0);

    PoleZeroLayoutStorage<3> digital;
    transformHighPass (digital, analog, 0.1);

    ASSERT_EQ (digital.getNumPoles(), 3);
    EXPECT_EQ (digital[0].zeros.first, std::complex<double> (1.0));
    EXPECT_EQ (digital[1].zeros.first, std::complex<double> (1.0));
    EXPECT_TRUE (digital[1].isSingle());
    // The reference frequency is mirrored with the response: 0 in the prototype becomes Nyquist,
    // where a high pass has its passband.
    EXPECT_DOUBLE_EQ (digital.getNormalW(), pi);
}

TEST (DigitalTransforms, bandPassKeepsItsLowerEdgeAboveZero)
{
    PoleZeroLayoutStorage<2> analog;
    Butterworth::designAnalogLowPass (analog, 2);
    analog.setNormal (0.0, 1.0);

    PoleZeroLayoutStorage<4> digital;
    transformBandPass (digital, analog, 0.001, 0.01);

    // Centre 0.001 and width 0.01 put the lower edge below 0; it is held at 1e-8 rad.
    const double upper = 2.0 * pi * 0.001 - pi * 0.01 + 2.0 * pi * 0.01;
    // Geometric mean of the edges after the tangent warp, about 1.94e-5 rad. The upper edge,
    // 0.0377, is still counted from the unheld lower edge of -0.0251, which would itself make the
    // root NaN.
    const double expectedNormal =
        2.0 * std::atan (std::sqrt (std::tan (upper / 2.0) * std::tan (1.0e-8 / 2.0)));

    EXPECT_EQ (digital.getNumPoles(), 4);
    EXPECT_NEAR (digital.getNormalW(), expectedNormal, 1e-15);

    for (int i = 0; i < digital.getNumPairs(); ++i)
    {
        EXPECT_LT (std::abs (digital[i].poles.first), 1.0);
        EXPECT_TRUE (std::isfinite (digital[i].poles.first.real()));
    }
}

TEST (DigitalTransforms, bandStopNormalisesAtTheEndFartherFromItsCentre)
{
    PoleZeroLayoutStorage<2> analog;
    Butterworth::designAnalogLowPass (analog, 2);
    analog.setNormal (0.0, 1.0);

    PoleZeroLayoutStorage<4> digital;
    transformBandStop (digital, analog, 0.2, 0.02);
    // The centre 0.2 is below a quarter of the sample rate, so Nyquist is farther away; 0.3 is
    // above it, so the reference moves to DC.
    EXPECT_DOUBLE_EQ (digital.getNormalW(), pi);

    transformBandStop (digital, analog, 0.3, 0.02);
    EXPECT_EQ (digital.getNormalW(), 0.0);

    // The zeros of a band stop sit on the unit circle at its centre frequency.
    const double lower = 2.0 * pi * 0.3 - pi * 0.02, upper = lower + 2.0 * pi * 0.02;
    // The warp moves the notch off the midpoint of the edges, from 1.88496 to about 1.88560 rad.
    const double centre = std::acos (std::cos ((upper + lower) / 2.0) / std::cos ((upper - lower) / 2.0));

    for (int i = 0; i < digital.getNumPairs(); ++i)
    {
        EXPECT_NEAR (std::abs (digital[i].zeros.first), 1.0, 1e-12);
        EXPECT_NEAR (std::abs (std::arg (digital[i].zeros.first)), centre, 1e-12);
    }
}
