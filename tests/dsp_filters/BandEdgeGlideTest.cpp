/*
 * Checks how a smoothed band design travels from one parameter set to the next: both band edges
 * move by a constant ratio per sample, and the centre and width in Hz follow from them. A probe
 * opens the running values, helpers turn a band given in octaves into a parameter set, and a loop
 * of one-sample blocks records the path. In a typical test the first setParams takes effect at
 * once, the second starts a glide of as many samples as the probe was constructed with, and each
 * processed sample advances it.
 */
#include "FilterTestSupport.h"

#include "dsp_filters/SmoothedDesignInstances.h"

#include <gtest/gtest.h>

using namespace Dsp;

namespace
{
// The using declarations make the running values public, so that a test can read them in
// mid-glide. In currentParams, index 2 holds the centre and 3 the width, both in Hz, and 4 holds
// the shelf's gain in dB.
template <class Design>
struct EdgeGlideProbe : SmoothedFilterDesign<Design, 8>
{
    using SmoothedFilterDesign<Design, 8>::SmoothedFilterDesign;
    using SmoothedFilterDesign<Design, 8>::currentParams;
    using SmoothedFilterDesign<Design, 8>::remainingSamples;
};

using GlideBandPass = Butterworth::Design::BandPass<50>;

// A band as the equaliser writes it: a band frequency and a width in octaves.
struct Band
{
    double centre, width;
};

// Places the edges half the width below and above the frequency on an octave scale, then returns
// their arithmetic mean and their difference in Hz. For 1000 Hz and 2 octaves the edges are 500
// and 2000, which gives centre 1250 and width 1500.
Band bandOf (double frequency, double octaves)
{
    const double lower = frequency * std::pow (2.0, -octaves * 0.5);
    const double upper = frequency * std::pow (2.0, octaves * 0.5);
    return {(lower + upper) * 0.5, upper - lower};
}

template <class Design>
Params setOf (EdgeGlideProbe<Design>& design, Band band)
{
    return dsp_test::paramsFor (
        design, {{idSampleRate, 48000}, {idFrequency, band.centre}, {idBandwidthHz, band.width}});
}

struct Step
{
    double lower, upper, centre, width;
};

// Feeds silence in blocks of one sample, because the running values are read between process
// calls. The first entry is already one step into the glide, not its starting point.
template <class Design>
std::vector<Step> stepsOf (EdgeGlideProbe<Design>& design, int numSamples)
{
    std::vector<Step> steps;
    double sample = 0.0;
    double* channel = &sample;

    for (int i = 0; i < numSamples; ++i)
    {
        design.process (1, 1, &channel);
        const double centre = design.currentParams[2], width = design.currentParams[3];
        steps.push_back ({centre - width * 0.5, centre + width * 0.5, centre, width});
    }

    return steps;
}
} // namespace

TEST (BandEdgeGlide, aWidthChangeMovesBothEdgesGeometricallyAboutTheCentre)
{
    // The edges go from 500 and 2000 to 707.107 and 1414.214 in four steps. Each step multiplies
    // the lower edge by 2^(1/8) and divides the upper one by it, so 500 becomes 545.254 and the
    // band narrows by a quarter octave.
    EdgeGlideProbe<GlideBandPass> design (4);
    design.setParams (setOf (design, bandOf (1000, 2)));
    design.setParams (setOf (design, bandOf (1000, 1)));

    const auto steps = stepsOf (design, 4);
    const double lower[] = {545.254, 594.604, 648.420, 707.107};
    const double upper[] = {1834.008, 1681.793, 1542.211, 1414.214};
    const double centre[] = {1189.631, 1138.198, 1095.315, 1060.660};
    const double width[] = {1288.754, 1087.189, 893.791, 707.107};

    for (size_t i = 0; i < steps.size(); ++i)
    {
        EXPECT_NEAR (steps[i].lower, lower[i], 5e-4) << i;
        EXPECT_NEAR (steps[i].upper, upper[i], 5e-4) << i;
        EXPECT_NEAR (steps[i].centre, centre[i], 5e-4) << i;
        EXPECT_NEAR (steps[i].width, width[i], 5e-4) << i;
        // The geometric mean must stay put although the arithmetic centre falls from 1250 to
        // 1060.660.
        EXPECT_NEAR (std::sqrt (steps[i].lower * steps[i].upper), 1000.0, 1e-9) << i;
        EXPECT_NEAR (std::log2 (steps[i].upper / steps[i].lower), 2.0 - 0.25 * static_cast<double> (i + 1),
                     1e-12);
    }

    // The glide ends on the target's centre and width bit for bit.
    const auto target = bandOf (1000, 1);
    EXPECT_EQ (design.currentParams[2], target.centre);
    EXPECT_EQ (design.currentParams[3], target.width);
}

TEST (BandEdgeGlide, aFrequencyChangeKeepsTheOctaveWidth)
{
    // Both edges double over four samples, so every step scales edges, centre and width alike by
    // 2^(1/4): the centre starts at 1060.660 and reads 1261.345 after one sample.
    EdgeGlideProbe<Butterworth::Design::BandShelf<50>> design (4);
    design.setParams (setOf (design, bandOf (1000, 1)));
    design.setParams (setOf (design, bandOf (2000, 1)));

    const auto steps = stepsOf (design, 4);
    const double centre[] = {1261.345, 1500.000, 1783.811, 2121.320};

    for (size_t i = 0; i < steps.size(); ++i)
    {
        EXPECT_NEAR (steps[i].centre, centre[i], 5e-4) << i;
        EXPECT_NEAR (std::log2 (steps[i].upper / steps[i].lower), 1.0, 1e-12) << i;
    }
}

