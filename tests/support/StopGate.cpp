/*
 * Holds a worker on one mutex and condition variable until the opener thread or the destructor
 * sets opened. The opener waits first for the worker's exit request, or for the stop to return,
 * and then for shutFor milliseconds at most. stopBegins() has to come before the stop, because it
 * starts that thread.
 */
#include "support/StopGate.h"

#include <chrono>

namespace tovi::test
{

StopGate::StopGate (int shutForMs)
    : shutFor (shutForMs)
{
}

StopGate::~StopGate()
{
    // Sets stopped too, which ends both waits of the opener; joining first could block forever if
    // no exit was ever requested.
    open();

    if (opener.joinable())
        opener.join();
}

void StopGate::holdHere()
{
    std::unique_lock lock (mutex);
    arrived = true;
    changed.notify_all();

    while (! opened)
    {
        // currentThreadShouldExit() looks at the calling thread, so only the worker can ask it,
        // and the short wait below makes it ask again.
        if (! exitRequested && juce::Thread::currentThreadShouldExit())
        {
            exitRequested = true;
            changed.notify_all();
        }

        changed.wait_for (lock, std::chrono::milliseconds (2));
    }

    left = true;
}

bool StopGate::waitForWorker (int timeoutMs)
{
    std::unique_lock lock (mutex);
    return changed.wait_for (lock, std::chrono::milliseconds (timeoutMs), [this] { return arrived; });
}

void StopGate::stopBegins()
{
    opener = std::thread (
        [this]
        {
            std::unique_lock lock (mutex);
            changed.wait (lock, [this] { return exitRequested || stopped; });
            changed.wait_for (lock, std::chrono::milliseconds (shutFor), [this] { return stopped; });
            opened = true;
            changed.notify_all();
        });
}

void StopGate::stopEnded()
{
    {
        const std::scoped_lock lock (mutex);
        // Read in the same locked section that sets stopped: once the lock is released, the opener
        // may open the gate and the answer would be lost.
        returnedWhileShut = ! opened;
        stopped = true;
    }

    changed.notify_all();
}

void StopGate::open()
{
    {
        const std::scoped_lock lock (mutex);
        opened = true;
        stopped = true;
    }

    changed.notify_all();
}

} // namespace tovi::test
