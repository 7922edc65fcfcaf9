#pragma once

#include "platform/VolumeProvider.h"

#include <map>

namespace tovi::test
{

/** Volumes that a test lays out: a name and a free figure per folder, an item belonging to the
    deepest of them that holds it. Keeps every question asked. */
class FakeVolumes : public VantLib::Platform::VolumeProvider
{
public:
    struct Volume
    {
        juce::String name;
        std::optional<juce::int64> available;
    };

    juce::String getVolumeName (const juce::File& item) const override
    {
        namedAt.add (item.getFullPathName());
        return volumeOf (item).name;
    }

    std::optional<juce::int64> getAvailableBytes (const juce::File& item) const override
    {
        measuredAt.add (item.getFullPathName());
        return volumeOf (item).available;
    }

    /** Volumes by the folder they begin at; an item below none of them is on an unnamed volume
        that cannot be measured. */
    std::map<juce::File, Volume> volumes;

    mutable juce::StringArray namedAt, measuredAt;

private:
    Volume volumeOf (const juce::File& item) const
    {
        const Volume* found = nullptr;
        int depth = -1;

        for (const auto& [folder, volume] : volumes)
        {
            const auto folderDepth = folder.getFullPathName().length();

            if ((item == folder || item.isAChildOf (folder)) && folderDepth > depth)
            {
                found = &volume;
                depth = folderDepth;
            }
        }

        return found != nullptr ? *found : Volume{};
    }
};

} // namespace tovi::test
