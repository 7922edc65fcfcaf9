#pragma once

#include "skins/SkinColourReference.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace VantLib
{

/** A round lamp: lit in its skin colour, and fading to black in numFadeSteps steps of 40 ms after it
    goes out. */
class LEDComponent : public juce::Component, public juce::Timer
{
public:
    explicit LEDComponent (const juce::Identifier& colourId);
    ~LEDComponent() override;

    /** Lit at full colour at once (a fade that runs stops). */
    void light();

    /** Starts the fade to black (nothing when not lit). */
    void goOut();

    bool isLit() const noexcept { return lit; }
    int getFadeSteps() const noexcept { return fadeStepsLeft; }
    juce::Colour getFillColour() const;

    void paint (juce::Graphics& g) override;

    /** One fade step. */
    void timerCallback() override;

    static constexpr int numFadeSteps = 10;
    static constexpr int fadeStepMs = 40;

private:
    SkinColourReference colour;
    bool lit = false;
    int fadeStepsLeft = 0;

    JUCE_DECLARE_NON_COPYABLE (LEDComponent)
};

} // namespace VantLib
