/*
 * Paints a button in layers: the look-and-feel's background, then the icon under the owner's
 * transform. The blink timer only flips a phase and asks for a repaint; paintButton turns that
 * phase into a colour.
 */
#include "gui/widgets/SVGButton.h"

#include "gui/widgets/ButtonFaceColours.h"

namespace VantLib
{
namespace
{
constexpr float iconInset = 4.0f;
}

SVGButton::SVGButton (const void* svgData, size_t svgSize)
    : ButtonWithSavedModifierKeys ("SVGButton")
    , icon (svgData, svgSize)
{
    blinkTimer.callback = [this]
    {
        blinkPhase = ! blinkPhase;
        repaint();
    };
}

SVGButton::~SVGButton()
{
    blinkTimer.stopTimer();
}

void SVGButton::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted,
                             bool shouldDrawButtonAsDown)
{
    const auto toggledOn = getToggleState();
    const auto isDown = shouldDrawButtonAsDown || (showsToggleStateAsDown && toggledOn);
    const auto foreground = getButtonForegroundColour (*this, toggledOn);
    auto background = getButtonBackgroundColour (*this, toggledOn);

    // The 0.75 is the background's share, so the blink colour takes a quarter from the foreground.
    if (blinkPhase)
        background = foreground.interpolatedWith (background, 0.75f);

    getLookAndFeel().drawButtonBackground (g, *this, background, shouldDrawButtonAsHighlighted, isDown);

    const juce::Graphics::ScopedSaveState saved (g);
    g.addTransform (iconTransform);
    // Drawn down, the icon moves one pixel lower at the same size: a 30 by 20 button gives it 22
    // by 12 at (4, 5).
    icon.drawWithin (g,
                     {iconInset, iconInset + (isDown ? 1.0f : 0.0f), (float) getWidth() - 2.0f * iconInset,
                      (float) getHeight() - 2.0f * iconInset},
                     foreground);
}

} // namespace VantLib
