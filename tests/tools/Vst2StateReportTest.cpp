// A fresh instance that a VST 2 host gives mono input buses and resumes on a thread of its own,
// while the plug-in's message thread runs, never asks the host to save the project: neither the
// host's choice of buses nor what the instance settles into by following them is the user's.

#include "tools/ToolsTestSupport.h"
#include "tools/Vst2TestHost.h"

#include "framework/StateReportQuery.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <iostream>
#include <thread>

using tovi::test::Vst2TestHost;

namespace
{
constexpr double freshInstanceRate = 48000.0;
constexpr int freshInstanceBlockSize = 512;
constexpr int freshInstancesPerLayout = 50;
const char* const freshInstanceImpulse = "Church true stereo.tovi3";
const char* const stereoSibling = "Church stereo.tovi3";

/** Instances made at most to find the fresh ones, for a machine that often resumes one too late. */
constexpr int mostInstancesPerLayout = 4 * freshInstancesPerLayout;

/** A click through the instance: whether anything follows it a block later, where the dry
    click is over and only the reverb's kernel can sound. */
bool reverbFollowsAClick (Vst2TestHost& host)
{
    juce::AudioBuffer<float> click (2, 4 * freshInstanceBlockSize);
    click.clear();
    click.setSample (0, 0, 1.0f);
    click.setSample (1, 0, 1.0f);
    return host.process (click).getMagnitude (freshInstanceBlockSize, 3 * freshInstanceBlockSize) > 0.0f;
}

/** Calls the condition on this (the host's) thread until it holds; false past the time-out. */
bool waitOnHostThreadUntil (const std::function<bool()>& condition, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + timeoutMs;

    while (! condition())
    {
        if (juce::Time::getMillisecondCounterHiRes() > end)
            return false;

        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }

    return true;
}

/** Plays clicks until the reverb sounds, then has the plug-in deliver every message it posted
    (JUCE's wrapper runs them on the caller's thread for effEditIdle) until its report of state
    changes owes no look: none waiting, none tried again while a build holds the state, none
    telling the host. Every report of the instance's start-up has then reached the host. */
void settleFreshInstance (Vst2TestHost& host)
{
    EXPECT_TRUE (waitOnHostThreadUntil ([&] { return reverbFollowsAClick (host); }, 60000))
        << "the reverb never sounded";

    EXPECT_TRUE (waitOnHostThreadUntil (
        [&]
        {
            host.dispatch (Vst2TestHost::effEditIdle);
            return host.dispatch (Vst2TestHost::effVendorSpecific, VantLib::StateReportQuery::index,
                                  VantLib::StateReportQuery::value) == 1;
        },
        60000))
        << "the report of state changes never came to rest";
}

bool chunkNames (const juce::MemoryBlock& chunk, const juce::String& text)
{
    const auto* bytes = static_cast<const char*> (chunk.getData());
    const auto* name = text.toRawUTF8();
    return std::search (bytes, bytes + chunk.getSize(), name, name + text.getNumBytesAsUTF8()) !=
           bytes + chunk.getSize();
}

/** Whether the instance is still fresh: the fresh period ends once and only a state load starts
    it again, so an instance fresh after its resume was fresh while the resume prepared it. */
bool isStillFresh (Vst2TestHost& host)
{
    const auto chunk = host.getChunk();
    return (bool) juce::ValueTree::readFromData (chunk.getData(), chunk.getSize())
        .getProperty ("StateIsFresh", false);
}
} // namespace

TEST (Vst2StateReport, freshInstancesOnMonoInputsResumedOnAHostThreadNeverAskToBeSaved)
{
    tovi::test::installLibraryForThisUser ({freshInstanceImpulse, stereoSibling});
    const auto module = tovi::test::getVstPlugin();

    struct Buses
    {
        const char* what;
        int outputs;
    };

    const Buses allBuses[] = {{"mono to stereo", 2}, {"mono", 1}};

    for (const auto& buses : allBuses)
    {
        SCOPED_TRACE (buses.what);
        int made = 0, displayUpdates = 0, fresh = 0, followedTheInput = 0;
        std::atomic<bool> done{false};

        // The host's own thread; this one goes on delivering the test's own messages.
        std::thread hostThread (
            [&]
            {
                const juce::ScopeGuard finished{[&] { done = true; }};

                // An instance is fresh for 4 s from its construction; on a busy machine its resume
                // may come later, and it then has no input to follow. Such an instance still must
                // not report; another is made in its place until as many fresh ones have been seen.
                for (; fresh < freshInstancesPerLayout && made < mostInstancesPerLayout; ++made)
                {
                    Vst2TestHost host (module, freshInstanceRate, freshInstanceBlockSize);
                    ASSERT_TRUE (host.isOpen());
                    ASSERT_TRUE (host.setSpeakerArrangement (1, buses.outputs));
                    host.resume();
                    const auto wasFresh = isStillFresh (host);
                    settleFreshInstance (host);

                    // The stereo sibling made for the input replaced the default impulse, and is saved.
                    const auto chunk = host.getChunk();

                    if (wasFresh)
                    {
                        ++fresh;

                        if (chunkNames (chunk, stereoSibling) && ! chunkNames (chunk, freshInstanceImpulse))
                            ++followedTheInput;
                    }

                    // After the close no callback comes: every one the instance made is counted.
                    host.close();
                    const auto callbacks = host.getCallbacks();
                    displayUpdates += (int) std::count (callbacks.begin(), callbacks.end(),
                                                        Vst2TestHost::audioMasterUpdateDisplay);
                }
            });

        EXPECT_TRUE (tovi::test::pumpMessagesUntil ([&] { return done.load(); }, 30 * 60 * 1000));
        hostThread.join();

        EXPECT_EQ (displayUpdates, 0);
        EXPECT_EQ (fresh, freshInstancesPerLayout)
            << "of " << made << " instances only these were still fresh when resumed";
        EXPECT_EQ (followedTheInput, fresh);
        std::cout << buses.what << ": " << followedTheInput << " of " << fresh
                  << " instances fresh when resumed followed their mono input (" << made << " made)\n";
    }
}
