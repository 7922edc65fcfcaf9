/*
 * Tests RBJ filter sections through the common Filter interface, largely driven by one table of
 * designs, settings and known magnitudes. A case creates a fresh filter, rbjParamsOf turns its id
 * and value pairs into a parameter set, and setParams has to come before process. Magnitudes are
 * checked twice, through response and from a processed impulse, so design and processing are held
 * to the same figures. Further tests cover identity, roots, channels, rejected input and
 * allocation.
 */
#include "FilterTestSupport.h"
#include "support/RealtimeGuard.h"

#include "dsp_filters/FilterDesign.h"
#include "dsp_filters/RbjDesigns.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>

using namespace Dsp;
using dsp_test::pi;

namespace
{
// Returns the base type so that one table can hold makers for different designs.
template <class Design>
std::unique_ptr<Filter> makeRbjDesign()
{
    return std::make_unique<FilterDesign<Design, 1>>();
}

struct RbjProbe
{
    double hz, magnitude;
};

// The ids in values must exist in the design: a missing parameter has index -1, and rbjParamsOf
// uses the index without testing it.
struct RbjCase
{
    const char* what;
    std::function<std::unique_ptr<Filter>()> make;
    std::vector<std::pair<int, double>> values;
    std::vector<RbjProbe> probes;
};

constexpr double rbjSampleRate = 48000.0;

double fromDb (double db)
{
    return std::pow (10.0, db / 20.0);
}

// Magnitudes the cookbook sections have by construction: Q at the cutoff of the low and high pass,
// the bandwidth value (or 1) at the centre of the band passes, the full gain at the centre of the
// peaking sections and half the gain (in dB) at the corner of the shelves.
const std::vector<RbjCase>& rbjCases()
{
    // Built on the first call and shared from then on. Half the gain in dB is the square root in
    // linear terms, so the LowShelf row expects 2.818 for 9 dB at DC and 1.679 for 4.5 dB at its
    // corner.
    static const std::vector<RbjCase> cases = {
        {"LowPass",
         makeRbjDesign<RBJ::Design::LowPass>,
         {{idFrequency, 1000}, {idQ, 2.0}},
         {{0, 1}, {1000, 2.0}, {24000, 0}}},
        {"HighPass",
         makeRbjDesign<RBJ::Design::HighPass>,
         {{idFrequency, 1000}, {idQ, 0.7}},
         {{0, 0}, {1000, 0.7}, {24000, 1}}},
        {"BandPass1",
         makeRbjDesign<RBJ::Design::BandPass1>,
         {{idFrequency, 1000}, {idBandwidth, 2.0}},
         {{0, 0}, {1000, 2.0}, {24000, 0}}},
        {"BandPass1 narrow",
         makeRbjDesign<RBJ::Design::BandPass1>,
         {{idFrequency, 3000}, {idBandwidth, 0.5}},
         {{3000, 0.5}}},
        {"BandPass2",
         makeRbjDesign<RBJ::Design::BandPass2>,
         {{idFrequency, 1000}, {idBandwidth, 2.0}},
         {{0, 0}, {1000, 1}, {24000, 0}}},
        {"BandStop",
         makeRbjDesign<RBJ::Design::BandStop>,
         {{idFrequency, 1000}, {idBandwidth, 1.0}},
         {{0, 1}, {1000, 0}, {24000, 1}}},
        {"LowShelf",
         makeRbjDesign<RBJ::Design::LowShelf>,
         {{idFrequency, 1000}, {idGain, 9.0}, {idSlope, 1.0}},
         {{0, fromDb (9.0)}, {1000, fromDb (4.5)}, {24000, 1}}},
        {"HighShelf",
         makeRbjDesign<RBJ::Design::HighShelf>,
         {{idFrequency, 1000}, {idGain, -12.0}, {idSlope, 0.5}},
         {{0, 1}, {1000, fromDb (-6.0)}, {24000, fromDb (-12.0)}}},
        {"BandShelf",
         makeRbjDesign<RBJ::Design::BandShelf>,
         {{idFrequency, 1000}, {idGain, 6.0}, {idBandwidth, 1.0}},
         {{0, 1}, {1000, fromDb (6.0)}, {24000, 1}}},
        {"AllPass",
         makeRbjDesign<RBJ::Design::AllPass>,
         {{idFrequency, 1000}, {idQ, 4.0}},
         {{0, 1}, {300, 1}, {1000, 1}, {1100, 1}, {9000, 1}, {24000, 1}}},
        {"PeakVant",
         makeRbjDesign<RBJ::Design::PeakVant>,
         {{idFrequency, 1000}, {idGain, 6.0}, {idQ, 1.0}},
         {{0, 1}, {1000, 1.9953}, {24000, 1}}},
    };

    return cases;
}

// The impulse is filtered in place, so the buffer becomes the response. The length must be at
// least 1, and the filter must not have run before, or its old state would be added.
std::vector<double> rbjImpulseResponse (Filter& filter, int length)
{
    std::vector<double> signal (static_cast<size_t> (length), 0.0);
    signal[0] = 1.0;
    double* channel = signal.data();
    filter.process (length, 1, &channel);
    return signal;
}

Params rbjParamsOf (Filter& filter, const RbjCase& c)
{
    auto p = dsp_test::paramsFor (filter, {{idSampleRate, rbjSampleRate}});

    for (const auto& [id, value] : c.values)
        p[filter.paramIndex[id]] = value;

    return p;
}
} // namespace

