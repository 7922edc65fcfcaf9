#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace VantLib::Platform
{

/** Tells which volume holds an existing file or folder and how much room it has. The system's
    answers come from SystemVolumes; tests give their own. */
class VolumeProvider
{
public:
    virtual ~VolumeProvider() = default;

    /** The name of the volume that holds the existing item; empty when it cannot be named. */
    virtual juce::String getVolumeName (const juce::File& existingItem) const = 0;

    /** The bytes an ordinary user may still write on that volume; none when it cannot be read. */
    virtual std::optional<juce::int64> getAvailableBytes (const juce::File& existingItem) const = 0;
};

} // namespace VantLib::Platform
