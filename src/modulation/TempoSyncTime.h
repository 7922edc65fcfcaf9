#pragma once

#include <juce_core/juce_core.h>

namespace VantLib
{

/** The 22 note values a modulation time can follow the host tempo by, longest first (a dotted
    value before its plain one, a triplet after it). The index is the value of the note choice. */
struct TempoSyncTime
{
    enum Value
    {
        doubleWhole = 0,
        wholeDotted,
        doubleWholeTriplet,
        whole,
        halfDotted,
        wholeTriplet,
        half,
        quarterDotted,
        halfTriplet,
        quarter,
        eighthDotted,
        quarterTriplet,
        eighth,
        sixteenthDotted,
        eighthTriplet,
        sixteenth,
        thirtySecondDotted,
        sixteenthTriplet,
        thirtySecond,
        sixtyFourthDotted,
        thirtySecondTriplet,
        sixtyFourth,
        numValues
    };

    /** The value's name as the note choice shows it. Indices outside the list are clamped. */
    static juce::String getName (int value);

    /** Every name, in index order. */
    static juce::StringArray getNames();

    /** The length in whole notes. Indices outside the list are clamped. */
    static double getLengthInWholeNotes (int value) noexcept;

    /** The length in seconds at the tempo (a whole note lasts 240 / tempo seconds). */
    static double getSeconds (int value, double beatsPerMinute) noexcept;
};

/** The note names of TempoSyncTime, the choice list of every note parameter; a saved state
    refers to a note by its position in it. */
juce::StringArray getTempoSyncNoteNames();

} // namespace VantLib
