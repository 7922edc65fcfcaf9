/*
 * Spins the icon by rewriting the inherited iconTransform on each timer tick, which the base class
 * applies when it paints.
 */
#include "gui/widgets/RefreshButton.h"

#include "GuiIcons.h"

namespace VantLib
{

RefreshButton::RefreshButton()
    : SVGButton (GuiIcons::Refresh_svg, (size_t) GuiIcons::Refresh_svgSize)
{
}

RefreshButton::~RefreshButton()
{
    stopTimer();
}

void RefreshButton::stopSpinning()
{
    stopTimer();
    angle = 0.0f;
    iconTransform = {};
    repaint();
}

void RefreshButton::timerCallback()
{
    angle += anglePerTick;
    // The pivot is worked out anew each tick, so it follows a resize.
    iconTransform =
        juce::AffineTransform::rotation (angle, (float) getWidth() / 2.0f, (float) getHeight() / 2.0f);
    repaint();
}

} // namespace VantLib
