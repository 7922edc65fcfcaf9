#pragma once

#include <array>

namespace VantLib
{

/** The two lines of a peak label, written into fixed buffers so that labelling a frame never
    allocates: the frequency ("440Hz", "1.25kHz") and the nearest note with its deviation in cents
    ("A ", "D#  +8", "G#  -12"). */
struct PeakLabelText
{
    /** Writes both lines for a peak at the natural logarithm of its frequency in Hz. */
    void set (float lnFrequency) noexcept;

    std::array<char, 24> frequency{};
    std::array<char, 24> note{};
};

} // namespace VantLib
