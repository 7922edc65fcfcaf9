/*
 * Resolves a self-drawn button's colours through findColour, so a colour set on the button itself
 * wins over its look and feel's.
 */
#include "gui/widgets/ButtonFaceColours.h"

namespace VantLib
{

juce::Colour getButtonBackgroundColour (const juce::Button& button, bool showsOn)
{
    return button.findColour (showsOn ? juce::TextButton::buttonOnColourId
                                      : juce::TextButton::buttonColourId);
}

juce::Colour getButtonForegroundColour (const juce::Button& button, bool showsOn)
{
    const auto colour =
        button.findColour (showsOn ? juce::TextButton::textColourOnId : juce::TextButton::textColourOffId);
    const auto factor = button.isEnabled() ? 1.0f : 0.5f;
    // An opaque colour on a disabled button gives 255 * 0.5 = 127.5, rounded to alpha 128.
    const auto alpha = juce::jmin (255, juce::roundToInt ((float) colour.getAlpha() * factor));

    return colour.withAlpha ((juce::uint8) alpha);
}

} // namespace VantLib
