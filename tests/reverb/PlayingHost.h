#pragma once

// A host that plays through the reverb on an audio thread of its own while the test (or another
// host thread) saves, loads and prepares: as a host wrapper does, it takes the callback lock
// around every block, and it keeps how long it waited for that lock and how long each block
// took. A real-time guard is armed on it for everything but the host's own part.

#include "reverb/ReverbTestSupport.h"
#include "support/MessageLoop.h"
#include "support/RealtimeGuard.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace tovi::test
{

class PlayingHost
{
public:
    /** Starts playing blocks of blockSize noise samples at once, each about as far apart as
        its length at the rate when paced. */
    PlayingHost (ReverbUnderTest& processorToPlay, int blockSizeToPlay, double rate, bool paced = true)
        : processor (processorToPlay)
        , blockSize (blockSizeToPlay)
        , blockPeriod (paced ? std::chrono::nanoseconds ((juce::int64) (1.0e9 * blockSizeToPlay / rate))
                             : std::chrono::nanoseconds (0))
        , input (makeBurst (2, 64 * blockSizeToPlay, 64 * blockSizeToPlay, 17))
        , thread ([this] { run(); })
    {
    }

    ~PlayingHost() { stop(); }

    void stop()
    {
        playing = false;

        if (thread.joinable())
            thread.join();
    }

    /** The host stops calling; returns once no block is in flight. */
    void pause()
    {
        paused = true;
        const int request = ++pauseRequests;

        while (acknowledgedPauses.load() < request)
            std::this_thread::yield();
    }

    void resume() { paused = false; }

    /** Runs the message loop until this many more blocks have been played. */
    bool play (int numBlocks, int timeoutMs = 60000)
    {
        const auto target = blocks.load() + numBlocks;
        return pumpMessagesUntil ([&] { return blocks.load() >= target; }, timeoutMs);
    }

    juce::int64 getBlocks() const noexcept { return blocks.load(); }

    /** Stopped first: the guard of the audio thread. */
    const RealtimeGuard& getGuard() const { return *guard; }

    /** The longest the audio thread waited for the callback lock, and the longest block. */
    double getLongestWaitMs() const noexcept { return longestWaitNs.load() * 1.0e-6; }
    double getLongestBlockMs() const noexcept { return longestBlockNs.load() * 1.0e-6; }

    /** Whether every sample played was finite. */
    bool wasFinite() const noexcept { return finite.load(); }

private:
    using Clock = std::chrono::steady_clock;

    void run()
    {
        const int numChannels = std::max (
            2, std::max (processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels()));
        juce::AudioBuffer<float> buffer (numChannels, blockSize);
        juce::MidiBuffer midi;

        // Ends the arming before the buffer and the thread go: that is the host's business.
        const RealtimeGuard::ScopedPause disarmedAtTheEnd;
        guard = std::make_unique<RealtimeGuard>(); // arms this thread
        auto next = Clock::now();

        for (juce::int64 block = 0; playing.load(); ++block)
        {
            if (paused.load())
            {
                acknowledgedPauses = pauseRequests.load();
                rest (std::chrono::microseconds (500));
                continue;
            }

            const int start = (int) (block % 64) * blockSize;

            for (int c = 0; c < numChannels; ++c)
                buffer.copyFrom (c, 0, input, c % 2, start, blockSize);

            const auto beforeLock = Clock::now();

            {
                const RealtimeGuard::ScopedPause hostSide;
                processor.getCallbackLock().enter();
            }

            const auto locked = Clock::now();
            processor.processBlock (buffer, midi);

            {
                const RealtimeGuard::ScopedPause hostSide;
                processor.getCallbackLock().exit();
            }

            const auto done = Clock::now();
            keepLongest (longestWaitNs, locked - beforeLock);
            keepLongest (longestBlockNs, done - beforeLock);

            for (int c = 0; c < numChannels; ++c)
                for (int i = 0; i < blockSize; ++i)
                    if (! std::isfinite (buffer.getSample (c, i)))
                        finite = false;

            ++blocks;
            next += blockPeriod;
            rest (next - Clock::now());
        }
    }

    static void keepLongest (std::atomic<juce::int64>& longest, Clock::duration duration)
    {
        const auto ns = (juce::int64) std::chrono::duration_cast<std::chrono::nanoseconds> (duration).count();

        if (ns > longest.load())
            longest = ns;
    }

    /** The host's wait between calls. */
    static void rest (Clock::duration duration)
    {
        if (duration <= Clock::duration::zero())
            return;

        const RealtimeGuard::ScopedPause hostSide;
        std::this_thread::sleep_for (duration);
    }

    ReverbUnderTest& processor;
    const int blockSize;
    const std::chrono::nanoseconds blockPeriod;
    const juce::AudioBuffer<float> input;
    std::atomic<juce::int64> blocks{0}, longestWaitNs{0}, longestBlockNs{0};
    std::atomic<bool> playing{true}, paused{false}, finite{true};
    std::atomic<int> pauseRequests{0}, acknowledgedPauses{0};
    std::unique_ptr<RealtimeGuard> guard;
    std::thread thread;
};

} // namespace tovi::test
