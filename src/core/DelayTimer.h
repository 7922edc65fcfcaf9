#pragma once

#include <juce_events/juce_events.h>

#include <atomic>
#include <cstdint>
#include <functional>

namespace VantLib
{

/** A one-shot timer whose delayEnded() comes on the message thread no sooner than its delay after
    the last startDelay(), measured on the high-resolution clock.

    JUCE's timer thread takes the time it was away off every countdown, one started meanwhile
    included, so a plain juce::Timer can end a delay early on a busy machine; here an early tick
    only waits again for the rest.

    The delays on the high-resolution clock end in one order across the process, by their end
    and then by their start: two delays started one after the other for the same time end in that
    order, however JUCE ticks them. A delay that is due waits while one ordered before it is still
    pending (due as well, so its tick comes soon). A delay on a clock of its own (setClock) stays
    out of that order.

    A delay has ended before delayEnded() is called, so a start from the callback or from another
    thread meanwhile begins a new delay.
*/
class DelayTimer : protected juce::Timer
{
public:
    DelayTimer() = default;
    ~DelayTimer() override;

    /** Starts the delay again, counted from now; like juce::Timer::startTimer, from any thread. */
    void startDelay (int milliseconds);

    void stopDelay();

    bool isDelayRunning() const noexcept { return pending.load(); }

    /** The clock the delay is measured on, in milliseconds: the high-resolution counter unless
        a test steps its own, which also takes the delay out of the order of the others. */
    void setClock (std::function<double()> newClock);

    virtual void delayEnded() = 0;

private:
    struct Order;

    void timerCallback() override;
    bool waitsForAnother() const;
    void link();
    void unlink();

    // All below under the order's lock.
    double endMs = 0.0;
    std::uint64_t sequence = 0;
    bool ownClock = false;
    bool linked = false;
    DelayTimer* previous = nullptr;
    DelayTimer* next = nullptr;
    std::function<double()> clock = [] { return juce::Time::getMillisecondCounterHiRes(); };

    std::atomic<bool> pending{false};

    JUCE_DECLARE_NON_COPYABLE (DelayTimer)
};

} // namespace VantLib
