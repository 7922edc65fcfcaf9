/*
 * Checks a gain parameter that maps the normalised range linearly to decibels but treats its
 * lowest position as silence. The tests set normalised values or parse texts and compare levels,
 * texts and positions, mostly for a range of 144 dB from -120 to +24. Change messages are counted
 * by a ChangeCounter, whose dispatch returns the running total. Invalid numbers, out-of-range
 * values and unusable snap steps each have their own expected result.
 */
#include "parameters/AudioProcessorParameterDB.h"

#include "support/ChangeCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using VantLib::AudioProcessorParameterDB;

namespace
{
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
constexpr float infinity = std::numeric_limits<float>::infinity();

/** The reverb's levels: -120 dB to +24 dB, silence below. */
AudioProcessorParameterDB makeGain()
{
    return AudioProcessorParameterDB ("Dry Gain", -120.0, 24.0, 0.0);
}

/** A level in float precision, as the parameter keeps it: 144 x n - 120. */
float levelAt (float normalised)
{
    return 144.0f * normalised - 120.0f;
}
} // namespace

TEST (DecibelParameter, normalisedValuesGiveLevelsAndTheirTexts)
{
    struct Case
    {
        float normalised;
        float normalisedAfter;
        const char* text;
    };

    // Position 0 shows "-oo dB" and not "-120.00dB". 0 dB lies at 120 / 144, and 126 / 144 = 0.875
    // gives 6 dB.
    const Case cases[] = {
        {0.0f, 0.0f, "-oo dB"},
        {-0.5f, 0.0f, "-oo dB"},
        {1.0f, 1.0f, "24.00dB"},
        {1.5f, 1.0f, "24.00dB"},
        {0.5f, 0.5f, "-48.00dB"},
        {120.0f / 144.0f, 120.0f / 144.0f, "0.00dB"},
        {126.0f / 144.0f, 0.875f, "6.00dB"},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.normalised);
        auto gain = makeGain();
        gain.setValue (c.normalised);

        EXPECT_NEAR (gain.getValue(), c.normalisedAfter, 1.0e-6f);
        // Receives the raw input, so getText has to clamp 1.5 by itself. The length 2 does not
        // shorten the text.
        EXPECT_EQ (gain.getText (c.normalised, 2), c.text);
        EXPECT_EQ (gain.getCurrentValueAsText(), c.text);
        EXPECT_EQ (gain.isMinusInfinity(), c.normalisedAfter == 0.0f);
    }
}

TEST (DecibelParameter, defaultsToItsDefaultLevelAndShowsWholeNameAndUnit)
{
    auto gain = makeGain();

    EXPECT_FLOAT_EQ (gain.getDefaultValue(), 120.0f / 144.0f);
    EXPECT_EQ (gain.getValue(), gain.getDefaultValue());
    // 120 / 144 has no exact float form, yet the level must come out as exactly 0.
    EXPECT_EQ (gain.getDecibels(), 0.0f);
    EXPECT_EQ (gain.getCurrentValueAsText(), "0.00dB");
    // A length of 3 does not cut the name. The name also serves as paramID, so renaming the
    // parameter changes its ID.
    EXPECT_EQ (gain.getName (3), "Dry Gain");
    EXPECT_EQ (gain.paramID, "Dry Gain");
    EXPECT_EQ (gain.getLabel(), "dB");
    EXPECT_FALSE (gain.isDiscrete());
    EXPECT_FALSE (gain.isBoolean());
}

TEST (DecibelParameter, textsGiveTheirLevelsClampedIntoTheRange)
{
    struct Case
    {
        const char* text;
        float normalised;
    };

    // (level + 120) / 144; text without a number reads as 0 dB.
    const Case cases[] = {
        {"-oo dB", 0.0f},          {"gain -oo", 0.0f},    {"6dB", 0.875f},          {"6", 0.875f},
        {" -48.00dB", 0.5f},       {"-200", 0.0f},        {"-120", 0.0f},           {"30dB", 1.0f},
        {"loud", 120.0f / 144.0f}, {"", 120.0f / 144.0f}, {"nan", 120.0f / 144.0f},
    };

    const auto gain = makeGain();

    // "6dB" gives 126 / 144 = 0.875. "-120" lands on 0 and so counts as silence, like "-oo".
    // Unreadable text goes to 0 dB and not to the bottom, and "nan" is treated as unreadable.
    for (const auto& c : cases)
        EXPECT_NEAR (gain.getValueForText (c.text), c.normalised, 1.0e-6f) << c.text;
}

