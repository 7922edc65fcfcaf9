/*
 * Combines a semaphore with a flag that limits it to one outstanding post, so a burst of signals
 * wakes the waiting thread once.
 */
#include "core/WakeUpSignal.h"

#include <cerrno>
#include <ctime>

namespace VantLib
{

WakeUpSignal::WakeUpSignal (juce::Thread* waitingThread)
    : thread (waitingThread)
{
    sem_init (&semaphore, 0, 0);

    if (thread != nullptr)
        thread->addListener (this);
}

WakeUpSignal::~WakeUpSignal()
{
    // The listener goes first, because an exit request arriving later would post to a destroyed
    // semaphore.
    if (thread != nullptr)
        thread->removeListener (this);

    sem_destroy (&semaphore);
}

void WakeUpSignal::signal() noexcept
{
    if (! pending.exchange (true))
        sem_post (&semaphore);
}

bool WakeUpSignal::wait (int timeoutMs) noexcept
{
    if (timeoutMs < 0)
    {
        while (sem_wait (&semaphore) != 0)
            if (errno != EINTR)
                return false;
    }
    else
    {
        timespec deadline{};
        clock_gettime (CLOCK_MONOTONIC, &deadline);
        // The nanoseconds must stay below one second, so the excess is carried: 900000000 ns plus
        // a timeout of 1250 ms gives 1150000000, which adds two seconds in all and leaves
        // 150000000.
        const long nanoseconds = deadline.tv_nsec + (long) (timeoutMs % 1000) * 1000000L;
        deadline.tv_sec += timeoutMs / 1000 + nanoseconds / 1000000000L;
        deadline.tv_nsec = nanoseconds % 1000000000L;

        // The deadline is absolute, so retrying after an interrupting signal does not lengthen the
        // wait.
        while (sem_clockwait (&semaphore, CLOCK_MONOTONIC, &deadline) != 0)
            if (errno != EINTR)
                return false;
    }

    // Cleared before the caller looks for its work: a signal from now on posts again.
    pending.store (false);
    return true;
}

} // namespace VantLib
