#pragma once

#include <juce_core/juce_core.h>

namespace VantLib
{

/** One library of impulse files: the base folder that stored relative paths resolve against, and
    the identifier stored with them. */
class FileAccessCallback
{
public:
    /** Impulse data that a library keeps in memory instead of in a file. */
    struct MemoryData
    {
        juce::String name;
        const void* data = nullptr;
        juce::int32 size = 0;
    };

    virtual ~FileAccessCallback() = default;

    /** The library's base folder; empty when it is not configured. */
    virtual juce::String getBaseDirectoryPath() = 0;

    /** The library's identifier, stored with every path relative to it. */
    virtual juce::String getLibraryId() = 0;

    /** Nothing, unless the library keeps impulses in memory. */
    virtual MemoryData getMemoryData (const juce::String& identifier)
    {
        juce::ignoreUnused (identifier);
        return {};
    }
};

} // namespace VantLib
