#include "modulation/TempoSyncTime.h"

#include <gtest/gtest.h>

using VantLib::TempoSyncTime;

namespace
{
/** The length of a named note value in whole notes, worked out from its name: "double" is two
    whole notes, "whole" one, "1/n" a 1/n note; "dotted" adds half, "triplet" makes it two
    thirds. */
double wholeNotesNamedBy (const juce::String& name)
{
    const auto plain = name.upToFirstOccurrenceOf (" ", false, false);
    double length = 0.0;

    if (plain == "double")
        length = 2.0;
    else if (plain == "whole")
        length = 1.0;
    else if (plain.startsWith ("1/"))
        length = 1.0 / plain.fromFirstOccurrenceOf ("/", false, false).getIntValue();

    if (name.endsWith (" dotted"))
        return length * 1.5;

    if (name.endsWith (" triplet"))
        return length * 2.0 / 3.0;

    return length;
}
} // namespace

TEST (TempoSyncTime, everyNoteValueHasItsNameAndLengthInWholeNotes)
{
    // Longest first; a dotted value before its plain one, a triplet after it.
    const char* const names[] = {
        "double", "whole dotted", "double triplet", "whole", "1/2 dotted",  "whole triplet",
        "1/2",    "1/4 dotted",   "1/2 triplet",    "1/4",   "1/8 dotted",  "1/4 triplet",
        "1/8",    "1/16 dotted",  "1/8 triplet",    "1/16",  "1/32 dotted", "1/16 triplet",
        "1/32",   "1/64 dotted",  "1/32 triplet",   "1/64",
    };

    ASSERT_EQ ((int) std::size (names), (int) TempoSyncTime::numValues);
    ASSERT_EQ (TempoSyncTime::getNames().size(), (int) TempoSyncTime::numValues);

    for (int i = 0; i < TempoSyncTime::numValues; ++i)
    {
        EXPECT_EQ (TempoSyncTime::getName (i), juce::String (names[i])) << i;
        EXPECT_EQ (TempoSyncTime::getNames()[i], juce::String (names[i])) << i;

        // Exact: each length is the double nearest to its fraction.
        EXPECT_EQ (TempoSyncTime::getLengthInWholeNotes (i), wholeNotesNamedBy (names[i])) << names[i];
    }

    EXPECT_EQ (TempoSyncTime::getLengthInWholeNotes (TempoSyncTime::quarter), 0.25);
    EXPECT_EQ (TempoSyncTime::getLengthInWholeNotes (TempoSyncTime::doubleWholeTriplet), 4.0 / 3.0);
}

TEST (TempoSyncTime, lengthInSecondsFollowsTheTempo)
{
    EXPECT_DOUBLE_EQ (TempoSyncTime::getSeconds (TempoSyncTime::quarter, 120.0), 0.5);
    EXPECT_DOUBLE_EQ (TempoSyncTime::getSeconds (TempoSyncTime::doubleWhole, 60.0), 8.0);

    // A beat is a quarter note and lasts 60 / tempo seconds.
    for (const double beatsPerMinute : {60.0, 90.0, 137.5})
    {
        for (int i = 0; i < TempoSyncTime::numValues; ++i)
        {
            const double beats = 4.0 * wholeNotesNamedBy (TempoSyncTime::getName (i));
            EXPECT_DOUBLE_EQ (TempoSyncTime::getSeconds (i, beatsPerMinute), beats * 60.0 / beatsPerMinute)
                << TempoSyncTime::getName (i) << " at " << beatsPerMinute;
        }
    }
}

TEST (TempoSyncTime, theListRunsFromLongestToShortest)
{
    for (int i = 1; i < TempoSyncTime::numValues; ++i)
        EXPECT_LT (TempoSyncTime::getLengthInWholeNotes (i), TempoSyncTime::getLengthInWholeNotes (i - 1))
            << i;
}
