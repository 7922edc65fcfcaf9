/*
 * Paints the look-and-feel's background and then the icon over it, with the icon's box worked out
 * from the button's size and its colour from the toggle state at each paint.
 */
#include "gui/widgets/AnalyzerButton.h"

#include "gui/widgets/ButtonFaceColours.h"

#include "GuiIcons.h"

namespace VantLib
{

AnalyzerButton::AnalyzerButton()
    : juce::Button ("AnalyzerButton")
    , icon (GuiIcons::Analyzer_svg, (size_t) GuiIcons::Analyzer_svgSize)
{
}

void AnalyzerButton::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted,
                                  bool shouldDrawButtonAsDown)
{
    const auto toggledOn = getToggleState();
    const auto down = shouldDrawButtonAsDown ? 1.0f : 0.0f;

    getLookAndFeel().drawButtonBackground (g, *this, getButtonBackgroundColour (*this, toggledOn),
                                           shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);
    // A 30 by 24 button gives the icon a 24 by 12 box at y 6, or at y 7 while held.
    icon.drawWithin (g, {3.0f, 6.0f + down, (float) getWidth() - 6.0f, (float) getHeight() - 12.0f},
                     getButtonForegroundColour (*this, toggledOn));
}

} // namespace VantLib