TEST (RbjDesign, sectionsHaveTheirCharacteristicMagnitudes)
{
    for (const auto& c : rbjCases())
    {
        auto design = c.make();
        design->setParams (rbjParamsOf (*design, c));
        // The impulse response has to have died away by the last sample, or the cut tail would
        // show as an error in the transform below.
        const auto impulse = rbjImpulseResponse (*design, 16384);

        // The looser tolerance is picked by exact comparison with the literal 1.9953. BandShelf
        // has the same 6 dB but computes 1.99526..., so it keeps the strict one.
        for (const auto& probe : c.probes)
        {
            // PeakVant's figure is given to five digits.
            const double tolerance = probe.magnitude == 1.9953 ? 5.0e-5 : 1.0e-9;
            const double f = probe.hz / rbjSampleRate;
            EXPECT_NEAR (std::abs (design->response (f)), probe.magnitude, tolerance)
                << c.what << " at " << probe.hz;
            EXPECT_NEAR (std::abs (dsp_test::dftAt (impulse, 2.0 * pi * f)), probe.magnitude, tolerance)
                << c.what << " processed, at " << probe.hz;
        }
    }
}

TEST (RbjDesign, peakVantAtNoGainIsAnIdentityStage)
{
    FilterDesign<RBJ::Design::PeakVant, 1> design;
    design.setParams (dsp_test::paramsFor (design, {{idFrequency, 3000}, {idGain, 0.0}, {idQ, 3.0}}));

    const auto& stage = design.getDesign().getCascade()[0];
    // Equal numerator and denominator cancel to 1 while the poles stay in place. The feedback
    // still runs, so the output below is compared with a rounding margin.
    EXPECT_EQ (stage.b0, 1.0);
    EXPECT_EQ (stage.b1, stage.a1);
    EXPECT_EQ (stage.b2, stage.a2);

    const auto input = dsp_test::noise (64);
    auto output = input;
    double* channel = output.data();
    design.process (64, 1, &channel);

    for (size_t i = 0; i < input.size(); ++i)
        EXPECT_NEAR (output[i], input[i], 1e-15);
}