TEST (DecibelParameter, nanAndInfinitiesFromAHostLeaveTheLevelAsItWas)
{
    // Starts from silence, the middle and the top, because silence must survive a bad value as
    // well as a level does.
    for (const float start : {0.0f, 0.5f, 1.0f})
    {
        for (const float bad : {notANumber, infinity, -infinity})
        {
            auto gain = makeGain();
            gain.setValue (start);
            const auto before = gain.getDecibels();
            // Attached after the starting value, so that change is not counted.
            tovi::test::ChangeCounter changes (gain);

            gain.setValue (bad);

            EXPECT_EQ (gain.getDecibels(), before) << start << " then " << bad;
            EXPECT_EQ (changes.dispatch(), 0);
            // For a value that is no number the text falls back to the current level.
            EXPECT_EQ (gain.getText (bad, 0), gain.getCurrentValueAsText());
        }
    }
}

TEST (DecibelParameter, snapsToTheNearestStepWithHalvesUpwardAndIgnoresStepsItCannotUse)
{
    const auto gain = makeGain();

    for (const float normalised : {0.1234f, 0.5f, 0.7777f, 0.83f, 0.999f})
    {
        const double level = levelAt (normalised);
        // Adding 0.5 before floor sends halves upward for negative levels too, where std::round
        // would go away from zero. For 0.7777 the level is -8.011, so floor (-80.11 + 0.5) = -80
        // and the result is -8.0 dB.
        const auto snapped = std::floor (level / 0.1 + 0.5) * 0.1;
        EXPECT_NEAR (gain.snapValue (normalised, 0.1), (snapped + 120.0) / 144.0, 1.0e-6) << normalised;
        EXPECT_NEAR (levelAt (gain.snapValue (normalised, 0.1)), snapped, 1.0e-3) << normalised;
    }

    // Silence has no level to snap; unusable steps leave every position alone.
    EXPECT_EQ (gain.snapValue (0.0f, 0.1), 0.0f);

    for (const double step : {-1.0, 0.0, (double) notANumber, (double) infinity})
        EXPECT_EQ (gain.snapValue (0.4321f, step), 0.4321f) << step;

    // With a span of 128 dB the halves are exact: -0.5 dB goes up to 0, +0.5 dB up to 1.
    const AudioProcessorParameterDB exact ("Exact", -64.0, 64.0, 0.0);
    // The level is 128 x 63.5 / 128 - 64 = -0.5, which snaps to 0, and (0 + 64) / 128 = 0.5.
    // Dividing by a power of two is exact, so no tolerance is needed.
    EXPECT_EQ (exact.snapValue (63.5f / 128.0f, 1.0), 0.5f);
    EXPECT_EQ (exact.snapValue (64.5f / 128.0f, 1.0), 65.0f / 128.0f);
}

TEST (DecibelParameter, broadcastsEachRealChangeOnceAndNothingForTheSameLevel)
{
    auto gain = makeGain();
    tovi::test::ChangeCounter changes (gain);

    struct Step
    {
        float normalised;
        int changesAfter;
    };

    // Silence to a level and back are one change each way.
    const Step steps[] = {{0.5f, 1},  {0.5f, 1}, {0.0f, 2}, {0.0f, 2}, {-1.0f, 2},
                          {0.25f, 3}, {0.0f, 4}, {1.0f, 5}, {1.5f, 5}};

    // Dispatching after each step ties the count to one setValue call. -1 is clamped to the 0
    // already held and 1.5 to the 1 already held, so neither adds a message.
    for (const auto& step : steps)
    {
        gain.setValue (step.normalised);
        EXPECT_EQ (changes.dispatch(), step.changesAfter) << step.normalised;
    }
}
