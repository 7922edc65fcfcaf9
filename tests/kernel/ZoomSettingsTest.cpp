/*
 * Checks how VantLib::ZoomSettings turns two tree properties into a usable range, and how the
 * juce::Value objects it hands out stay tied to them. The parameterised test writes raw properties
 * straight into the tree and reads the range back, while the plain test writes through a value and
 * through setDouble.
 */
#include "kernel/ZoomSettings.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
const juce::Identifier startKey ("ZoomStartPosition"), endKey ("ZoomEndPosition");

struct RangeCase
{
    const char* name;
    juce::var storedStart, storedEnd; // void: not stored
    double start, end, width;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// RangeCase.
void PrintTo (const RangeCase& c, std::ostream* os)
{
    *os << c.name;
}

class ZoomRangeReading : public ::testing::TestWithParam<RangeCase>
{
};

const double notANumber = std::numeric_limits<double>::quiet_NaN();
const double zoomInfinity = std::numeric_limits<double>::infinity();
} // namespace

TEST_P (ZoomRangeReading, keepsBothEndsInTheUnitRangeAndTheWidthAtLeastAThousandth)
{
    const auto& c = GetParam();
    VantLib::ZoomSettings settings ("IRZoomSettings");

    // Setting a void var would still create the property, so the call is skipped to leave it
    // absent.
    if (! c.storedStart.isVoid())
        settings.tree.setProperty (startKey, c.storedStart, nullptr);

    if (! c.storedEnd.isVoid())
        settings.tree.setProperty (endKey, c.storedEnd, nullptr);

    const auto range = settings.getZoomRange();

    EXPECT_DOUBLE_EQ (range.start, c.start);
    EXPECT_DOUBLE_EQ (range.end, c.end);
    EXPECT_DOUBLE_EQ (range.width, c.width);
    // Exact, whereas EXPECT_DOUBLE_EQ tolerates 4 ULPs: a width rounded to just under 0.001 fails
    // here.
    EXPECT_GE (range.width, 0.001);
}

INSTANTIATE_TEST_SUITE_P (
    Cases, ZoomRangeReading,
    ::testing::Values (RangeCase{"nothingStored", {}, {}, 0.0, 1.0, 1.0},
                       RangeCase{"aPlainRange", 0.25, 0.75, 0.25, 0.75, 0.5},
                       RangeCase{"bothAtOne", 1.0, 1.0, 0.999, 1.0, 0.001},
                       RangeCase{"lessThanAThousandthNearTheEnd", 0.9995, 1.0, 0.999, 1.0, 0.001},
                       RangeCase{"equalEnds", 0.2, 0.2, 0.2, 0.201, 0.001},
                       RangeCase{"endBeforeStart", 0.7, 0.3, 0.7, 0.701, 0.001},
                       RangeCase{"beyondTheUnitRange", -0.5, 1.5, 0.0, 1.0, 1.0},
                       RangeCase{"notANumber", notANumber, notANumber, 0.0, 1.0, 1.0},
                       RangeCase{"infinite", zoomInfinity, -zoomInfinity, 0.0, 1.0, 1.0}));

TEST (ZoomSettings, valuesShowMissingPropertiesAsTheirDefaultsAndAreBoundToTheProperties)
{
    VantLib::ZoomSettings settings ("EarlyReflectionsZoomSettings");

    auto start = settings.getZoomStartValue();
    auto end = settings.getZoomEndValue();

    // Fetching the values must not store the defaults they show.
    EXPECT_FALSE (settings.tree.hasProperty (startKey) || settings.tree.hasProperty (endKey));
    EXPECT_DOUBLE_EQ ((double) start.getValue(), 0.0);
    EXPECT_DOUBLE_EQ ((double) end.getValue(), 1.0);
    EXPECT_EQ (settings.changeCount.load(), 0);

    start = 0.3;
    EXPECT_DOUBLE_EQ (settings.getDoubleProperty (startKey, -1.0), 0.3);
    EXPECT_EQ (settings.changeCount.load(), 1) << "a write through the value counts";

    settings.setDouble (endKey, 0.6);
    EXPECT_DOUBLE_EQ ((double) end.getValue(), 0.6);

    // A stored property is kept as it is.
    const auto again = settings.getZoomStartValue();
    EXPECT_DOUBLE_EQ ((double) again.getValue(), 0.3);
}