TEST (RbjDesign, lowPassHasADoubleZeroAtNyquist)
{
    FilterDesign<RBJ::Design::LowPass, 1> design;
    design.setParams (dsp_test::paramsFor (design, {{idFrequency, 5000}, {idQ, 1.5}}));

    const auto pairs = design.getPoleZeros();
    ASSERT_EQ (pairs.size(), 1u);
    // A double root is sensitive: an error of 1e-16 in a coefficient can move it by about 1e-8,
    // the square root. Hence 1e-6 here against 1e-12 for the separate poles.
    EXPECT_NEAR (std::abs (pairs[0].zeros.first + 1.0), 0.0, 1e-6);
    EXPECT_NEAR (std::abs (pairs[0].zeros.second + 1.0), 0.0, 1e-6);
    EXPECT_LT (std::abs (pairs[0].poles.first), 1.0);
    EXPECT_NEAR (std::abs (pairs[0].poles.first - std::conj (pairs[0].poles.second)), 0.0, 1e-12);
}

TEST (RbjDesign, designsWithoutAnOrderHaveNoOrderIndex)
{
    FilterDesign<RBJ::Design::PeakVant, 1> design;
    design.findParamIndices();

    // Indices follow the design's own parameter order, and -1 marks a parameter it does not have.
    EXPECT_EQ (design.paramIndex[idSampleRate], 0);
    EXPECT_EQ (design.paramIndex[idFrequency], 1);
    EXPECT_EQ (design.paramIndex[idGain], 2);
    EXPECT_EQ (design.paramIndex[idQ], 3);
    EXPECT_EQ (design.paramIndex[idOrder], -1);
    EXPECT_EQ (design.paramIndex[idBandwidthHz], -1);
}

TEST (RbjDesign, oneChannelDesignFiltersOnlyTheFirstChannel)
{
    FilterDesign<RBJ::Design::HighPass, 1> design;
    design.setParams (dsp_test::paramsFor (design, {{idFrequency, 4000}}));

    const auto input = dsp_test::noise (64);
    // Both channels hold the same noise before the call, since second is copied from the
    // unprocessed first, and exact comparison then shows the extra channel untouched.
    std::vector<float> first (input.begin(), input.end()), second (first);
    float* channels[] = {first.data(), second.data()};
    design.process (64, 2, channels);

    EXPECT_NE (first, std::vector<float> (input.begin(), input.end()));
    EXPECT_EQ (second, std::vector<float> (input.begin(), input.end()));
}

TEST (RbjDesign, aSetWithoutAPositiveFrequencyOrSampleRateKeepsThePreviousStage)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();

    for (const auto& c : rbjCases())
    {
        auto design = c.make();

        // Before any design the section passes audio unchanged.
        EXPECT_EQ (design->response (0.1), std::complex<double> (1.0)) << c.what;

        const auto good = rbjParamsOf (*design, c);
        design->setParams (good);
        const auto before = design->response (0.1);

        // NaN fails every ordered comparison, so a check written as rate <= 0 would let it
        // through. The four sets are applied one after another, so the stage has to survive
        // repeated refusals.
        for (auto [rate, frequency] : {std::pair{rbjSampleRate, 0.0}, std::pair{rbjSampleRate, -50.0},
                                       std::pair{0.0, 1000.0}, std::pair{nan, 1000.0}})
        {
            auto bad = good;
            bad[design->paramIndex[idSampleRate]] = rate;
            bad[design->paramIndex[idFrequency]] = frequency;
            design->setParams (bad);
            EXPECT_EQ (design->response (0.1), before) << c.what << " " << rate << " " << frequency;
        }
    }
}

TEST (RbjDesign, designingAndProcessingAllocateNothing)
{
    for (const auto& c : rbjCases())
    {
        auto design = c.make();
        const auto params = rbjParamsOf (*design, c);
        std::vector<float> buffer (256, 0.5f);
        float* channel = buffer.data();

        // The guard starts after the filter, the parameters and the buffer exist, because creating
        // them allocates; setParams, process and reset are what it watches.
        tovi::test::RealtimeGuard guard;
        design->setParams (params);
        design->process (256, 1, &channel);
        design->reset();
        EXPECT_TRUE (tovi::test::isRealtimeSafe (guard)) << c.what;
    }
}
