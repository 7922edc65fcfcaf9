/*
 * Stresses one arrangement of wave files from several threads: the test's own thread keeps
 * replacing the files while a builder thread makes audio buffers under the item lock and a watcher
 * reads without it. Two more threads compare and assign a pair of file locations in opposite
 * orders. An atomic flag stops the four threads, and atomic counters carry the builder's results
 * to the checks after the joins.
 */
#include "impulse/AudioFileArrangement.h"

#include "support/FolderCallback.h"
#include "support/MessageLoop.h"
#include "support/TemporaryHome.h"
#include "support/WaveFileWriter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using tovi::test::FolderCallback;
using VantLib::AudioFileArrangement;
using VantLib::MultiPlatformFileLocation;

namespace
{
// The level depends on the channel alone: 0.125 in channel 0, up to 0.5 in channel 3 of the quad
// file.
float level (int ch, int)
{
    return 0.125f * (float) (ch + 1);
}

struct Listener : public juce::ChangeListener
{
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
    int count = 0;
};
} // namespace

TEST (ArrangementThreading, aBuildThreadReadsWhileTheMessageThreadReplacesTheFiles)
{
    const auto folder = tovi::test::makeTemporaryFolder ("threads");
    FolderCallback user (folder.getChildFile ("User").getFullPathName(), "ToviUserImpulsesDirectory");
    FolderCallback content (folder.getChildFile ("Content").getFullPathName(), "Tovi3ContentLibrary");

    juce::StringArray paths;
    for (const auto& [name, channels] :
         {std::pair<const char*, int>{"User/Stereo.wav", 2}, {"User/Mono.wav", 1}, {"Content/Quad.wav", 4}})
    {
        const auto file = folder.getChildFile (name);
        file.getParentDirectory().createDirectory();
        ASSERT_TRUE (tovi::test::writeFloatWave (file, channels, 64, 48000.0, level));
        paths.add (file.getFullPathName());
    }

    // The sets differ in length and channel counts, and the last names the mono file twice, so the
    // builder also meets a duplicate when it compares the distinct locations with the distinct
    // paths.
    const juce::StringArray sets[] = {{paths[0], paths[1]}, {paths[2]}, {paths[1], paths[0], paths[1]}};

    AudioFileArrangement arrangement ({&user, &content});
    Listener listener;
    arrangement.addChangeListener (&listener);
    ASSERT_TRUE (arrangement.setFiles (sets[0], true, nullptr));

    std::atomic<bool> stop{false};
    std::atomic<int> builds{0}, failures{0};

    std::thread builder (
        [&]
        {
            while (! stop)
            {
                // Holding the item lock, the list cannot change between these calls.
                const juce::ScopedLock sl (arrangement.getItemLock());
                const auto channels = arrangement.getNumChannels();
                const auto hash = arrangement.getHashCode();

                juce::String errors;
                bool resampled = false, truncated = false;
                const auto impulse =
                    arrangement.createAudioBuffer (true, errors, resampled, truncated, 44100.0, 1.0);

                // 48000 is the rate the files were written with, and it has to be reported even
                // though the build asks for 44100.
                const bool consistent = impulse != nullptr && impulse->samples.getNumChannels() == channels &&
                                        errors.isEmpty() && arrangement.getHashCode() == hash &&
                                        arrangement.getSampleRate() == 48000.0 &&
                                        arrangement.getFileLocations (true).size() ==
                                            (size_t) arrangement.getDistinctFilePaths().size();
                failures += consistent ? 0 : 1;
                ++builds;
            }
        });

    // Readers that need no item lock, and comparisons in both orders.
    std::thread watcher (
        [&]
        {
            while (! stop)
            {
                juce::ignoreUnused (arrangement.getHashCode(), arrangement.getFileNamesText());

                if (auto item = arrangement.getItem (0))
                    juce::ignoreUnused (item->location.getIdentityString());
            }
        });

    // Two threads using the pair in opposite orders would hang here if an operation held one
    // operand's lock while it waited for the other's.
    MultiPlatformFileLocation a (paths[0], {&user, &content}), b (paths[2], {&user, &content});
    std::thread comparerA (
        [&]
        {
            while (! stop)
            {
                juce::ignoreUnused (a == b);
                a = b;
            }
        });
    std::thread comparerB (
        [&]
        {
            while (! stop)
            {
                juce::ignoreUnused (b == a);
                b = a;
            }
        });

    // At least 300 rounds run, and more while the builder has under 20 builds; the cap of 100000
    // ends the loop even if the builder is stuck. The checks inside are non-fatal because an
    // ASSERT would return with the threads still joinable, and their destructors would then call
    // std::terminate.
    for (int round = 0; round < 300 || (builds < 20 && round < 100000); ++round)
    {
        const auto& files = sets[round % 3];
        EXPECT_TRUE (arrangement.setFiles (files, true, nullptr));

        if (round % 5 == 0)
            arrangement.replaceLocation (arrangement.getFileLocations (true).front(), paths[1]);

        if (round % 7 == 0)
        {
            EXPECT_TRUE (arrangement.setFiles ({paths[1]}, false, nullptr));
        }

        if (round % 10 == 0)
            tovi::test::pumpMessagesFor (1);
    }

    stop = true;
    builder.join();
    watcher.join();
    comparerA.join();
    comparerB.join();

    EXPECT_EQ (failures.load(), 0);
    EXPECT_GE (builds.load(), 20);
    EXPECT_TRUE (tovi::test::pumpMessagesUntil ([&] { return listener.count > 0; }, 2000));
    // The listener is declared after the arrangement and so is destroyed first; it has to be
    // unregistered before that.
    arrangement.removeChangeListener (&listener);
}
