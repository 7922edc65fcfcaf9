#pragma once

#include <juce_events/juce_events.h>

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

    /** Starts the delay again, counted from now. */
    void startDelay (int milliseconds);

    void stopDelay();

    bool isDelayRunning() const;

    virtual void delayEnded() = 0;

private:
    void timerCallback() override;

    double endMs = 0.0;

    JUCE_DECLARE_NON_COPYABLE (DelayTimer)
};

} // namespace VantLib
