#pragma once

#include "platform/VolumeProvider.h"

namespace VantLib::Platform
{

/** Volumes as Linux mounts them: a volume is named by its mount point, the path at which
    "/proc/self/mountinfo" lists the mount that holds the item (same device number, the longest
    mount point that contains the item's canonical path; the later of equal ones, which hides the
    earlier). The room is statvfs's f_bavail blocks of f_frsize bytes.
*/
class SystemVolumes : public VolumeProvider
{
public:
    juce::String getVolumeName (const juce::File& existingItem) const override;
    std::optional<juce::int64> getAvailableBytes (const juce::File& existingItem) const override;

    /** The mount point that the mountinfo text gives for a canonical path on the device with
        these numbers; empty when no line fits. Octal escapes of the text ("\040" for a blank)
        are decoded. */
    static juce::String findMountPoint (const juce::String& mountInfo, unsigned int deviceMajor,
                                        unsigned int deviceMinor, const juce::String& canonicalPath);
};

} // namespace VantLib::Platform
