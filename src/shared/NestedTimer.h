#pragma once

#include "core/DelayTimer.h"

#include <atomic>
#include <functional>

namespace VantLib
{

/** A timer that runs a stored callback on every tick; the owner sets the callback (usually a
    lambda capturing the owner) and starts and stops it. Each tick comes no sooner than the
    interval after the one before (or the start) on the high-resolution clock (a DelayTimer, which
    waits out a tick JUCE sends early). An empty callback makes the ticks do nothing. Calling
    timerCallback() is one tick.
*/
class NestedTimer
{
public:
    NestedTimer();
    ~NestedTimer();

    /** Ticks every intervalMs, the first one intervalMs from now. */
    void startTimer (int intervalMs);
    void stopTimer();
    bool isTimerRunning() const;

    /** The interval while running, 0 while stopped. */
    int getTimerInterval() const noexcept { return isTimerRunning() ? interval.load() : 0; }

    void timerCallback();

    std::function<void()> callback;

private:
    struct Tick : public DelayTimer
    {
        explicit Tick (NestedTimer& ownerToCall)
            : owner (ownerToCall)
        {
        }

        // Waits for the next tick first: a stop or start in the callback has the last word, and
        // nothing touches the timer after a callback that may delete it.
        void delayEnded() override
        {
            startDelay (owner.interval);
            owner.timerCallback();
        }

        NestedTimer& owner;
    };

    Tick tick;
    std::atomic<int> interval{0};

    JUCE_DECLARE_NON_COPYABLE (NestedTimer)
};

} // namespace VantLib
