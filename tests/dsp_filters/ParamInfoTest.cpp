/*
 * Pins down how filter parameters are described, converted between a 0..1 control value and native
 * units, shown as text and located within a design. The conversion functions are first called
 * directly through member pointers on descriptors with chosen bounds, then through the descriptors
 * that ParamInfo::forId builds, whose expected contents are spelled out in a table. Expected
 * native values come from nativeValueAt, a separate calculation, so a mistake in ParamInfo does
 * not cancel itself out. The last tests go through whole Butterworth designs: valid positions,
 * default values and the cached index from parameter id to position.
 */
#include "FilterTestSupport.h"

#include "dsp_filters/ButterworthDesigns.h"
#include "dsp_filters/FilterDesign.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

using namespace Dsp;

namespace
{
/** How a control value from 0 to 1 spreads over a parameter's range. */
enum class Mapping
{
    linear,        // evenly between the bounds
    geometric,     // evenly in ratio between the bounds
    exponentOfTwo, // evenly between the exponents of two the bounds name
    wholeNumbers   // evenly between the bounds, to the nearest whole number
};

// Works without ParamInfo and does not clamp control. For the bounds -4 and 4 at 0.5, linear gives
// 0 whereas exponentOfTwo gives 2^0 = 1.
double nativeValueAt (Mapping mapping, double minimum, double maximum, double control)
{
    switch (mapping)
    {
        case Mapping::geometric:
            // Needs nonzero bounds of the same sign. From 10 to 22040 the midpoint is their
            // geometric mean, about 469.5.
            return minimum * std::pow (maximum / minimum, control);
        case Mapping::exponentOfTwo:
            return std::exp2 (minimum + (maximum - minimum) * control);
        case Mapping::wholeNumbers:
            // std::round takes halves away from zero: 1..50 at 0.5 is 25.5 and becomes 26.
            return std::round (minimum + (maximum - minimum) * control);
        // Leaving the switch here lets the linear formula after it also serve as the return for a
        // value outside the enumeration.
        case Mapping::linear:
            break;
    }

    return minimum + (maximum - minimum) * control;
}

// The sample-rate descriptor is just a carrier: the tests call a named conversion on it directly,
// so its own scale plays no part and the two bounds decide the result.
ParamInfo bounded (double minimum, double maximum)
{
    ParamInfo info = ParamInfo::forId (idSampleRate, FrequencyName::cutoff, 1);
    info.minimum = minimum;
    info.maximum = maximum;
    return info;
}
} // namespace

TEST (ParamInfo, conversionsMapTheirBoundsAndMidpoints)
{
    struct Case
    {
        const char* what;
        // A pointer to member, so one loop can run different conversions. Since C++17 noexcept
        // belongs to this type.
        double (ParamInfo::*toNative) (double) const noexcept;
        double minimum, maximum, control, expected, tolerance;
    };

    // The integer rows have tolerance 0 since their results are whole numbers that doubles hold
    // exactly. In the last row -48 + 96 * 1.5 = 96 lies outside the bounds and must come through
    // unchanged.
    const Case cases[] = {
        {"integer at the middle rounds up", &ParamInfo::intToNativeValue, 1, 50, 0.5, 26, 0},
        {"integer at 0", &ParamInfo::intToNativeValue, 1, 50, 0.0, 1, 0},
        {"logarithmic at 0", &ParamInfo::logToNativeValue, 10, 22040, 0.0, 10, 1e-9},
        {"logarithmic at 1", &ParamInfo::logToNativeValue, 10, 22040, 1.0, 22040, 1e-8},
        {"logarithmic at the middle is the geometric mean", &ParamInfo::logToNativeValue, 10, 22040, 0.5,
         std::sqrt (10.0 * 22040.0), 1e-9},
        {"power of two at the middle", &ParamInfo::pow2ToNativeValue, -4, 4, 0.5, 1, 1e-15},
        {"power of two at 1", &ParamInfo::pow2ToNativeValue, -4, 4, 1.0, 16, 1e-13},
        {"linear at a quarter", &ParamInfo::realToNativeValue, -48, 48, 0.25, -24, 1e-12},
        {"linear beyond the bounds is not clamped", &ParamInfo::realToNativeValue, -48, 48, 1.5, 96, 1e-12},
    };

    for (const auto& c : cases)
    {
        const auto info = bounded (c.minimum, c.maximum);
        EXPECT_NEAR ((info.*c.toNative) (c.control), c.expected, c.tolerance) << c.what;
    }
}

