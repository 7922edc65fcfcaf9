#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace VantLib
{

/** A "!" button that blinks while it is visible: every half second its face swaps between the
    "on" and the normal colours, starting with "on"; hidden, it stops where it is. */
class WarningButton : public juce::Button, private juce::Timer
{
public:
    WarningButton();
    ~WarningButton() override;

    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted,
                      bool shouldDrawButtonAsDown) override;
    void visibilityChanged() override;

    bool isBlinking() const noexcept { return isTimerRunning(); }

    /** One blink: the phase flips. */
    void timerCallback() override;

    bool blinkPhase = true;

    /** What a click on the button tells the user; the editor fills it. */
    juce::String messageText;

    static constexpr int blinkIntervalMs = 500;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WarningButton)
};

} // namespace VantLib
