#pragma once

// A host's calls, and its save of a plug-in's state, made on the host's own thread while the
// message thread runs.

#include "support/MessageLoop.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

namespace tovi::test
{

/** Runs a call as a host makes it, on a thread of its own, while the calling (message) thread
    delivers messages; a call that does not end within a minute fails the test. */
inline void callOnHostThread (const std::function<void()>& call)
{
    std::atomic<bool> done{false};
    std::thread host (
        [&]
        {
            call();
            done = true;
        });

    const auto ended = pumpMessagesUntil ([&done] { return done.load(); }, 60000);
    host.join();
    EXPECT_TRUE (ended) << "the host's call ended";
}

/** The chunk getStateInformation gives on a thread of its own, the message loop running on the
    calling (message) thread meanwhile. */
inline juce::MemoryBlock saveOnHostThread (juce::AudioProcessor& processor)
{
    juce::MemoryBlock chunk;
    callOnHostThread ([&] { processor.getStateInformation (chunk); });
    return chunk;
}

/** "activePresetModified" of the permanent data a host's save stores, read with JUCE's own
    reader (fine for a chunk the test made); false when absent, with a failure. */
inline bool savedPresetModifiedFlag (juce::AudioProcessor& processor)
{
    const auto chunk = saveOnHostThread (processor);
    const auto permanent = juce::ValueTree::readFromData (chunk.getData(), chunk.getSize())
                               .getChildWithName ("VantAudioProcessorData")
                               .getChildWithName ("PermanentData");
    EXPECT_TRUE (permanent.hasProperty ("activePresetModified"));
    return static_cast<bool> (permanent.getProperty ("activePresetModified", false));
}

/** A clock that stands still until the test moves it, for timers a test steps (setClock). */
struct SteppedClock
{
    std::function<double()> function()
    {
        return [this] { return now.load(); };
    }

    void advance (double milliseconds) { now = now.load() + milliseconds; }

    std::atomic<double> now{1.0e6};
};

} // namespace tovi::test
