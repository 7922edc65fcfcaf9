#pragma once

#include <juce_events/juce_events.h>

#include <functional>

namespace VantLib
{

/** A timer that runs a stored callback on every tick; the owner sets the callback (usually a
    lambda capturing the owner) and starts and stops the timer with juce::Timer's own calls.
    An empty callback makes the ticks do nothing.
*/
class NestedTimer : public juce::Timer
{
public:
    NestedTimer() = default;
    ~NestedTimer() override;

    void timerCallback() override;

    std::function<void()> callback;

private:
    JUCE_DECLARE_NON_COPYABLE (NestedTimer)
};

} // namespace VantLib