TEST (ParamInfo, controlValuesAreTheInverseOfNativeValues)
{
    struct Case
    {
        double (ParamInfo::*toControl) (double) const noexcept;
        double (ParamInfo::*toNative) (double) const noexcept;
        double minimum, maximum;
    };

    const Case cases[] = {
        {&ParamInfo::realToControlValue, &ParamInfo::realToNativeValue, -48, 48},
        {&ParamInfo::logToControlValue, &ParamInfo::logToNativeValue, 10, 22040},
        {&ParamInfo::pow2ToControlValue, &ParamInfo::pow2ToNativeValue, -4, 4},
    };

    for (const auto& c : cases)
    {
        const auto info = bounded (c.minimum, c.maximum);

        // Values below 0 and above 1 are included because neither direction may clamp; a clamped
        // -0.25 would come back as 0.
        for (double control : {-0.25, 0.0, 0.3, 0.5, 1.0, 1.25})
            EXPECT_NEAR ((info.*c.toControl) ((info.*c.toNative) (control)), control, 1e-12);
    }

    // Rounding makes the integer scale impossible to invert, so it is left out of the loop above:
    // 0.5 leads to 26, but 26 leads back to 25 / 49, about 0.510.
    EXPECT_DOUBLE_EQ (bounded (1, 50).intToControlValue (26), 25.0 / 49.0);
}

TEST (ParamInfo, descriptorsConvertWithTheirOwnScale)
{
    // The last argument sets the highest order and shows up just in the order descriptor, where
    // 1..50 has its middle at 26.
    const auto frequency = ParamInfo::forId (idFrequency, FrequencyName::cutoff, 50);
    const auto q = ParamInfo::forId (idQ, FrequencyName::cutoff, 50);
    const auto order = ParamInfo::forId (idOrder, FrequencyName::cutoff, 50);
    const auto gain = ParamInfo::forId (idGain, FrequencyName::cutoff, 50);

    EXPECT_NEAR (frequency.toNativeValue (0.5), std::sqrt (10.0 * 22040.0), 1e-9);
    EXPECT_NEAR (q.toNativeValue (0.5), 1.0, 1e-15);
    EXPECT_EQ (order.toNativeValue (0.5), 26.0);
    EXPECT_EQ (gain.toNativeValue (0.5), 0.0);
    EXPECT_NEAR (q.toControlValue (16.0), 1.0, 1e-15);

    // Hertz and order texts drop the fraction and do not round: 999.9 shows as 999 and 2.7 as 2.
    EXPECT_EQ (frequency.toText (999.9), "999 Hz");
    EXPECT_EQ (q.toText (1.0), "1.000");
    EXPECT_EQ (order.toText (2.7), "2");
    EXPECT_EQ (gain.toText (-6.0), "-6.00 dB");
}

TEST (ParamInfo, textsFollowTheirFormats)
{
    struct Case
    {
        std::string (*format) (double);
        double value;
        const char* expected;
    };

    // Truncation goes towards zero, so -2.7 gives -2. The value -0.0625 lies exactly between two
    // three-digit texts and goes to the even digit, -0.062. Decibel texts lose decimals as the
    // magnitude grows: three for 0.5, two for 6, one for 12.
    const Case cases[] = {
        {&ParamInfo::hertzToString, 999.9, "999 Hz"},
        {&ParamInfo::hertzToString, 44100.0, "44100 Hz"},
        {&ParamInfo::intToString, 2.7, "2"},
        {&ParamInfo::intToString, -2.7, "-2"},
        {&ParamInfo::realToString, 1.0, "1.000"},
        {&ParamInfo::realToString, -0.0625, "-0.062"},
        {&ParamInfo::decibelsToString, 0.5, "0.500 dB"},
        {&ParamInfo::decibelsToString, -6.0, "-6.00 dB"},
        {&ParamInfo::decibelsToString, 12.0, "12.0 dB"},
        {&ParamInfo::decibelsToString, -48.0, "-48.0 dB"},
    };

    for (const auto& c : cases)
        EXPECT_EQ (c.format (c.value), c.expected) << c.value;
}

