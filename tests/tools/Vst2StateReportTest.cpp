// A fresh instance that a VST 2 host gives mono input buses and resumes on a thread of its own,
// while the plug-in's message thread runs, never asks the host to save the project: neither the
// host's choice of buses nor what the instance settles into by following them is the user's.

#include "tools/ToolsTestSupport.h"
#include "tools/Vst2TestHost.h"

#include "framework/StateChangeReport.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <iostream>
#include <thread>

using tovi::test::Vst2TestHost;

namespace
{
constexpr double freshInstanceRate = 48000.0;
constexpr int freshInstanceBlockSize = 512;
constexpr int freshInstancesPerLayout = 50;
const char* const freshInstanceImpulse = "Church true stereo.tovi3";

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

/** Plays clicks until the kernel the preparation asked for sounds, then has the plug-in deliver
    every message it posted (JUCE's wrapper runs them on the caller's thread for effEditIdle), and
    again once a look at the state that met a busy state has been tried again. */
void settleFreshInstance (Vst2TestHost& host)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + 60000.0;

    while (! reverbFollowsAClick (host))
    {
        if (juce::Time::getMillisecondCounterHiRes() > end)
        {
            ADD_FAILURE() << "the reverb never sounded";
            break;
        }
    }

    host.dispatch (Vst2TestHost::effEditIdle);
    std::this_thread::sleep_for (
        std::chrono::milliseconds (2 * VantLib::VantAudioProcessor::StateChangeReport::retryMs));
    host.dispatch (Vst2TestHost::effEditIdle);
}

bool chunkNames (const juce::MemoryBlock& chunk, const juce::String& text)
{
    const auto* bytes = static_cast<const char*> (chunk.getData());
    const auto* name = text.toRawUTF8();
    return std::search (bytes, bytes + chunk.getSize(), name, name + text.getNumBytesAsUTF8()) !=
           bytes + chunk.getSize();
}
} // namespace

TEST (Vst2StateReport, freshInstancesOnMonoInputsResumedOnAHostThreadNeverAskToBeSaved)
{
    tovi::test::installLibraryForThisUser ({freshInstanceImpulse, "Church stereo.tovi3"});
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
        int displayUpdates = 0, followedTheInput = 0;
        std::atomic<bool> done{false};

        // The host's own thread; this one goes on delivering the test's own messages.
        std::thread hostThread (
            [&]
            {
                const juce::ScopeGuard finished{[&] { done = true; }};

                for (int instance = 0; instance < freshInstancesPerLayout; ++instance)
                {
                    Vst2TestHost host (module, freshInstanceRate, freshInstanceBlockSize);
                    ASSERT_TRUE (host.isOpen());
                    ASSERT_TRUE (host.setSpeakerArrangement (1, buses.outputs));
                    host.resume();
                    settleFreshInstance (host);

                    const auto callbacks = host.getCallbacks();
                    displayUpdates += (int) std::count (callbacks.begin(), callbacks.end(),
                                                        Vst2TestHost::audioMasterUpdateDisplay);

                    // The sibling made for the input replaced the default impulse, and is saved.
                    if (! chunkNames (host.getChunk(), freshInstanceImpulse))
                        ++followedTheInput;

                    host.close();
                }
            });

        EXPECT_TRUE (tovi::test::pumpMessagesUntil ([&] { return done.load(); }, 30 * 60 * 1000));
        hostThread.join();

        EXPECT_EQ (displayUpdates, 0);

        // Each instance is fresh when resumed unless the machine is very slow.
        EXPECT_GT (followedTheInput, 0);
        std::cout << buses.what << ": " << followedTheInput << " of " << freshInstancesPerLayout
                  << " instances followed their mono input\n";
    }
}
