/*
 * Maps a note index to a name and a length through one table, and turns the length and a tempo
 * into seconds. The lookups by index share one clamping accessor, so an index out of range gives
 * the nearest end of the table.
 */
#include "modulation/TempoSyncTime.h"

#include <array>

namespace VantLib
{
namespace
{
struct NoteValue
{
    const char* name;
    double wholeNotes;
};

// The order has to match the enum, whose values index it. Dotted lengths are 1.5 times the plain
// note, triplets two thirds of it.
constexpr std::array<NoteValue, TempoSyncTime::numValues> noteValues{{
    {"double", 2.0},    {"whole dotted", 1.5},      {"double triplet", 4.0 / 3.0},
    {"whole", 1.0},     {"1/2 dotted", 0.75},       {"whole triplet", 2.0 / 3.0},
    {"1/2", 0.5},       {"1/4 dotted", 0.375},      {"1/2 triplet", 1.0 / 3.0},
    {"1/4", 0.25},      {"1/8 dotted", 0.1875},     {"1/4 triplet", 1.0 / 6.0},
    {"1/8", 0.125},     {"1/16 dotted", 0.09375},   {"1/8 triplet", 1.0 / 12.0},
    {"1/16", 0.0625},   {"1/32 dotted", 0.046875},  {"1/16 triplet", 1.0 / 24.0},
    {"1/32", 0.03125},  {"1/64 dotted", 0.0234375}, {"1/32 triplet", 1.0 / 48.0},
    {"1/64", 0.015625},
}};

const NoteValue& noteValue (int value) noexcept
{
    return noteValues[(size_t) juce::jlimit (0, (int) TempoSyncTime::numValues - 1, value)];
}
} // namespace

juce::String TempoSyncTime::getName (int value)
{
    return noteValue (value).name;
}

juce::StringArray TempoSyncTime::getNames()
{
    juce::StringArray names;

    for (const auto& note : noteValues)
        names.add (note.name);

    return names;
}

juce::StringArray getTempoSyncNoteNames()
{
    return TempoSyncTime::getNames();
}

double TempoSyncTime::getLengthInWholeNotes (int value) noexcept
{
    return noteValue (value).wholeNotes;
}

double TempoSyncTime::getSeconds (int value, double beatsPerMinute) noexcept
{
    // Needs a tempo above 0: a quarter note at 120 gives 240 / 120 * 0.25 = 0.5 s.
    return 240.0 / beatsPerMinute * getLengthInWholeNotes (value);
}

} // namespace VantLib
