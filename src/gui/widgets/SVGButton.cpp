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

bool SVGButton::showsDown (bool shouldDrawButtonAsDown) const
{
    return shouldDrawButtonAsDown || (showsToggleStateAsDown && getToggleState());
}

void SVGButton::paintFace (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const auto toggledOn = getToggleState();
    auto background = getButtonBackgroundColour (*this, toggledOn);

    if (blinkPhase)
        background = getButtonForegroundColour (*this, toggledOn).interpolatedWith (background, 0.75f);

    getLookAndFeel().drawButtonBackground (g, *this, background, shouldDrawButtonAsHighlighted,
                                           showsDown (shouldDrawButtonAsDown));
}

void SVGButton::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted,
                             bool shouldDrawButtonAsDown)
{
    paintFace (g, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);

    const juce::Graphics::ScopedSaveState saved (g);
    g.addTransform (iconTransform);
    icon.drawWithin (g,
                     {iconInset, iconInset + (showsDown (shouldDrawButtonAsDown) ? 1.0f : 0.0f),
                      (float) getWidth() - 2.0f * iconInset, (float) getHeight() - 2.0f * iconInset},
                     getButtonForegroundColour (*this, getToggleState()));
}

} // namespace VantLib
