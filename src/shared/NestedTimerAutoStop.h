#pragma once

#include <juce_events/juce_events.h>

#include <functional>

namespace VantLib
{

/** A one-shot timer: each start gives exactly one call of the stored callback, after which the
    timer stops (a restart made inside the callback is undone by that stop). An empty callback
    only stops the timer.
*/
class NestedTimerAutoStop : public juce::Timer
{
public:
    NestedTimerAutoStop() = default;
    ~NestedTimerAutoStop() override;

    void timerCallback() override;

    std::function<void()> callback;

private:
    JUCE_DECLARE_NON_COPYABLE (NestedTimerAutoStop)
};

} // namespace VantLib
