#pragma once

#include <juce_core/juce_core.h>

namespace VantLib
{

/** One dialog button: whether it is shown, its text, the value a click reports and its width (the
    height is always 30). */
class ButtonDefinition
{
public:
    ButtonDefinition() = default;
    ButtonDefinition (bool isVisible, const juce::String& buttonText, int valueReported, int buttonWidth)
        : visible (isVisible)
        , text (buttonText)
        , returnValue (valueReported)
        , width (buttonWidth)
    {
    }

    virtual ~ButtonDefinition() = default;

    bool visible = false;
    juce::String text;
    int returnValue = 0;
    int width = 0;
};

} // namespace VantLib
