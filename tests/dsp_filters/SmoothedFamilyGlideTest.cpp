/*
 * Steps smoothed filters one sample at a time and looks at the parameters and design in use at
 * that moment. The first setParams puts a starting state in place, a later one starts a glide, and
 * processing moves it on. Templates run the same glide over several filter families, checking that
 * shelves stay finite at 0 dB and when the prototype is redesigned. The last tests follow an order
 * change and a pole angle.
 */
#include "FilterTestSupport.h"

#include "dsp_filters/SmoothedDesignInstances.h"

#include <gtest/gtest.h>

using namespace Dsp;
using dsp_test::pi;

namespace
{
// Opens the glide state to the tests.
template <class Design>
struct FamilyGlideProbe : SmoothedFilterDesign<Design, 8>
{
    using SmoothedFilterDesign<Design, 8>::SmoothedFilterDesign;
    using SmoothedFilterDesign<Design, 8>::currentParams;
    using SmoothedFilterDesign<Design, 8>::glidingDesign;
};

// Filters its own copy of x in place and returns it. One sample per call lets the caller read the
// glide state between samples.
double processOne (Filter& filter, double x)
{
    double* channel = &x;
    filter.process (1, 1, &channel);
    return x;
}

/** Glides the gain of a shelf from -6 to +6 dB over eight samples, so that the fourth one lands on
    0 dB exactly, then over a long glide; the output stays finite and bounded, and the 0 dB sample
    runs through a flat design. */
template <class Design>
void expectGainGlideThroughZeroStaysFinite()
{
    FamilyGlideProbe<Design> shelf (8);
    auto params = dsp_test::paramsFor (shelf, {{idOrder, 5}, {idFrequency, 3000}, {idGain, -6.0}});
    shelf.setParams (params);

    // Low and high shelves have no bandwidth, so their index is -1 and must not be used. For a
    // band shelf the new width belongs to the same glide as the gain.
    if (shelf.paramIndex[idBandwidthHz] >= 0)
        params[shelf.paramIndex[idBandwidthHz]] = 2000.0;

    params[shelf.paramIndex[idGain]] = 6.0;
    shelf.setParams (params);

    const auto input = dsp_test::noise (2000);
    bool reachedZero = false;

    for (int i = 0; i < 8; ++i)
    {
        const double y = processOne (shelf, input[static_cast<size_t> (i)]);
        ASSERT_TRUE (std::isfinite (y)) << shelf.getName() << " sample " << i;

        // The steps are 12 / 8 = 1.5 dB, with -4.5 on the first sample. These values are exact in
        // binary, so the comparison with 0.0 can be exact.
        if (shelf.currentParams[shelf.paramIndex[idGain]] == 0.0)
        {
            reachedZero = true;
            const auto& cascade = shelf.glidingDesign.getCascade();
            // Order 5 makes two pairs and a single pole, so 3 stages; a band shelf doubles that to
            // ten poles and 5 stages. The count shows that the response is flat because roots
            // cancel, not because the cascade is empty.
            EXPECT_EQ (cascade.getNumStages(), shelf.paramIndex[idBandwidthHz] >= 0 ? 5 : 3)
                << shelf.getName();

            for (double f : {0.0, 0.01, 0.1, 0.3, 0.5})
                EXPECT_NEAR (std::abs (cascade.response (f)), 1.0, 1e-12) << shelf.getName() << " at " << f;
        }
    }

    // Without this, a glide that stepped past 0 dB would skip the checks above and still pass.
    EXPECT_TRUE (reachedZero);
    EXPECT_EQ (shelf.currentParams[shelf.paramIndex[idGain]], 6.0);

    // The glide takes 1764 of the 1992 samples left, so the loop below also covers the settled
    // filter.
    shelf.setTransitionLength (1764);
    params[shelf.paramIndex[idGain]] = -6.0;
    shelf.setParams (params);

    for (size_t i = 8; i < input.size(); ++i)
    {
        const double y = processOne (shelf, input[i]);
        ASSERT_TRUE (std::isfinite (y)) << shelf.getName() << " sample " << i;
        ASSERT_LT (std::abs (y), 8.0) << shelf.getName() << " sample " << i;
    }
}
} // namespace

TEST (SmoothedFamilyGlides, chebyshevShelfGainGlideThroughZeroDecibelsStaysFinite)
{
    expectGainGlideThroughZeroStaysFinite<ChebyshevI::Design::LowShelf<50>>();
    expectGainGlideThroughZeroStaysFinite<ChebyshevI::Design::HighShelf<50>>();
    expectGainGlideThroughZeroStaysFinite<ChebyshevI::Design::BandShelf<50>>();
    expectGainGlideThroughZeroStaysFinite<ChebyshevII::Design::LowShelf<50>>();
    expectGainGlideThroughZeroStaysFinite<ChebyshevII::Design::HighShelf<50>>();
    expectGainGlideThroughZeroStaysFinite<ChebyshevII::Design::BandShelf<50>>();
}