TEST (ParamInfo, everyIdHasItsSharedDescriptor)
{
    constexpr double halfTurn = dsp_test::pi;

    // The design's parameter table: names, bounds and default, how the control range maps onto
    // native values, and the text each default shows.
    struct Row
    {
        int id;
        const char* shortName;
        const char* displayName;
        double minimum, maximum, defaultValue;
        Mapping mapping;
        const char* defaultText;
    };

    // For exponentOfTwo rows the bounds are exponents but the default is a native value: -4..4
    // stands for 1/16..16, with a default of 1. The order's maximum of 25 is not fixed; it has to
    // match the argument given to forId below.
    const Row rows[] = {
        {0, "Fs", "Sample Rate", 11025, 192000, 44100, Mapping::linear, "44100 Hz"},
        {1, "Fc", "Cutoff Frequency", 10, 22040, 2000, Mapping::geometric, "2000 Hz"},
        {2, "Q", "Resonance", -4, 4, 1, Mapping::exponentOfTwo, "1.000"},
        {3, "BW", "Bandwidth (Octaves)", -4, 4, 1, Mapping::exponentOfTwo, "1.000"},
        {4, "BW", "Bandwidth (Hz)", 10, 22040, 1720, Mapping::geometric, "1720 Hz"},
        {5, "Gain", "Gain", -48, 48, -6, Mapping::linear, "-6.00 dB"},
        {6, "Slope", "Slope", -2, 2, 1, Mapping::exponentOfTwo, "1.000"},
        {7, "Order", "Order", 1, 25, 2, Mapping::wholeNumbers, "2"},
        {8, "Ripple", "Ripple dB", 0.001, 12, 0.01, Mapping::linear, "0.010 dB"},
        {9, "Stop", "Stopband dB", 3, 60, 48, Mapping::linear, "48.0 dB"},
        {10, "W", "Transition Width", -16, 4, 0, Mapping::linear, "0.000"},
        {11, "Pd", "Pole Distance", 0, 1, 0.5, Mapping::linear, "0.500"},
        {12, "Pa", "Pole Angle", 0, halfTurn, halfTurn / 2, Mapping::linear, "1.571"},
        {13, "Pd", "Zero Distance", 0, 1, 0.5, Mapping::linear, "0.500"},
        {14, "Pa", "Zero Angle", 0, halfTurn, halfTurn / 2, Mapping::linear, "1.571"},
        {15, "A1", "Pole Real", -1, 1, 0.25, Mapping::linear, "0.250"},
        {16, "B1", "Zero Real", -1, 1, -0.25, Mapping::linear, "-0.250"},
    };

    // Ties the table to the number of ids, so a new parameter fails here until it has a row.
    ASSERT_EQ (std::size (rows), static_cast<size_t> (numParamIds));

    for (const auto& row : rows)
    {
        // The display name labels failures because short names repeat: two rows are called BW.
        SCOPED_TRACE (row.displayName);
        const auto info = ParamInfo::forId (row.id, FrequencyName::cutoff, 25);
        EXPECT_EQ (info.id, row.id);
        EXPECT_STREQ (info.shortName, row.shortName);
        EXPECT_STREQ (info.displayName, row.displayName);
        EXPECT_DOUBLE_EQ (info.minimum, row.minimum);
        EXPECT_DOUBLE_EQ (info.maximum, row.maximum);
        EXPECT_DOUBLE_EQ (info.defaultValue, row.defaultValue);
        EXPECT_EQ (info.toText (row.defaultValue), row.defaultText);

        for (double control : {0.0, 0.3, 0.5, 1.0})
        {
            const double expected = nativeValueAt (row.mapping, row.minimum, row.maximum, control);
            // The tolerance is relative for large values such as 192000 and falls back to an
            // absolute 1e-9 for expected values below 1, including 0.
            EXPECT_NEAR (info.toNativeValue (control), expected, 1e-9 * std::max (1.0, std::abs (expected)))
                << control;
        }

        // A quarter of the range is a whole order (7), so every mapping leads back to it.
        const double native = nativeValueAt (row.mapping, row.minimum, row.maximum, 0.25);
        EXPECT_NEAR (info.toControlValue (native), 0.25, 1e-12);
    }

    // FrequencyName changes the displayed name of the frequency parameter, and the last argument
    // of forId becomes the maximum of the order.
    EXPECT_STREQ (ParamInfo::forId (idFrequency, FrequencyName::centre, 50).displayName, "Center Frequency");
    EXPECT_DOUBLE_EQ (ParamInfo::forId (idOrder, FrequencyName::cutoff, 4).maximum, 4.0);
}

