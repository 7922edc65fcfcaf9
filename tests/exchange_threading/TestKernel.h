/*
 * Supplies a kernel whose behaviour a test scripts, and a log shared by the whole process that
 * outlives the kernels. A test sets the public fields before handing the kernel over; the build,
 * the audio call and the destructor act on them and leave their results in other fields or in the
 * log. Kernels can be deleted on a different thread from the one that reads the log, so its
 * counters are atomic and its list has a mutex.
 */
#pragma once

#include "exchange/TransitionKernelProcessor.h"

#include <array>
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace tovi::test
{

/** Where and how often test kernels were made and deleted. */
struct KernelLog
{
    struct Deletion
    {
        int key;
        std::string threadName;
        juce::Thread::ThreadID threadId;
    };

    static void reset()
    {
        constructed = 0;
        deleted = 0;
        // A kernel still alive here adds to the list and to deleted later, so a clean count needs
        // the earlier kernels gone.
        const std::lock_guard<std::mutex> lock (mutex);
        deletions.clear();
    }

    static std::vector<Deletion> getDeletions()
    {
        // Returns a copy, so the caller can walk it while other kernels go on being deleted.
        const std::lock_guard<std::mutex> lock (mutex);
        return deletions;
    }

    static bool wasDeleted (int key)
    {
        for (const auto& d : getDeletions())
            if (d.key == key)
                return true;

        return false;
    }

    static inline std::atomic<int> constructed{0};
    static inline std::atomic<int> deleted{0};
    static inline std::mutex mutex;
    static inline std::vector<Deletion> deletions;
};

/** A kernel whose output is a constant level (or its input times the level), whose build can be
    held on a gate, made to last, or made to throw, and which records what happens to it. */
class TestKernel : public VantLib::TransitionKernelProcessor<TestKernel>::KernelWithThreadInit
{
public:
    explicit TestKernel (int keyToUse = 0, float levelToUse = 1.0f)
        : key (keyToUse)
        , level (levelToUse)
    {
        ++KernelLog::constructed;
    }

    ~TestKernel() override
    {
        // threadInit() reads members of this class, so a build has to end before they are
        // destroyed.
        stopBuild();

        if (destructorGate != nullptr)
        {
            // Set before the wait, so a test can tell that the deleting thread is now held here.
            destructorEntered = true;
            destructorGate->wait (-1);
        }

        // Null on a thread that JUCE did not start; the name is then empty but the ID still
        // counts.
        const auto* thread = juce::Thread::getCurrentThread();
        {
            const std::lock_guard<std::mutex> lock (KernelLog::mutex);
            KernelLog::deletions.push_back (
                {key, thread != nullptr ? thread->getThreadName().toStdString() : std::string(),
                 juce::Thread::getCurrentThreadId()});
        }
        // Raised after the entry is stored: whoever reads deleted == 3 finds at least three
        // entries.
        ++KernelLog::deleted;
    }

    void threadInit() override
    {
        // Waiting in steps of 1 ms lets the build notice an exit request while the gate stays
        // shut.
        if (buildGate != nullptr)
            while (! buildGate->wait (1))
                if (threadShouldExit())
                {
                    sawExitRequest = true;
                    return;
                }

        for (int ms = 0; ms < buildMilliseconds; ++ms)
        {
            if (threadShouldExit())
            {
                sawExitRequest = true;
                return;
            }

            juce::Thread::sleep (1);
        }

        if (throwOnBuild)
            throw std::bad_alloc();

        succeeded = true;
    }

    void processBlock (VantLib::AudioView out, const VantLib::AudioView* in) override
    {
        const int n = (int) out.getNumSamples();

        // A fixed array keeps recording free of allocation; calls after the 256th are only
        // counted.
        if (numCalls < (int) callSizes.size())
            callSizes[(size_t) numCalls] = n;

        ++numCalls;
        samplesProcessed += n;

        for (size_t c = 0; c < out.getNumChannels(); ++c)
        {
            auto* channel = out.getChannelPointer (c);

            // With mono input and stereo output, channel 1 gets the plain level even when
            // passInput is set.
            for (int i = 0; i < n; ++i)
                channel[i] = passInput && in != nullptr && c < in->getNumChannels()
                                 ? in->getSample ((int) c, i) * level
                                 : level;
        }

        spendTime (n);
    }

    void reset() override { ++resets; }
    // The level plays no part: key 1 at level 1 equals key 1 at level 0.
    bool isEquivalentTo (TestKernel* other) override { return other != nullptr && other->key == key; }
    bool isEmpty() override { return false; }

    void setStartAsSoonAsReady (bool shouldStart) { startAsSoonAsReady = shouldStart; }

    /** The sizes of the first blocks processed. */
    std::vector<int> getCallSizes() const
    {
        return {callSizes.begin(), callSizes.begin() + std::min (numCalls, (int) callSizes.size())};
    }

    int key;
    float level;
    bool passInput = false;
    int workPerSample = 0;

    juce::WaitableEvent* buildGate = nullptr;
    int buildMilliseconds = 0;
    bool throwOnBuild = false;
    juce::WaitableEvent* destructorGate = nullptr;

    std::atomic<bool> succeeded{false}, failed{false}, sawExitRequest{false}, destructorEntered{false};
    int numCalls = 0, samplesProcessed = 0, resets = 0;

private:
    void buildFailed() noexcept override { failed = true; }

    /** Arithmetic that costs time in proportion to the block, to give calls a measurable length. */
    void spendTime (int n)
    {
        double x = 1.0;

        for (int i = 0; i < n * workPerSample; ++i)
            x = x * 0.999999 + 1e-9;

        // The volatile store keeps the optimiser from dropping the loop.
        sink = x;
    }

    std::array<int, 256> callSizes{};
    volatile double sink = 0.0;
};

} // namespace tovi::test
