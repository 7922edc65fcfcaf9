#include "support/MessageLoop.h"
#include "support/TemporaryHome.h"
#include "support/TestProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

using tovi::test::TestProcessor;

namespace
{
/** Saves a product value that belongs with the parameter values, so that a state mixed from
    two chunks shows. */
struct TaggedProcessor : public TestProcessor
{
    void saveState (juce::ValueTree& data) override { data.setProperty ("Tag", tag, nullptr); }
    void loadState (const juce::ValueTree& data, bool) override { tag = data.getProperty ("Tag", -1); }

    int tag = -1;
};

constexpr int numInputs = 4;

float valueOfInput (int input)
{
    return (float) (input + 1) / 10.0f;
}

juce::MemoryBlock makeInput (int input)
{
    TaggedProcessor source;
    source.tag = input;

    for (auto* parameter : source.getParameters())
        parameter->setValue (valueOfInput (input));

    juce::MemoryBlock chunk;
    source.getStateInformation (chunk);
    return chunk;
}

/** Whether a saved chunk is one of the inputs as a whole: its tag and all its parameters. */
bool isOneInput (const juce::MemoryBlock& chunk)
{
    const auto root = juce::ValueTree::readFromData (chunk.getData(), chunk.getSize());
    const int tag = root.getProperty ("Tag", -1);

    if (tag < 0 || tag >= numInputs)
        return false;

    const auto parameters = root.getChildWithName ("Parameters");

    for (const auto* key : {"id_GAIN", "id_MIX", "p2"})
        if (std::abs ((float) static_cast<double> (parameters[key]) - valueOfInput (tag)) > 1.0e-6f)
            return false;

    return true;
}

/** Runs the jobs on their own threads while the message loop runs (parameter refreshes and
    change messages happen there). A deadlock ends the program with a message from a watchdog
    thread, since blocked threads cannot be cleaned up. */
void runConcurrently (const std::vector<std::function<void()>>& jobs, int watchdogMs)
{
    std::atomic<int> finished{0};
    const auto allFinished = [&] { return finished == (int) jobs.size(); };

    std::thread watchdog (
        [&]
        {
            const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) watchdogMs;

            while (! allFinished())
            {
                if (juce::Time::getMillisecondCounter() > deadline)
                {
                    std::fprintf (stderr, "Deadlock: the state threads did not finish within %d ms\n",
                                  watchdogMs);
                    std::abort();
                }

                std::this_thread::sleep_for (std::chrono::milliseconds (10));
            }
        });

    std::vector<std::thread> threads;

    for (const auto& job : jobs)
        threads.emplace_back (
            [&finished, job]
            {
                job();
                ++finished;
            });

    tovi::test::pumpMessagesUntil (allFinished, watchdogMs * 2);

    for (auto& thread : threads)
        thread.join();

    watchdog.join();
}

/** The host's threads that call the processor (its audio thread, its saves), and the changes
    that its message thread makes only while none of them is inside a call: a host changes the
    bus layout with processing stopped, never beside a block or a save. */
class HostCalls
{
public:
    /** One call on a host thread, after any change under way; false, without a call, once the
        host has finished. */
    template <typename Call>
    bool run (Call&& call)
    {
        {
            std::unique_lock<std::mutex> lock (mutex);
            changeDone.wait (lock, [this] { return ! changing; });

            if (finished)
                return false;

            ++inside;
        }

        call();

        {
            const std::lock_guard<std::mutex> lock (mutex);
            --inside;
        }

        callDone.notify_all();
        return true;
    }

    /** Makes the change once no call is inside; new calls wait for it. */
    template <typename Change>
    void holdWhile (Change&& change)
    {
        {
            std::unique_lock<std::mutex> lock (mutex);
            changing = true;
            callDone.wait (lock, [this] { return inside == 0; });
            change();
            changing = false;
        }

        changeDone.notify_all();
    }

    /** Every later run returns false. */
    void finish()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        finished = true;
    }

private:
    std::mutex mutex;
    std::condition_variable callDone, changeDone;
    int inside = 0;
    bool changing = false, finished = false;
};
} // namespace

TEST (ProcessorStateThreading, hostLoadsInterleavedWithPresetLoadsAndSavesNeverMixStates)
{
    std::vector<juce::MemoryBlock> inputs;
    juce::Array<juce::File> presetFiles;
    const auto folder = tovi::test::makeTemporaryFolder ("presets");

    for (int i = 0; i < numInputs; ++i)
    {
        inputs.push_back (makeInput (i));
        presetFiles.add (folder.getChildFile ("Preset " + juce::String (i) + ".Tovi3Preset"));
        ASSERT_TRUE (presetFiles[i].replaceWithData (inputs.back().getData(), inputs.back().getSize()));
    }

    // The processor starts from one of the inputs, so that any save is one as a whole.
    TaggedProcessor processor;
    processor.prepareLikeHost (48000.0, 256);
    processor.setStateInformation (inputs[0].getData(), (int) inputs[0].getSize());
    std::atomic<bool> hostDone{false};
    std::atomic<int> mixedSaves{0}, saves{0};

    const auto host = [&]
    {
        for (int i = 0; i < 100; ++i)
        {
            const auto& chunk = inputs[(size_t) (i % numInputs)];
            processor.setStateInformation (chunk.getData(), (int) chunk.getSize());
        }

        hostDone = true;
    };

    const auto saveAndCheck = [&]
    {
        juce::MemoryBlock saved;
        processor.getStateInformation (saved);
        ++saves;

        if (! isOneInput (saved))
            ++mixedSaves;

        return saved;
    };

    // The host asks for the chunk too, for example when it saves the project automatically.
    const auto hostSaves = [&]
    {
        while (! hostDone)
            saveAndCheck();
    };

    const auto presetBox = [&]
    {
        for (int i = 0; ! hostDone || i < 20; ++i)
        {
            processor.loadStateFile (presetFiles[(i * 3) % numInputs], true);

            // The preset box saves what it got as a preset file, which the next loads read.
            const auto saved = saveAndCheck();
            presetFiles[i % numInputs].replaceWithData (saved.getData(), saved.getSize());
        }
    };

    runConcurrently ({host, hostSaves, presetBox}, 60000);

    juce::MemoryBlock final;
    processor.getStateInformation (final);
    EXPECT_TRUE (isOneInput (final));
    EXPECT_GT (saves.load(), 0);
    EXPECT_EQ (mixedSaves.load(), 0);
    EXPECT_EQ (processor.getSuspendCount(), 0);
    EXPECT_FALSE (processor.isProcessingSuspended());
}

