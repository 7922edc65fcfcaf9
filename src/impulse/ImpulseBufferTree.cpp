/*
 * Converts impulse samples between an audio buffer and a tree whose block holds them channel after
 * channel. Writing packs the samples, scrambles the packed block and then stores it with its
 * counts; reading checks the counts against the block before it allocates, descrambles a copy and
 * unpacks that. Both directions rely on the same layout, byte order and key, so a change to one
 * must be matched in the other.
 */
#include "impulse/ImpulseBufferTree.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

namespace VantLib
{

namespace
{
/** A count as an int; none when the value cannot be one (a huge int64 or double would
    otherwise be truncated into something that happens to match the block). */
std::optional<juce::int64> readCount (const juce::var& value)
{
    // A missing count reads as 0, which makes the product of the counts 0, so only an empty block
    // can match it.
    if (value.isVoid())
        return 0;

    if (value.isInt() || value.isBool())
        return (juce::int64) (int) value;

    if (value.isInt64())
        return (juce::int64) value;

    if (value.isDouble())
    {
        const auto d = (double) value;

        // The range is tested before the cast because casting NaN or a double too large for the
        // integer is undefined. Fractions are cut off: 2.9 reads as 2.
        if (! std::isfinite (d) || std::abs (d) > (double) std::numeric_limits<int>::max())
            return std::nullopt;

        return (juce::int64) d;
    }

    if (value.isString())
        return value.toString().getLargeIntValue();

    return std::nullopt;
}

void writeLittleEndian (uint8_t* dest, uint32_t word) noexcept
{
    // Shifting works on the value, not on its storage, so the bytes come out in the same order on
    // any host: 0x11223344 is stored as 44 33 22 11.
    dest[0] = (uint8_t) word;
    dest[1] = (uint8_t) (word >> 8);
    dest[2] = (uint8_t) (word >> 16);
    dest[3] = (uint8_t) (word >> 24);
}
} // namespace

void scrambleSampleWords (void* data, size_t numBytes, uint64_t key) noexcept
{
    const auto start = (uint32_t) (key & 0xffffffffu);
    const auto step = (uint32_t) (key >> 32);
    auto* bytes = static_cast<uint8_t*> (data);

    uint32_t mask = start;

    // With start 5 and step 3 the masks are 5, 8, 11 and so on. For 10 bytes the loop handles
    // offsets 0 and 4 and leaves the last two bytes alone.
    for (size_t i = 0; i + 4 <= numBytes; i += 4, mask += step)
    {
        writeLittleEndian (bytes + i, juce::ByteOrder::littleEndianInt (bytes + i) ^ mask);
    }
}

std::unique_ptr<juce::AudioBuffer<float>> audioBufferFromValueTree (const juce::ValueTree& tree, uint64_t key)
{
    const juce::var data = tree.getProperty (ImpulseBufferTree::sampleData);
    const auto numChannels = readCount (tree.getProperty (ImpulseBufferTree::numChannels));
    const auto numSamples = readCount (tree.getProperty (ImpulseBufferTree::numSamples));

    const auto* block = data.getBinaryData();

    // The negations test whether a count could be read at all; a count of 0 passes.
    if (block == nullptr || ! numChannels || ! numSamples)
        return {};

    const auto channels = *numChannels, length = *numSamples;

    // At these limits 1024 * 2147483647 is below 2^41, so the byte count compared below fits 64
    // bits as well.
    if (channels < 0 || length < 0 || channels > ImpulseBufferTree::maxChannels ||
        length > std::numeric_limits<int>::max())
        return {};

    const auto count = channels * length; // cannot overflow: both are bounded above

    if ((juce::int64) block->getSize() != count * 4)
        return {};

    // Descrambling works in place and the block belongs to the tree's property, hence the copy.
    juce::MemoryBlock bytes (*block);

    if (key != 0 && count != 0)
        scrambleSampleWords (bytes.getData(), bytes.getSize(), key);

    auto result = std::make_unique<juce::AudioBuffer<float>> ((int) channels, (int) length);
    const auto* source = static_cast<const uint8_t*> (bytes.getData());

    for (int ch = 0; ch < (int) channels; ++ch)
    {
        auto* dest = result->getWritePointer (ch);
        // With 100 samples per channel, channel 1 starts at byte 400.
        const auto* channelBytes = source + (size_t) ch * (size_t) length * 4;

        for (juce::int64 i = 0; i < length; ++i)
        {
            const auto word = juce::ByteOrder::littleEndianInt (channelBytes + i * 4);
            // Copies the bit pattern; assigning the word to a float would convert its numeric
            // value instead.
            std::memcpy (dest + i, &word, 4);
        }
    }

    return result;
}

void audioBufferToValueTree (juce::ValueTree& tree, const juce::AudioBuffer<float>& buffer, double sampleRate,
                             uint64_t key)
{
    const auto channels = buffer.getNumChannels(), length = buffer.getNumSamples();
    juce::MemoryBlock bytes ((size_t) channels * (size_t) length * 4);
    auto* dest = static_cast<uint8_t*> (bytes.getData());

    for (int ch = 0; ch < channels; ++ch)
    {
        const auto* source = buffer.getReadPointer (ch);

        // dest is not reset between channels, which is what puts them back to back as the reader
        // expects.
        for (int i = 0; i < length; ++i, dest += 4)
        {
            uint32_t word;
            std::memcpy (&word, source + i, 4);
            writeLittleEndian (dest, word);
        }
    }

    if (key != 0)
        scrambleSampleWords (bytes.getData(), bytes.getSize(), key);

    tree.setProperty (ImpulseBufferTree::numChannels, channels, nullptr);
    tree.setProperty (ImpulseBufferTree::numSamples, length, nullptr);
    tree.setProperty (ImpulseBufferTree::sampleData, std::move (bytes), nullptr);
    tree.setProperty (ImpulseBufferTree::sampleRate, sampleRate, nullptr);
}

} // namespace VantLib
