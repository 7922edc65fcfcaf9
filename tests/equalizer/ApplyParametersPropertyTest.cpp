/*
 * Feeds random filter records to Core::Filter::applyParameters for every type that has a design,
 * and checks that the values it leaves in the design are finite and in range. One test makes every
 * field wild, the rates included; the other keeps to real rates and also runs audio through the
 * design. The generators take their numbers from one seeded engine per test, so a run can be
 * repeated. Each record is described in the trace, and a test stops at its first failing record.
 */
#include "DesignPair.h"

#include "equalizer/EqualizerCoreFilter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

using namespace VantLib::Equalizer;
using FilterParameter = Core::Filter::FilterParameter;

namespace
{
using Random = std::mt19937_64;

// The high end is excluded. The standard leaves the algorithm of the distribution open, so a seed
// gives the same values only with the same standard library.
double uniform (Random& random, double low, double high)
{
    return std::uniform_real_distribution<double> (low, high) (random);
}

/** Anything a corrupted state or a careless caller might put into a field. */
double wildValue (Random& random)
{
    static const double specials[] = {std::numeric_limits<double>::quiet_NaN(),
                                      std::numeric_limits<double>::infinity(),
                                      -std::numeric_limits<double>::infinity(),
                                      0.0,
                                      -0.0,
                                      -1.0,
                                      1.0e300,
                                      -1.0e300,
                                      DBL_MAX,
                                      -DBL_MAX,
                                      DBL_MIN,
                                      std::numeric_limits<double>::denorm_min()};

    // Each of the four kinds is drawn a quarter of the time.
    switch (random() % 4)
    {
        case 0:
            return specials[random() % std::size (specials)];
        case 1:
            return uniform (random, -100.0, 100.0);
        case 2:
            // The exponent is what is drawn evenly, so every decade from 1e-12 to 1e12 is equally
            // likely: an exponent of -3 gives 0.001 or -0.001. An even draw over the values
            // themselves would hardly ever give a small one.
            return (random() % 2 == 0 ? 1.0 : -1.0) * std::pow (10.0, uniform (random, -12.0, 12.0));
        default:
            return uniform (random, 0.0, 50000.0);
    }
}

int wildOrder (Random& random)
{
    static const int specials[] = {INT_MIN, -1, 0, INT_MAX};

    if (random() % 4 == 0)
        return specials[random() % std::size (specials)];

    // Gives 0 to 59, well past the highest order of 18 that the checks accept, so that the upper
    // limit is tried often.
    return static_cast<int> (random() % 60);
}

/** A record whose rates are those of a real band (host rate times the oversampling factor), with
    every other value wild. */
FilterParameter plausibleRatesRecord (Random& random, int type)
{
    static const double hostRates[] = {8000.0, 22050.0, 44100.0, 48000.0, 96000.0, 192000.0, 768000.0};
    static const double factors[] = {1.0, 2.0, 4.0, 8.0, 16.0};

    FilterParameter p;
    p.type = type;
    p.gain = wildValue (random);
    p.frequency = wildValue (random);
    p.q = wildValue (random);
    p.bandwidth = wildValue (random);
    p.slope = wildValue (random);
    p.order = wildOrder (random);
    p.rippleDb = wildValue (random);
    p.stopBandDb = wildValue (random);
    p.transitionWidth = wildValue (random);
    p.sampleRate = hostRates[random() % std::size (hostRates)];
    // For example 48000 * 4 = 192000. The clamp flag is not touched here and keeps the default of
    // the record.
    p.designSampleRate = p.sampleRate * factors[random() % std::size (factors)];
    return p;
}

/** Wild in every field. */
FilterParameter wildRecord (Random& random, int type)
{
    // Only the two rates are drawn again, since the other values are wild already. The clamp is
    // off in a quarter of the records.
    auto p = plausibleRatesRecord (random, type);
    p.clampToRanges = random() % 4 != 0;
    p.sampleRate = wildValue (random);
    p.designSampleRate = wildValue (random);
    return p;
}

// Holds references only, so the design and the record must outlive it. Apply the record first: the
// checks read whatever the design holds at that moment.
struct Check
{
    const Dsp::Filter& design;
    const FilterParameter& p;

    // A negative index means that the design lacks this parameter, so ask has() before calling
    // this.
    double at (int id) const { return design.params[design.paramIndex[id]]; }
    bool has (int id) const { return design.paramIndex[id] >= 0; }

