#include "support/MessageLoop.h"

#include "core/DelayTimer.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <memory>

namespace tovi::test
{
namespace
{
// Generous: these waits end as soon as what they wait for happens.
constexpr int deliveryTimeoutMs = 20000;

// JUCE can tick a plain timer early, ahead of timers due before it; this one waits out its
// interval on the fine clock.
struct TickWitness : public VantLib::DelayTimer
{
    void delayEnded() override { ticked = true; }

    bool ticked = false;
};
} // namespace

bool pumpMessagesUntil (const std::function<bool()>& condition, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + timeoutMs;

    while (! condition())
    {
        if (juce::Time::getMillisecondCounterHiRes() >= end)
            return condition();

        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }

    return true;
}

void pumpMessagesFor (int milliseconds)
{
    pumpMessagesUntil ([] { return false; }, milliseconds);
}

bool drainPendingMessages()
{
    // Shared, so that a marker delivered after a time-out finds its flag alive.
    auto arrived = std::make_shared<std::atomic<bool>> (false);
    juce::MessageManager::callAsync ([arrived] { *arrived = true; });
    return pumpMessagesUntil ([&] { return arrived->load(); }, deliveryTimeoutMs);
}

bool pumpMessagesPastTimerInterval (int intervalMs)
{
    TickWitness witness;
    // Past the millisecond JUCE counts timers in, so that a timer started just before is due first.
    witness.startDelay (intervalMs + 2);
    return pumpMessagesUntil ([&] { return witness.ticked; }, intervalMs + deliveryTimeoutMs);
}

} // namespace tovi::test
