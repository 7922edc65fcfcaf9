#pragma once

#include <juce_core/juce_core.h>

namespace VantLib::ImpulseMemoryBudget
{

/*  How much sample memory reading one impulse file may take, counted from the file's own size.
    Headers can claim any length; what a file really holds is bounded by its bytes and by how well
    its format can compress. A read that would need more is refused with a MemoryException, so a
    damaged or crafted file never makes the plug-in reserve or decode gigabytes.

    Sample memory is 4 bytes per sample (single precision), all channels together.
*/

/** Allowed for every file whatever its size: short files with uneven channels or long silences
    stay readable. */
constexpr juce::int64 allowanceBytes = 8 << 20;

/** ".tovi": every sample costs 4 bytes of file, so a file whose channels are equally long fills
    about its own size; channels of unequal length widen the impulse, up to this factor. */
constexpr juce::int64 toviBytesPerFileByte = 4;

/** FLAC: audio compresses to about half; 16-bit audio that is mostly silence to a few percent,
    which gives 64 bytes of samples per byte of file. Only silence itself compresses further. */
constexpr juce::int64 flacBytesPerFileByte = 64;

/** Ogg Vorbis at its lowest quality gives about 60 bytes of samples per byte of music, quiet
    impulse tails several times more. */
constexpr juce::int64 vorbisBytesPerFileByte = 256;

/** Any other compressed format. WAV and AIFF need no factor: their length is capped by the bytes
    of sample data the file holds (at most 4 bytes of samples per byte, for 8-bit data). */
constexpr juce::int64 otherBytesPerFileByte = 64;

/** The most sample memory a file of fileBytes may take at that factor. */
constexpr juce::int64 maxSampleBytes (juce::int64 fileBytes, juce::int64 bytesPerFileByte) noexcept
{
    return allowanceBytes + (fileBytes > 0 ? fileBytes : 0) * bytesPerFileByte;
}

} // namespace VantLib::ImpulseMemoryBudget
