/*
 * Packs presets into one block of bytes and unpacks them again. Each record is a zero-terminated
 * UTF-8 name, a 4-byte little-endian size and the data, so "Hall" with 10 bytes takes 5 + 4 + 10 =
 * 19. Reading stops at the first incomplete record and returns the presets before it.
 */
#include "reverb/Tovi3FactoryPresetArchive.h"

#include <cstring>

juce::MemoryBlock Tovi3FactoryPresetArchive::write (const juce::Array<FactoryPreset>& presets)
{
    juce::MemoryOutputStream stream;

    for (const auto& preset : presets)
    {
        stream.writeString (preset.name);
        stream.writeInt (static_cast<int> (preset.data.getSize()));
        stream.write (preset.data.getData(), preset.data.getSize());
    }

    return stream.getMemoryBlock();
}

juce::Array<Tovi3FactoryPresetArchive::FactoryPreset> Tovi3FactoryPresetArchive::read (const void* data,
                                                                                       size_t size)
{
    juce::Array<FactoryPreset> presets;
    const auto* bytes = static_cast<const char*> (data);
    size_t position = 0;

    while (bytes != nullptr && position < size)
    {
        const auto* nameEnd = static_cast<const char*> (std::memchr (bytes + position, 0, size - position));

        if (nameEnd == nullptr)
            break;

        const auto nameLength = static_cast<size_t> (nameEnd - (bytes + position));
        const auto sizeStart = position + nameLength + 1;

        // The terminator lies inside the block, so sizeStart is at most size and the subtraction
        // cannot wrap.
        if (size - sizeStart < 4)
            break;

        const auto dataSize = static_cast<size_t> (juce::ByteOrder::littleEndianInt (bytes + sizeStart));
        const auto dataStart = sizeStart + 4;

        // Comparing with the bytes left avoids a sum that a huge stored size could overflow.
        if (dataSize > size - dataStart)
            break;

        presets.add ({juce::String::fromUTF8 (bytes + position, static_cast<int> (nameLength)),
                      juce::MemoryBlock (bytes + dataStart, dataSize)});
        position = dataStart + dataSize;
    }

    return presets;
}
