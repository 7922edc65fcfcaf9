#pragma once

#include "core/DelayTimer.h"

#include <atomic>
#include <functional>
#include <utility>

namespace VantLib
{

/** A one-shot timer: each start gives one call of the stored callback, no sooner than the
    interval after that start on the high-resolution clock (a DelayTimer), and the timer has
    stopped when the callback runs: a restart made inside the callback, or from another thread
    while it runs, gives another call. An empty callback only stops the timer. Calling
    timerCallback() ends the wait at once, as a tick would.
*/
class NestedTimerAutoStop
{
public:
    NestedTimerAutoStop();
    ~NestedTimerAutoStop();

    /** Starts the wait again, counted from now; from any thread. */
    void startTimer (int intervalMs);
    void stopTimer();
    bool isTimerRunning() const;

    /** The interval of the running wait, 0 while stopped. */
    int getTimerInterval() const noexcept { return isTimerRunning() ? interval.load() : 0; }

    /** The clock the wait is measured on (DelayTimer::setClock): a test that steps the timer
        through timerCallback() holds its own clock still, so that no tick ends the wait first. */
    void setClock (std::function<double()> newClock) { delay.setClock (std::move (newClock)); }

    void timerCallback();

    std::function<void()> callback;

private:
    void runCallback();

    struct Delay : public DelayTimer
    {
        explicit Delay (NestedTimerAutoStop& ownerToCall)
            : owner (ownerToCall)
        {
        }

        // The delay has already stopped: whatever restarts it meanwhile stands.
        void delayEnded() override { owner.runCallback(); }

        NestedTimerAutoStop& owner;
    };

    Delay delay;
    std::atomic<int> interval{0};

    JUCE_DECLARE_NON_COPYABLE (NestedTimerAutoStop)
};

} // namespace VantLib
