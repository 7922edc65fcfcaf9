#pragma once

#include "gui/widgets/SVGButton.h"

namespace VantLib
{

/** The refresh icon button; it spins while its timer runs, a twentieth of a turn per tick.
 */
class RefreshButton : public SVGButton, public juce::Timer
{
public:
    RefreshButton();
    ~RefreshButton() override;

    /** Stops the timer and turns the icon back upright. */
    void stopSpinning();

    void timerCallback() override;

    float angle = 0.0f;

    static constexpr float anglePerTick = juce::MathConstants<float>::pi / 10.0f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RefreshButton)
};

} // namespace VantLib
