#pragma once

#include "shared/NestedTimerAutoStop.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace VantLib
{

/** The top bar's A/B copy button: "A" and "B" with an arrow between them in the copy's
    direction, or (showsEqualsText) "A=B". After a copy it flashes: on for 200 ms. */
class ABCopyButton : public juce::TextButton
{
public:
    ABCopyButton();
    ~ABCopyButton() override;

    /** Turns the button on (without notification) for flashMs; a second flash within that time
        starts the time again. */
    void flash();

    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted,
                      bool shouldDrawButtonAsDown) override;

    bool showsEqualsText = false;
    NestedTimerAutoStop copyTimer;
    bool copiesAToB = true;

    static constexpr int flashMs = 200;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ABCopyButton)
};

} // namespace VantLib
