#pragma once

#include "gui/analyzer/LEDComponent.h"

namespace VantLib
{

/** The gate's lamp: polls the gate's open flag every 25 ms while visible, lights the lamp while
    the gate is open and lets it fade when it closes. Gate is a type with isOpen() (read without a
    lock); the gate must outlive the meter. */
template <typename Gate>
class DynamicLEDMeter : public juce::Component, public juce::Timer
{
public:
    DynamicLEDMeter (const Gate& gateToWatch, const juce::Identifier& colourId)
        : gate (gateToWatch)
        , led (colourId)
    {
        addAndMakeVisible (led);
    }

    ~DynamicLEDMeter() override { stopTimer(); }

    LEDComponent& getLED() noexcept { return led; }

    void visibilityChanged() override
    {
        if (isVisible())
            startTimer (pollIntervalMs);
        else
            stopTimer();
    }

    void resized() override { led.setBounds (getLocalBounds()); }

    void timerCallback() override
    {
        if (gate.isOpen())
            led.light();
        else
            led.goOut();
    }

    static constexpr int pollIntervalMs = 25;

private:
    const Gate& gate;
    LEDComponent led;

    JUCE_DECLARE_NON_COPYABLE (DynamicLEDMeter)
};

} // namespace VantLib
