#include "modulation/TempoSyncTime.h"

#include <gtest/gtest.h>

using VantLib::TempoSyncTime;

TEST (TempoSyncTime, everyNoteValueHasItsNameAndLengthInWholeNotes)
{
    struct Row
    {
        const char* name;
        double wholeNotes;
    };

    const Row table[] = {
        {"double", 2.0},    {"whole dotted", 1.5},      {"double triplet", 4.0 / 3.0},
        {"whole", 1.0},     {"1/2 dotted", 0.75},       {"whole triplet", 2.0 / 3.0},
        {"1/2", 0.5},       {"1/4 dotted", 0.375},      {"1/2 triplet", 1.0 / 3.0},
        {"1/4", 0.25},      {"1/8 dotted", 0.1875},     {"1/4 triplet", 1.0 / 6.0},
        {"1/8", 0.125},     {"1/16 dotted", 0.09375},   {"1/8 triplet", 1.0 / 12.0},
        {"1/16", 0.0625},   {"1/32 dotted", 0.046875},  {"1/16 triplet", 1.0 / 24.0},
        {"1/32", 0.03125},  {"1/64 dotted", 0.0234375}, {"1/32 triplet", 1.0 / 48.0},
        {"1/64", 0.015625},
    };

    ASSERT_EQ ((int) std::size (table), (int) TempoSyncTime::numValues);
    ASSERT_EQ (TempoSyncTime::getNames().size(), (int) TempoSyncTime::numValues);

    for (int i = 0; i < TempoSyncTime::numValues; ++i)
    {
        EXPECT_EQ (TempoSyncTime::getName (i), juce::String (table[i].name)) << i;
        EXPECT_EQ (TempoSyncTime::getNames()[i], juce::String (table[i].name)) << i;
        EXPECT_EQ (TempoSyncTime::getLengthInWholeNotes (i), table[i].wholeNotes) << i;
    }
}

TEST (TempoSyncTime, lengthInSecondsFollowsTheTempo)
{
    EXPECT_DOUBLE_EQ (TempoSyncTime::getSeconds (TempoSyncTime::quarter, 120.0), 0.5);
    EXPECT_DOUBLE_EQ (TempoSyncTime::getSeconds (TempoSyncTime::doubleWhole, 60.0), 8.0);
    EXPECT_DOUBLE_EQ (TempoSyncTime::getSeconds (TempoSyncTime::eighthTriplet, 90.0), 240.0 / 90.0 / 12.0);
}

TEST (TempoSyncTime, theListRunsFromLongestToShortest)
{
    for (int i = 1; i < TempoSyncTime::numValues; ++i)
        EXPECT_LT (TempoSyncTime::getLengthInWholeNotes (i), TempoSyncTime::getLengthInWholeNotes (i - 1))
            << i;
}
