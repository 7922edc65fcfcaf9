#pragma once

#include "exchange/CreationQueue.h"
#include "exchange_threading/TestKernel.h"
#include "support/RealtimeGuard.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <sys/resource.h>
#include <thread>
#include <vector>

namespace tovi::test
{

using Processor = VantLib::TransitionKernelProcessor<TestKernel>;
using KernelStock = VantLib::CreationQueue<TestKernel, juce::CriticalSection>;

/** The owner side: hands out stocked kernels with fresh keys, counts syncs. */
struct TestCallback : public VantLib::TransitionKernelProcessorCallback<TestKernel>
{
    TestKernel* kernelNeeded() override
    {
        ++requests;
        auto* kernel = stock != nullptr ? stock->take() : nullptr;

        if (kernel != nullptr)
            kernel->key = nextKey++;

        return kernel;
    }

    void syncKernel (TestKernel*) override { ++syncs; }

    KernelStock* stock = nullptr;
    std::atomic<int> requests{0};
    int syncs = 0;
    int nextKey = 100;
};

/** The calling thread's voluntary context switches so far: sleeping or waiting on anything
    makes one. */
inline long voluntaryContextSwitches()
{
    rusage usage{};
    getrusage (RUSAGE_THREAD, &usage);
    return usage.ru_nvcsw;
}

inline bool waitUntil (const std::function<bool()>& condition, int timeoutMs = 10000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);

    while (! condition())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;

        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }

    return true;
}

/** A transition processor at 1000 Hz with the convolution model's timing: start delay 20 s,
    pre-roll 0.25 s, cross-fade 1 s. The test thread plays the audio thread. */
class KernelExchange : public ::testing::Test
{
protected:
    static constexpr double sampleRate = 1000.0;
    static constexpr int transitionLength = 1000; // max (1, (int) sampleRate)
    static constexpr int preRollLength = 250;     // (int) (sampleRate * 0.25)
    static constexpr int startDelay = 20000;      // (int) (sampleRate * 20.0)

    void SetUp() override
    {
        KernelLog::reset();
        processor = std::make_unique<Processor> (callbackLock, 3, &callback);
        setTiming (startDelay, preRollLength);
        processor->setTransitionLength (transitionLength);
        processor->prepareBackupBuffer (2, maxBlock);
        processor->flushIncomingKernels();
    }

    void TearDown() override
    {
        processor.reset();
        EXPECT_EQ (KernelLog::constructed.load(), KernelLog::deleted.load());
    }

    void setTiming (int newStartDelay, int newPreRoll)
    {
        processor->setStartDelay (newStartDelay);
        processor->setPreRollLength (newPreRoll);
    }

    /** A kernel built at once on this thread and made current, as preparation does. */
    TestKernel* installBuiltKernel (int key, float level)
    {
        auto* kernel = new TestKernel (key, level);
        kernel->setOwner (processor.get());
        kernel->startThreadInit (0, 0);
        processor->installKernel (kernel);
        return kernel;
    }

    /** Adds a kernel that is built at once on this thread (start delay 0). */
    TestKernel* addBuiltKernel (int key, float level)
    {
        const int delay = processor->getStartDelay();
        processor->setStartDelay (0);
        auto* kernel = new TestKernel (key, level);
        processor->addKernel (kernel);
        processor->setStartDelay (delay);
        return kernel;
    }

    /** One block of n samples with the callback lock held; the output starts as garbage (0.5)
        and the input is silence. Returns the output's first channel. */
    const float* process (int n)
    {
        for (int c = 0; c < outBuffer.getNumChannels(); ++c)
            juce::FloatVectorOperations::fill (outBuffer.getWritePointer (c), 0.5f, n);

        const VantLib::AudioView in = VantLib::AudioView (inBuffer).getSubBlock (0, (size_t) n);
        const auto hostLock = lockAsTheHost();
        processor->processBlock (VantLib::AudioView (outBuffer).getSubBlock (0, (size_t) n), &in);
        return outBuffer.getReadPointer (0);
    }

    /** The callback lock, taken as the host takes it around every block: a RealtimeGuard armed
        on this thread does not count it. */
    juce::ScopedLock lockAsTheHost()
    {
        const RealtimeGuard::ScopedPause hostSide;
        return juce::ScopedLock (callbackLock);
    }

    /** Processes blocks (sleeping a little between them) until the condition holds. */
    bool processUntil (const std::function<bool()>& condition, int blockSize = 50, int maxBlocks = 5000)
    {
        for (int i = 0; i < maxBlocks; ++i)
        {
            if (condition())
                return true;

            process (blockSize);
            std::this_thread::sleep_for (std::chrono::microseconds (200));
        }

        return condition();
    }

    /** Plays blocks of 50 samples on an audio thread of its own while a build is held on the gate,
        handing each block's output to afterBlock there. Returns the numbers of the calls that made
        a voluntary context switch. Calls that have not all come back within a generous time are
        waiting for the build: the gate is then opened so that they can, and the test fails. */
    std::vector<int> playWhileBuildIsHeld (int numBlocks, juce::WaitableEvent& gate,
                                           const std::function<void (const float*)>& afterBlock)
    {
        std::vector<int> callsThatSwitched;
        juce::WaitableEvent finished (true);

        std::thread audio (
            [&]
            {
                for (int block = 0; block < numBlocks; ++block)
                {
                    const long before = voluntaryContextSwitches();
                    const float* out = process (50);

                    if (voluntaryContextSwitches() != before)
                        callsThatSwitched.push_back (block);

                    afterBlock (out);
                }

                finished.signal();
            });

        const bool cameBack = finished.wait (60000);

        if (! cameBack)
            gate.signal();

        audio.join();
        EXPECT_TRUE (cameBack) << "an audio call waited for the held build";
        return callsThatSwitched;
    }

    static constexpr int maxBlock = 4096;

    juce::CriticalSection callbackLock;
    TestCallback callback;
    juce::AudioBuffer<float> inBuffer{2, maxBlock}, outBuffer{2, maxBlock};
    std::unique_ptr<Processor> processor;

public:
    KernelExchange() { inBuffer.clear(); }
};

} // namespace tovi::test