TEST (ProcessorStateThreading, defaultStateRestoresAndPreparationsThatStoreItNeverDeadlock)
{
    /** Stores the default state while preparing, as the product does for a fresh mono input. */
    struct StoresDefaultWhilePreparing : public TestProcessor
    {
        void prepareEngine (int samplesPerBlock, double sampleRate) override
        {
            TestProcessor::prepareEngine (samplesPerBlock, sampleRate);
            storeDefaultState();
        }
    };

    StoresDefaultWhilePreparing processor;
    processor.prepareLikeHost (48000.0, 256);
    const auto chunk = makeInput (2);

    const auto preparations = [&]
    {
        for (int i = 0; i < 50; ++i)
            processor.reprepare (false);
    };

    const auto restores = [&]
    {
        for (int i = 0; i < 50; ++i)
            processor.restoreDefaultState();
    };

    const auto hostLoads = [&]
    {
        for (int i = 0; i < 50; ++i)
            processor.setStateInformation (chunk.getData(), (int) chunk.getSize());
    };

    const auto hostSaves = [&]
    {
        for (int i = 0; i < 50; ++i)
        {
            juce::MemoryBlock saved;
            processor.getStateInformation (saved);
        }
    };

    runConcurrently ({preparations, restores, hostLoads, hostSaves}, 60000);

    EXPECT_EQ (processor.getSuspendCount(), 0);
    EXPECT_TRUE (processor.isPrepared());
    EXPECT_EQ (processor.getActivePreset(), "");
}

TEST (ProcessorStateThreading, savingInALoopWhileTheHostKeepsFlippingTheLayoutNeverDeadlocks)
{
    /** Stores the default state while preparing, as the product does for a fresh mono input. */
    struct StoresDefaultWhilePreparing : public TestProcessor
    {
        void prepareEngine (int samplesPerBlock, double sampleRate) override
        {
            TestProcessor::prepareEngine (samplesPerBlock, sampleRate);
            storeDefaultState();
        }
    };

    /** The host's message thread changes the input layout as hosts do: with its audio thread
        and its saves held between two calls, and without preparing. It flips again once the
        message thread has prepared for the layout that the audio thread found. */
    struct HostFlipsLayout : public juce::Timer
    {
        HostFlipsLayout (TestProcessor& processorToUse, HostCalls& callsToHold)
            : processor (processorToUse)
            , calls (callsToHold)
        {
        }

        ~HostFlipsLayout() override { stopTimer(); }

        void timerCallback() override
        {
            if (processor.prepareCalls == preparationsAtLastFlip)
                return;

            calls.holdWhile (
                [this]
                {
                    auto layout = processor.getBusesLayout();
                    layout.inputBuses.getReference (0) =
                        mono ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
                    processor.setBusesLayout (layout);
                });

            mono = ! mono;
            preparationsAtLastFlip = processor.prepareCalls;

            if (++flips == flipsToRun)
            {
                stopTimer();
                calls.finish();
            }
        }

        const int flipsToRun = 50;
        TestProcessor& processor;
        HostCalls& calls;
        bool mono = true;
        int flips = 0;
        int preparationsAtLastFlip = 0;
    };

    StoresDefaultWhilePreparing processor;
    processor.prepareLikeHost (48000.0, 64);
    HostCalls calls;
    std::atomic<int> saves{0}, blocks{0};

    const auto audio = [&]
    {
        juce::AudioBuffer<float> buffer (2, 64);

        const auto block = [&]
        {
            buffer.clear();
            processor.runBlock (buffer);
            ++blocks;
        };

        while (calls.run (block))
            std::this_thread::sleep_for (std::chrono::microseconds (500));
    };

    const auto hostSaves = [&]
    {
        const auto save = [&]
        {
            juce::MemoryBlock saved;
            processor.getStateInformation (saved);
            ++saves;
        };

        while (calls.run (save))
            continue;
    };

    // The message thread (this one) flips the layout and prepares for each layout the audio
    // thread finds, storing the default state meanwhile.
    HostFlipsLayout host (processor, calls);
    host.startTimer (1);
    runConcurrently ({audio, hostSaves}, 60000);

    EXPECT_EQ (host.flips, host.flipsToRun);
    EXPECT_GT (saves.load(), 0);
    EXPECT_GT (blocks.load(), 0);
    EXPECT_GE (processor.prepareCalls, host.flipsToRun) << "the message thread prepared for the layouts";
    EXPECT_EQ (processor.getSuspendCount(), 0);
}