namespace
{
/** Glides one family value over four samples: each glided sample designs the prototype anew with
    the value of that moment. A glide of the frequency alone designs none. */
template <class Design>
void expectPrototypeDesignedOnEveryGlidedSample (int id, double from, double to)
{
    FamilyGlideProbe<Design> smoothed (4);
    auto params = dsp_test::paramsFor (smoothed, {{idOrder, 6}, {id, from}});
    smoothed.setParams (params);

    const auto& design = smoothed.glidingDesign;
    const int position = smoothed.paramIndex[id];

    // The gliding design of a new instance designs its prototype on its first glided sample.
    params[smoothed.paramIndex[idFrequency]] *= 1.5;
    smoothed.setParams (params);
    processOne (smoothed, 0.1);
    EXPECT_EQ (design.getPrototypeDesignCount(), 1) << smoothed.getName();

    // The rest of the frequency glide leaves the count at 1, since the cutoff enters after the
    // prototype, in the digital transform.
    for (int i = 0; i < 3; ++i)
        processOne (smoothed, 0.1);

    EXPECT_EQ (design.getPrototypeDesignCount(), 1) << smoothed.getName();

    params[position] = to;
    smoothed.setParams (params);

    for (int i = 1; i <= 4; ++i)
    {
        processOne (smoothed, 0.1);
        // For a ripple from 0.5 to 1.5 the samples run at 0.75, 1, 1.25 and 1.5, and the count
        // climbs from 1 to 5.
        EXPECT_NEAR (smoothed.currentParams[position], from + (to - from) * i / 4.0, 1e-12)
            << smoothed.getName();
        EXPECT_EQ (design.getPrototypeDesignCount(), 1 + i) << smoothed.getName();
    }
}
} // namespace

TEST (SmoothedFamilyGlides, aGlidingFamilyValueDesignsThePrototypeOnEverySampleAndAFrequencyGlideNone)
{
    expectPrototypeDesignedOnEveryGlidedSample<ChebyshevI::Design::LowPass<50>> (idRippleDb, 0.5, 1.5);
    expectPrototypeDesignedOnEveryGlidedSample<ChebyshevII::Design::BandPass<50>> (idStopDb, 40.0, 60.0);
    expectPrototypeDesignedOnEveryGlidedSample<ChebyshevI::Design::BandShelf<50>> (idGain, -3.0, 5.0);
    expectPrototypeDesignedOnEveryGlidedSample<Elliptic::Design::BandStop<50>> (idTransitionWidth, -16.0,
                                                                                4.0);
    expectPrototypeDesignedOnEveryGlidedSample<Elliptic::Design::HighPass<50>> (idRippleDb, 0.01, 1.0);
    // This glide ends on 0 dB, so the flat shelf has to be designed and counted like the other
    // values.
    expectPrototypeDesignedOnEveryGlidedSample<Bessel::Design::LowShelf<25>> (idGain, -12.0, 0.0);
}

TEST (SmoothedFamilyGlides, besselLowPassTakesANewOrderAtTheFirstGlidedSample)
{
    FamilyGlideProbe<Bessel::Design::LowPass<25>> smoothed (4);
    smoothed.setParams (dsp_test::paramsFor (smoothed, {{idOrder, 2}, {idFrequency, 1000}}));
    EXPECT_EQ (smoothed.getDesign().getCascade().getNumStages(), 1);

    smoothed.setParams (dsp_test::paramsFor (smoothed, {{idOrder, 5}, {idFrequency, 4000}}));
    // The target design changes at once in setParams, before any sample; the gliding design
    // follows with the next one. The order jumps to 5 while the frequency still glides.
    EXPECT_EQ (smoothed.getDesign().getCascade().getNumStages(), 3);

    const int frequency = smoothed.paramIndex[idFrequency];
    // The frequency glides by equal ratios, not equal steps: (4000 / 1000)^(1/4) = 1.41421 per
    // sample.
    const std::vector<double> expected = {1414.2135623730951, 2000.0, 2828.4271247461902, 4000.0};

    for (double cutoff : expected)
    {
        processOne (smoothed, 0.1);
        EXPECT_EQ (smoothed.glidingDesign.getCascade().getNumStages(), 3);
        EXPECT_EQ (smoothed.currentParams[smoothed.paramIndex[idOrder]], 5.0);
        EXPECT_NEAR (smoothed.currentParams[frequency], cutoff, 1e-9);
    }
}

TEST (SmoothedFamilyGlides, twoPolePoleKeepsItsDistanceWhileItsAngleGlides)
{
    FamilyGlideProbe<Custom::Design::TwoPole> smoothed (16);
    auto params = dsp_test::paramsFor (smoothed, {{idPoleRho, 0.9}, {idPoleTheta, pi / 4.0}});
    smoothed.setParams (params);
    params[smoothed.paramIndex[idPoleTheta]] = 3.0 * pi / 4.0;
    smoothed.setParams (params);

    for (int i = 1; i <= 16; ++i)
    {
        processOne (smoothed, 0.1);
        // The angle moves by pi / 32 per sample. Blending the pole positions along a straight line
        // would instead pull the pole in to 0.9 * cos (pi / 4) = 0.636 at i = 8.
        const auto pole = smoothed.glidingDesign.getPoleZeros().at (0).poles.first;
        EXPECT_NEAR (std::abs (pole), 0.9, 1e-12) << i;
        EXPECT_NEAR (std::abs (std::arg (pole)), pi / 4.0 + pi / 2.0 * i / 16.0, 1e-12) << i;
    }
}