    void appliedValuesAreUsable() const
    {
        // A failed ASSERT leaves this function only, which is why the tests ask HasFailure()
        // afterwards.
        for (int position = 0; position < design.getNumParams(); ++position)
            ASSERT_TRUE (std::isfinite (design.params[position])) << "position " << position;

        if (has (Dsp::idFrequency))
        {
            EXPECT_GE (at (Dsp::idFrequency), 5.0);

            // The upper limit follows the host rate and not the oversampled one: 0.48 * 48000 =
            // 23040. For a very low or negative rate the floor wins, as with 8 Hz, where 3.84
            // becomes 5. A rate that is not finite gives no limit to compare with.
            if (! has (Dsp::idBandwidthHz) && std::isfinite (p.sampleRate))
            {
                EXPECT_LE (at (Dsp::idFrequency), std::max (5.0, 0.48 * p.sampleRate));
            }
        }

        if (has (Dsp::idBandwidthHz))
        {
            const double width = at (Dsp::idBandwidthHz);
            const double centre = at (Dsp::idFrequency);
            EXPECT_GT (width, 0.0);

            // Rounding hides a 5 Hz edge beside a very high one.
            if (width < 1.0e12)
            {
                // The lower edge of the band must stay at 5 Hz or above: a centre of 100 allows a
                // width of up to 190. Near 1e12 neighbouring doubles are about 0.0001 apart, still
                // finer than the tolerance of 0.001.
                EXPECT_GE (centre - width / 2.0, 5.0 - 1.0e-3);
            }
        }

        if (has (Dsp::idOrder))
        {
            const double order = at (Dsp::idOrder);
            EXPECT_EQ (order, std::trunc (order));
            EXPECT_GE (order, 1.0);
            EXPECT_LE (order, 18.0);
            // A design may allow fewer than 18, so its own maximum is checked as well.
            EXPECT_LE (order, design.getParamInfo (design.paramIndex[Dsp::idOrder]).maximum);
        }
    }

    void responseIsFinite() const
    {
        // Fractions of the sample rate, from almost 0 to just below the Nyquist limit of 0.5.
        for (const double frequency : {0.0001, 0.01, 0.1, 0.25, 0.45})
        {
            const auto h = design.response (frequency);
            EXPECT_TRUE (std::isfinite (h.real()) && std::isfinite (h.imag())) << "at " << frequency;
        }
    }
};

// Meant for reading: std::to_string prints six decimals, so a tiny value shows as 0.000000. To get
// the exact record back, run the test again with its seed.
std::string describe (const FilterParameter& p)
{
    return "type " + std::to_string (p.type) + " gain " + std::to_string (p.gain) + " frequency " +
           std::to_string (p.frequency) + " q " + std::to_string (p.q) + " bandwidth " +
           std::to_string (p.bandwidth) + " slope " + std::to_string (p.slope) + " order " +
           std::to_string (p.order) + " ripple " + std::to_string (p.rippleDb) + " stop " +
           std::to_string (p.stopBandDb) + " width " + std::to_string (p.transitionWidth) + " clamp " +
           std::to_string (p.clampToRanges) + " rate " + std::to_string (p.sampleRate) + " design rate " +
           std::to_string (p.designSampleRate);
}

std::vector<int> designedTypes()
{
    std::vector<int> types;

    for (int type = 1; type <= 73; ++type)
        if (equalizer_test::hasDesign (type))
            types.push_back (type);

    return types;
}

constexpr int recordsPerType = 2000;
} // namespace

TEST (ApplyParametersProperty, wildRecordsGiveEveryDesignFiniteInRangeValuesAndAFiniteResponse)
{
    Random random (25);

    for (const int type : designedTypes())
    {
        auto designs = equalizer_test::makeDesigns (type, equalizer_test::Slots::oneChannelOnly);

        for (int i = 0; i < recordsPerType; ++i)
        {
            const auto p = wildRecord (random, type);
            SCOPED_TRACE (describe (p));

            // One design serves all records of its type, so each record is applied on top of what
            // the one before left behind.
            Core::Filter::applyParameters (*designs.oneChannel, p);
            const Check check{*designs.oneChannel, p};
            check.appliedValuesAreUsable();

            // An unclamped band takes its finite values as they are, however absurd.
            if (p.clampToRanges)
            {
                check.responseIsFinite();
            }

            if (HasFailure())
                return;
        }
    }
}

TEST (ApplyParametersProperty, bandsAtRealRatesRunFiniteWhateverTheirOtherValues)
{
    Random random (2025);
    // Eight channels of 64 samples, one after the other. The noise comes from the same engine as
    // the records, so a change to its length changes every record after it.
    std::vector<float> noise (8 * 64);

    for (auto& x : noise)
        x = static_cast<float> (uniform (random, -1.0, 1.0));

    for (const int type : designedTypes())
    {
        auto designs = equalizer_test::makeDesigns (type);

        for (int i = 0; i < recordsPerType; ++i)
        {
            const auto p = plausibleRatesRecord (random, type);
            SCOPED_TRACE (describe (p));

            Core::Filter::applyParameters (*designs.oneChannel, p);
            const Check check{*designs.oneChannel, p};
            check.appliedValuesAreUsable();
            // Checked for every record here, since this generator never switches the clamp off.
            check.responseIsFinite();

            // Now and then the gliding design runs a few samples toward the record.
            if (i % 50 == 0)
            {
                // Happens for 40 of the 2000 records. This design gets only those, and it keeps
                // its state between them, so it moves from one far-off setting to the next.
                Core::Filter::applyParameters (*designs.eightChannels, p);
                auto block = noise;
                float* channels[8];

                // Channel 3, for example, starts at sample 192. The pointers lead into a copy,
                // because process() works in place and the noise is needed again.
                for (int c = 0; c < 8; ++c)
                    channels[c] = block.data() + 64 * c;

                designs.eightChannels->process (64, 8, channels);

                for (const float x : block)
                    ASSERT_TRUE (std::isfinite (x));
            }

            if (HasFailure())
                return;
        }
    }
}
