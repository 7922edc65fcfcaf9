#pragma once

#include <cstdint>

namespace VantLib::ImpulseFormatConstants
{

/*  The impulse formats store their samples lightly disguised, so that a file does not open as raw
    audio in any editor. These words are obfuscation only: they ship inside every copy of the
    plug-in and protect nothing. They are part of the file formats and must never change, or
    existing files read back as noise. Reader, writer and test fixtures all take them from here.
*/

/** ".tovi3": scrambles "SampleData" of "XAudioData". Low 32 bits: the first word's mask; high
    32 bits: what the mask grows by from one word to the next (modulo 2^32). */
constexpr uint64_t containerKey = 0x2545f4914f6cdd1dULL;

/** ".tovi": every sample word of a "crypted" file is XORed with this word. */
constexpr uint32_t toviSampleWord = 0x5a3c96e1u;

/** ".tovi": a "cfh_data" value that starts with this token carries the compressed header. */
constexpr char toviCompressedHeaderToken[] = "TOVICFH1:";

static_assert (sizeof (toviCompressedHeaderToken) == 10, "the token is 9 characters");

} // namespace VantLib::ImpulseFormatConstants
