#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace tovi::test
{

/** Holds a worker thread inside its work while a stop waits for it, so that a test sees whether
    the stop waits for the work to end or gives up on it.

    The worker (a juce::Thread) calls holdHere() in the middle of its work. The test calls
    stopBegins() before it asks for the stop and stopEnded() right after the stop returned. Once
    the worker's thread has been asked to exit, the gate stays shut for shutForMs more, then opens
    by itself; stopEnded() opens it too. A stop that waits for its thread returns only after the
    gate opened and the worker went on; one that gave up on the worker (or killed it) returns with
    the gate still shut. */
class StopGate
{
public:
    explicit StopGate (int shutForMs);
    ~StopGate();

    /** Worker: notes the arrival and waits here until the gate opens, then notes the departure;
        meanwhile it looks for its thread's exit request every few milliseconds. */
    void holdHere();

    /** Test: waits until a worker is held (or timeoutMs passed); returns whether one is. */
    bool waitForWorker (int timeoutMs);

    void stopBegins();
    void stopEnded();

    bool hasWorkerLeft() const noexcept { return left.load(); }

    /** Whether the stop returned while the worker was still held. */
    bool stopReturnedWhileShut() const noexcept { return returnedWhileShut.load(); }

    StopGate (const StopGate&) = delete;
    StopGate& operator= (const StopGate&) = delete;

private:
    void open();

    const int shutFor;
    std::mutex mutex;
    std::condition_variable changed;
    bool arrived = false, exitRequested = false, opened = false, stopped = false;
    std::atomic<bool> left{false}, returnedWhileShut{false};
    std::thread opener;
};

} // namespace tovi::test
