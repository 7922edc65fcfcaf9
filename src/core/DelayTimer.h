#pragma once

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>

namespace VantLib
{

/** A one-shot timer whose delayEnded() comes on the message thread no sooner than its delay after
    the last startDelay(), measured on the high-resolution clock.

    JUCE's timer thread takes the time it was away off every countdown, one started meanwhile
    included, so a plain juce::Timer can end a delay early on a busy machine; here an early tick
    only waits again for the rest.
*/
class DelayTimer : protected juce::Timer
{
public:
    DelayTimer() = default;

    /** Starts the delay again, counted from now; like juce::Timer::startTimer, from any thread. */
    void startDelay (int milliseconds);

    void stopDelay();

    bool isDelayRunning() const;

    /** The clock the delay is measured on, in milliseconds: the high-resolution counter unless
        a test steps its own. */
    void setClock (std::function<double()> newClock) { clock = std::move (newClock); }

    virtual void delayEnded() = 0;

private:
    void timerCallback() override;

    std::atomic<double> endMs{0.0};
    std::function<double()> clock = [] { return juce::Time::getMillisecondCounterHiRes(); };

    JUCE_DECLARE_NON_COPYABLE (DelayTimer)
};

} // namespace VantLib
