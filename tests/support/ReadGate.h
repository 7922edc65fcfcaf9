#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>

namespace tovi::test
{

/** Counts the read calls made on one file, through the test executables' interposed read (see
    RealtimeGuard), and can hold a reader other than the gate's own thread at a given read until
    the gate is opened or the reader's juce::Thread is asked to exit: a build can be caught in
    the middle of reading an impulse, and let go when its kernel is being destroyed. One gate at
    a time; under ThreadSanitizer, which owns read, it sees nothing (seesReads() is false). */
class ReadGate
{
public:
    /** Holds the holdAtRead-th read by another thread (counted from 1), or none when 0. */
    explicit ReadGate (const juce::File& file, int holdAtRead = 0);
    ~ReadGate();

    /** Lets a held reader, and every later one, go on. */
    void open();

    bool isHolding() const noexcept { return holding.load(); }
    int getReads() const noexcept { return reads.load(); }

    /** The bytes the held reader asked for after it was let go. */
    juce::int64 getBytesAfterRelease() const noexcept { return bytesAfterRelease.load(); }

    static bool seesReads() noexcept;

    /** Called by the interposed read before every read; not for tests. */
    static void beforeRead (int descriptor, size_t size) noexcept;

    ReadGate (const ReadGate&) = delete;
    ReadGate& operator= (const ReadGate&) = delete;

private:
    void pass (size_t size);

    const std::string path;
    const int holdAt;
    const juce::Thread::ThreadID ownThread;
    std::atomic<int> reads{0}, readsByOthers{0};
    std::atomic<juce::int64> bytesAfterRelease{0};
    std::atomic<bool> holding{false}, opened{false};
    std::atomic<juce::Thread::ThreadID> heldThread{nullptr};
    std::mutex mutex;
    std::condition_variable openedSignal;
};

} // namespace tovi::test