TEST (ParamInfo, positionsOutsideTheListThrow)
{
    FilterDesign<Butterworth::Design::BandShelf<50>, 1> design;

    // One position below the list, the first one past its end, and one well beyond.
    for (int position : {-1, design.getNumParams(), 8})
    {
        try
        {
            design.getParamInfo (position);
            // Reached just when the call returns normally; an exception of another type would
            // escape the handler and fail the test as well.
            ADD_FAILURE() << "no exception at " << position;
        }
        catch (const std::logic_error& e)
        {
            EXPECT_STREQ (e.what(), "invalid usage of ParamInfo");
        }
    }

    // The last valid position must still work, which guards against a range check that is off by
    // one.
    EXPECT_EQ (design.getParamInfo (design.getNumParams() - 1).id, idGain);
}

TEST (ParamInfo, defaultParamsFillTheDesignsPositionsOnly)
{
    FilterDesign<Butterworth::Design::BandShelf<50>, 1> design;
    const auto defaults = design.getDefaultParams();
    // Sample rate, order, centre frequency, bandwidth in hertz and gain, in the design's order,
    // followed by zeros for positions the design does not use. The array needs Params::maxParams
    // entries, because the loop reads that many.
    const double expected[] = {44100, 2, 2000, 1720, -6, 0, 0, 0};

    for (int i = 0; i < Params::maxParams; ++i)
        EXPECT_EQ (defaults[i], expected[i]) << i;
}

namespace
{
// Counts descriptor requests so the test below can tell a fresh search from a cached result.
class CountingDesign : public FilterDesign<Butterworth::Design::LowPass<4>, 1>
{
public:
    ParamInfo getParamInfo (int position) const override
    {
        ++requests;
        // The qualified name calls the base version; an unqualified call would recurse into this
        // override.
        return FilterDesign::getParamInfo (position);
    }

    // Mutable because the overridden function is const.
    mutable int requests = 0;
};
} // namespace

TEST (ParamInfo, parameterIndicesAreFoundOnceAndMissingIdsAreNegative)
{
    CountingDesign design;

    // Before the search an index of -1 means that no position is known; afterwards the same value
    // marks an id that the design lacks.
    for (int id = 0; id < numParamIds; ++id)
        EXPECT_EQ (design.paramIndex[id], -1);

    design.findParamIndices();

    for (int id = 0; id < numParamIds; ++id)
    {
        // This low pass has three parameters: sample rate at 0, order at 1 and frequency at 2.
        const int expected = id == idSampleRate ? 0 : id == idOrder ? 1 : id == idFrequency ? 2 : -1;
        EXPECT_EQ (design.paramIndex[id], expected) << id;
    }

    // Proves that the search goes through the override; otherwise the zero count further down
    // would mean nothing. The exact number of requests is left open.
    EXPECT_GT (design.requests, 0);
    design.requests = 0;
    // The second call must reuse the stored indices. paramsFor in the support header calls this
    // function each time it builds a parameter set, so repeated calls are normal.
    design.findParamIndices();
    EXPECT_EQ (design.requests, 0);
    EXPECT_EQ (design.equalizerType, -1);
}
