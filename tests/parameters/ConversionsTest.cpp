/*
 * Checks the conversions between plain values and what a parameter stores or shows: a logarithmic
 * scale in both directions, and times written as text and read back. The range is tested both as a
 * whole and through its two bare conversion functions. The time tests share one pair of lambdas,
 * made once for this file.
 */
#include "parameters/LogarithmicRange.h"
#include "parameters/MilliSeconds.h"

#include <gtest/gtest.h>

#include <cmath>

using VantLib::LogarithmicRange;

namespace
{
const auto toText = VantLib::MilliSeconds<float>::createToTextLambda();
const auto fromText = VantLib::MilliSeconds<float>::createFromTextLambda();
} // namespace

TEST (LogarithmicRange, theMiddleOfTheScaleIsTheGeometricMeanAndTheEndsAreClamped)
{
    struct Case
    {
        float start, end, value;
        double proportion;
    };

    // Proportion = ln (v / s) / ln (e / s).
    const Case cases[] = {
        {0.01f, 150.0f, 0.01f, 0.0},
        {0.01f, 150.0f, 150.0f, 1.0},
        {0.01f, 150.0f, std::sqrt (0.01f * 150.0f), 0.5},
        {0.01f, 150.0f, 5.0f, std::log (500.0) / std::log (15000.0)},
        {1.0f, 20.0f, 2.0f, std::log (2.0) / std::log (20.0)},
        {5.0f, 24000.0f, std::sqrt (5.0f * 24000.0f), 0.5},
    };

    // For 5 on the scale from 0.01 to 150 the formula gives ln 500 / ln 15000 = 6.2146 / 9.6158 =
    // 0.6463.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.start) + " to " + juce::String (c.end) + " at " +
                      juce::String (c.value));
        const auto range = LogarithmicRange::createRange (c.start, c.end);

        EXPECT_NEAR (range.convertTo0to1 (c.value), c.proportion, 1.0e-6);
        // The tolerance grows with the value, since the cases run from 0.01 to 24000 and a fixed
        // one would not suit both.
        EXPECT_NEAR (range.convertFrom0to1 ((float) c.proportion), c.value, 1.0e-5f * c.value);
        // Interval 0 means no snapping. Skew stays at 1 because the curve comes from the
        // conversion functions.
        EXPECT_EQ (range.interval, 0.0f);
        EXPECT_EQ (range.skew, 1.0f);
    }

    // Fixed numbers, because the table above takes its expectations from the formula itself. The
    // middle is sqrt (0.01 x 150) = 1.2247.
    EXPECT_NEAR (LogarithmicRange::createRange (0.01f, 150.0f).convertFrom0to1 (0.5f), 1.2247f, 1.0e-4f);
    EXPECT_NEAR (LogarithmicRange::createRange (0.01f, 150.0f).convertTo0to1 (5.0f), 0.6463f, 1.0e-4f);
    EXPECT_NEAR (LogarithmicRange::createRange (1.0f, 20.0f).convertTo0to1 (2.0f), 0.2314f, 1.0e-4f);
    EXPECT_NEAR (LogarithmicRange::createRange (5.0f, 24000.0f).convertFrom0to1 (0.5f), 346.4f, 0.05f);
}

TEST (LogarithmicRange, valuesBeyondTheEndsGiveTheEndsOfTheScale)
{
    const auto toProportion = LogarithmicRange::createConvertTo0To1Func();
    const auto toValue = LogarithmicRange::createConvertFrom0To1Func();

    EXPECT_EQ (toProportion (0.01f, 150.0f, 0.001f), 0.0f);
    // A negative value has no logarithm, so the lower end has to be caught apart from the formula.
    EXPECT_EQ (toProportion (0.01f, 150.0f, -3.0f), 0.0f);
    EXPECT_EQ (toProportion (0.01f, 150.0f, 1000.0f), 1.0f);
    // Exact comparisons: rounding in the exponential must not move the ends.
    EXPECT_EQ (toValue (0.01f, 150.0f, 0.0f), 0.01f);
    EXPECT_EQ (toValue (0.01f, 150.0f, 1.0f), 150.0f);
}

TEST (MilliSeconds, fewerDecimalsAsTheTimeGrowsWithMsAppended)
{
    struct Case
    {
        float milliseconds;
        int maximumLength;
        const char* text;
    };

    // Two decimals below 10, one below 100, none from there on. The choice is made before
    // rounding, so 9.999 becomes "10.00ms" and 99.96 becomes "100.0ms". A length of 0 or less sets
    // no limit, while 4 cuts "2500ms" to "2500".
    const Case cases[] = {
        {5.0f, 0, "5.00ms"},   {12.34f, 0, "12.3ms"},  {99.96f, 0, "100.0ms"}, {9.999f, 0, "10.00ms"},
        {199.5f, 0, "200ms"},  {2500.0f, 0, "2500ms"}, {0.1f, 0, "0.10ms"},    {150.0f, 0, "150ms"},
        {150.0f, -1, "150ms"}, {2500.0f, 4, "2500"},   {150.0f, 3, "150"},     {5.0f, 100, "5.00ms"},
    };

    for (const auto& c : cases)
        EXPECT_EQ (toText (c.milliseconds, c.maximumLength), c.text)
            << c.milliseconds << " ms, length " << c.maximumLength;
}

TEST (MilliSeconds, readsTheNumberAtTheStartOfTheText)
{
    struct Case
    {
        const char* text;
        float milliseconds;
    };

    const Case cases[] = {
        {"  150 ms", 150.0f}, {"12.3ms", 12.3f}, {"2500", 2500.0f}, {"ms", 0.0f}, {"", 0.0f}};

    // Leading spaces and whatever follows the number are ignored. A text without a number gives 0.
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (fromText (c.text), c.milliseconds) << c.text;
}
