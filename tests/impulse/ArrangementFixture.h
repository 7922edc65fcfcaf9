/*
 * Gives the arrangement tests a temporary folder with two libraries, an arrangement that uses both
 * and writers that fill them with impulse files. wave() and tovi3() store the same signal(), so a
 * test can compute the expected samples instead of keeping them. Each writer returns a full path,
 * which goes to the arrangement through setFiles(), or through itemsOf() and restore() when items
 * must point to missing files or tracks.
 */
#pragma once

#include "core/Settings.h"
#include "impulse/AudioFileArrangement.h"
#include "impulse/ImpulseContainer.h"
#include "support/FolderCallback.h"
#include "support/TemporaryHome.h"
#include "support/WaveFileWriter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tovi::test
{

/** Counts the change notices it sends. */
class CountingArrangement : public VantLib::AudioFileArrangement
{
public:
    using AudioFileArrangement::AudioFileArrangement;

    int changeCount = 0;

protected:
    void itemsChanged() override
    {
        ++changeCount;
        AudioFileArrangement::itemsChanged();
    }
};

/** Two libraries (the user folder first, then the content library) in a temporary folder, an
    arrangement on them and writers for impulse files. */
struct ArrangementFixture : public ::testing::Test
{
    // The order of these members matters: the libraries lie in folder, and the arrangement is
    // given pointers to both. Initialised in this order and destroyed in reverse, the libraries
    // exist before the arrangement and outlive it.
    juce::File folder = makeTemporaryFolder ("arrangement");
    FolderCallback user{folder.getChildFile ("User").getFullPathName(), "ToviUserImpulsesDirectory"};
    FolderCallback content{folder.getChildFile ("Content").getFullPathName(), "Tovi3ContentLibrary"};
    CountingArrangement arrangement{{&user, &content}};

    /** Channel ch of the test signal: a decaying sine that differs per channel. */
    static float signal (int ch, int i)
    {
        // The phase ch sets the channels apart from the first sample on: signal (0, 0) is 0,
        // signal (1, 0) about 0.42. The value stays within 0.5, so nothing clips.
        return (float) (0.5 * std::exp (-0.0005 * i) * std::sin (0.01 * (ch + 1) * i + ch));
    }

    juce::String wave (const juce::String& name, int channels, int samples, double rate = 48000.0)
    {
        const auto file = folder.getChildFile (name);
        file.getParentDirectory().createDirectory();
        EXPECT_TRUE (writeFloatWave (file, channels, samples, rate, signal));
        return file.getFullPathName();
    }

    juce::String tovi3 (const juce::String& name, int channels, int samples, double rate = 48000.0,
                        const juce::MemoryBlock& picture = {})
    {
        VantLib::AudioSampleBufferVant impulse (channels, samples, rate);
        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < samples; ++i)
                impulse.samples.setSample (ch, i, signal (ch, i));

        const auto file = folder.getChildFile (name);
        file.getParentDirectory().createDirectory();
        VantLib::Settings attributes ("ImpulseFileAttributes");
        juce::String error;
        VantLib::writeImpulseContainer (file, impulse, attributes, picture, error);
        EXPECT_TRUE (error.isEmpty()) << error;
        return file.getFullPathName();
    }

    juce::String garbage (const juce::String& name)
    {
        const auto file = folder.getChildFile (name);
        file.getParentDirectory().createDirectory();
        EXPECT_TRUE (file.replaceWithText ("not an impulse at all, whatever the name says"));
        return file.getFullPathName();
    }

    void setFiles (const juce::StringArray& paths)
    {
        juce::String error;
        // A failed ASSERT only leaves this helper, the calling test runs on.
        ASSERT_TRUE (arrangement.setFiles (paths, true, &error)) << error;
        ASSERT_TRUE (error.isEmpty()) << error;
    }

    /** Items for restore: (path, track) pairs, each located on the fixture's libraries. */
    std::vector<VantLib::AudioFileArrangement::Item>
    itemsOf (std::initializer_list<std::pair<juce::String, int>> entries)
    {
        std::vector<VantLib::AudioFileArrangement::Item> result;
        for (const auto& [path, track] : entries)
            result.emplace_back (VantLib::MultiPlatformFileLocation (path, {&user, &content}), track);
        return result;
    }
};

} // namespace tovi::test
