#include "gui/analyzer/PeakLabelText.h"

#include <cmath>
#include <cstdio>

namespace VantLib
{
namespace
{
/** 12 log2 (27.5 Hz): half tones from 1 Hz up to the lowest A of a piano. */
constexpr double lowestAHalfTones = 57.37631607055664;

constexpr const char* noteNames[] = {"A", "A#", "B", "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#"};
} // namespace

void PeakLabelText::set (float lnFrequency) noexcept
{
    const double hz = std::exp ((double) lnFrequency);

    if (! std::isfinite (hz))
    {
        frequency[0] = note[0] = 0;
        return;
    }

    if (hz < 1000.0)
        std::snprintf (frequency.data(), frequency.size(), "%dHz", (int) std::lround (hz));
    else
        std::snprintf (frequency.data(), frequency.size(), "%.2fkHz", hz / 1000.0);

    // The nearest half tone, rounded (not truncated), so that peaks below the lowest A are named
    // too.
    const double halfTones = 12.0 * lnFrequency / std::log (2.0) - lowestAHalfTones;
    const double nearest = std::floor (halfTones + 0.5);
    const int name = (((int) std::fmod (nearest, 12.0)) + 12) % 12;
    const int cents = (int) ((halfTones - nearest) * 100.0 + 0.5);

    if (cents > 0)
        std::snprintf (note.data(), note.size(), "%s  +%d", noteNames[name], cents);
    else if (cents < 0)
        std::snprintf (note.data(), note.size(), "%s  %d", noteNames[name], cents);
    else
        std::snprintf (note.data(), note.size(), "%s ", noteNames[name]);
}

} // namespace VantLib