TEST (BandEdgeGlide, otherValuesMoveWhileTheEdgesStandStill)
{
    // From -12 to 6 dB in four samples, the gain climbs by 4.5 dB per sample: -7.5, -3, 1.5 and
    // then 6.
    EdgeGlideProbe<Butterworth::Design::BandShelf<50>> design (4);
    auto from = setOf (design, bandOf (3000, 1.5));
    auto to = from;
    from[4] = -12.0;
    to[4] = 6.0;
    design.setParams (from);
    design.setParams (to);

    double sample = 0.0;
    double* channel = &sample;

    for (double expectedGain : {-7.5, -3.0, 1.5})
    {
        design.process (1, 1, &channel);
        EXPECT_NEAR (design.currentParams[4], expectedGain, 1e-12);
        EXPECT_NEAR (design.currentParams[2], to[2], 1e-9);
        EXPECT_NEAR (design.currentParams[3], to[3], 1e-9);
    }

    // The fourth sample ends the glide. Before it, centre and width may carry rounding; from here
    // they must equal the target exactly.
    design.process (1, 1, &channel);
    EXPECT_EQ (design.currentParams[2], to[2]);
    EXPECT_EQ (design.currentParams[3], to[3]);
}

TEST (BandEdgeGlide, blockBoundariesDoNotChangeTheEdges)
{
    // Stops at sample 1700 of a 1764-sample glide. Run to the end, both versions would land on the
    // exact target and a difference in their paths would go unseen. A block size of 2048 gives a
    // single call of 1700 samples; 64 gives 26 full blocks and one of 36.
    auto glideOver = [] (int blockSize)
    {
        EdgeGlideProbe<GlideBandPass> design (1764);
        design.setParams (setOf (design, bandOf (200, 0.5)));
        design.setParams (setOf (design, bandOf (5000, 3)));

        std::vector<double> block (static_cast<size_t> (blockSize), 0.0);
        double* channel = block.data();

        for (int done = 0; done < 1700; done += blockSize)
            design.process (std::min (blockSize, 1700 - done), 1, &channel);

        return std::pair{design.currentParams[2], design.currentParams[3]};
    };

    const auto whole = glideOver (2048);
    const auto pieces = glideOver (64);
    EXPECT_NEAR (pieces.first, whole.first, 1e-9 * whole.first);
    EXPECT_NEAR (pieces.second, whole.second, 1e-9 * whole.second);
}

TEST (BandEdgeGlide, bandwidthDistanceIsMeasuredInOctavesOfTheCurrentEdges)
{
    EdgeGlideProbe<GlideBandPass> design (4);
    design.setParams (setOf (design, bandOf (1000, 1)));
    EXPECT_NEAR (design.getBandwidthDistance (3.0), 2.0, 1e-12);

    design.setParams (setOf (design, bandOf (1000, 3)));
    // Two of four samples widen the band from 1 octave to 2, so the targets 3 and 1 are both one
    // octave away: the distance carries no sign.
    stepsOf (design, 2);
    EXPECT_NEAR (design.getBandwidthDistance (3.0), 1.0, 1e-12);
    EXPECT_NEAR (design.getBandwidthDistance (1.0), 1.0, 1e-12);

    // The frequency distance compares the arithmetic centre of the current edges.
    const auto other = setOf (design, bandOf (4000, 1));
    // The current edges are 500 and 2000 with centre 1250, and the other centre is 4242.64, so the
    // distance is about 1.763 octaves rather than the 2 between the band frequencies.
    EXPECT_NEAR (design.getFrequencyDistance (other), std::log2 (other[2] / design.currentParams[2]), 1e-12);
}

TEST (BandEdgeGlide, edgesThatAreNotPositiveGlideTheCentreAndWidthLinearlyInstead)
{
    // A ratio glide needs positive edges. Width 2500 around 1000 puts the lower edge at -250,
    // width 2000 puts it at 0, and width 0 makes both edges coincide.
    struct Case
    {
        const char* what;
        Band from, to;
    };

    const Case cases[] = {
        {"target lower edge below 0", {1000, 500}, {1000, 2500}},
        {"current lower edge at 0", {1000, 2000}, {2000, 500}},
        {"zero width to zero width", {1000, 0}, {2000, 0}},
    };

    for (const auto& c : cases)
    {
        EdgeGlideProbe<GlideBandPass> design (8);
        design.setParams (setOf (design, c.from));
        design.setParams (setOf (design, c.to));

        std::vector<double> signal = dsp_test::noise (16);
        double* channel = signal.data();
        // Sixteen samples outlast the glide of eight, so a single call covers both the moving and
        // the settled part.
        design.process (16, 1, &channel);

        for (double x : signal)
            ASSERT_TRUE (std::isfinite (x)) << c.what;

        EXPECT_EQ (design.currentParams[2], c.to.centre) << c.what;
        EXPECT_EQ (design.currentParams[3], c.to.width) << c.what;
    }

    EdgeGlideProbe<GlideBandPass> design (8);
    // Width 2400 around 1000 puts the lower edge at -200, where no width in octaves exists. The
    // answer is then -1, which an unsigned distance cannot otherwise be.
    design.setParams (setOf (design, {1000, 2400}));
    EXPECT_EQ (design.getBandwidthDistance (1.0), -1.0);
}
