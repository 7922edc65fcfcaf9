#pragma once

// A file library for impulse-location tests: a base folder and an identifier, nothing in memory
// unless a container is given.

#include "core/FileAccessCallback.h"

namespace tovi::test
{

class FolderCallback : public VantLib::FileAccessCallback
{
public:
    FolderCallback (const juce::String& folder, const juce::String& id)
        : base (folder)
        , libraryId (id)
    {
    }

    juce::String getBaseDirectoryPath() override { return base; }
    juce::String getLibraryId() override { return libraryId; }

    MemoryData getMemoryData (const juce::String& identifier) override
    {
        if (identifier != memoryIdentifier || memory.getSize() == 0)
            return {};

        return {identifier, memory.getData(), (juce::int32) memory.getSize()};
    }

    juce::String base, libraryId;

    /** Handed out by getMemoryData for exactly this identifier. */
    juce::String memoryIdentifier;
    juce::MemoryBlock memory;
};

} // namespace tovi::test
