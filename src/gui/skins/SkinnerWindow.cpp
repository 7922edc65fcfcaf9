#include "gui/skins/SkinnerWindow.h"

#include "gui/skins/SkinnerComponent.h"

namespace VantLib
{
namespace
{
constexpr int skinnerWindowWidth = 400;
constexpr int skinnerWindowHeight = 450;

// The one open window of the process.
SkinnerWindow* openSkinnerWindow = nullptr;

/** start moved into the range [areaStart, areaStart + areaLength) as far as length allows; what
    does not fit sticks out before it. */
int clampSkinnerWindowEdge (int start, int length, int areaStart, int areaLength)
{
    start = juce::jmax (start, areaStart);
    return start - juce::jmax (0, start + length - (areaStart + areaLength));
}
} // namespace

SkinnerWindow::SkinnerWindow (const SkinDbClientDescription& description)
    : juce::DocumentWindow ("Change GUI appearance", juce::Colour (0xff555555),
                            juce::DocumentWindow::closeButton, true)
{
    setResizable (true, false);
    setContentOwned (new SkinnerComponent (description), false);
}

SkinnerWindow::~SkinnerWindow()
{
    if (openSkinnerWindow == this)
        openSkinnerWindow = nullptr;
}

void SkinnerWindow::open (const SkinDbClientDescription& description, juce::Component* opener)
{
    if (opener == nullptr)
        return;

    closeOpenWindow();

    // Owned by the slot and by JUCE's shutdown list; it deletes itself when closed.
    auto* window = new SkinnerWindow (description);
    window->placeOver (*opener);
    window->setUsingNativeTitleBar (true);
    window->setVisible (true);
    window->setAlwaysOnTop (true);
    openSkinnerWindow = window;
}

void SkinnerWindow::closeOpenWindow()
{
    delete openSkinnerWindow;
}

SkinnerWindow* SkinnerWindow::getOpenWindow() noexcept
{
    return openSkinnerWindow;
}

// Sizes are worked out in the opener's screen pixels, then divided by its scale.
void SkinnerWindow::placeOver (juce::Component& opener)
{
    const auto s = juce::Component::getApproximateScaleFactorForComponent (&opener);
    const auto width = (int) ((float) skinnerWindowWidth * s);
    const auto height = (int) ((float) skinnerWindowHeight * s);
    const auto openerArea = opener.getScreenBounds();

    auto x = openerArea.getX() + openerArea.getWidth() / 2 - width / 2;
    auto y = openerArea.getY() + openerArea.getHeight() / 2 - height / 2;

    if (const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (openerArea))
    {
        const auto area = display->userArea;
        x = clampSkinnerWindowEdge (x, width, area.getX(), area.getWidth());
        y = clampSkinnerWindowEdge (y, height, area.getY(), area.getHeight());
    }

    scale = s;
    setBounds (juce::Rectangle<float> ((float) x / s, (float) y / s, (float) width / s, (float) height / s)
                   .getSmallestIntegerContainer());
}

float SkinnerWindow::getDesktopScaleFactor() const
{
    return scale * juce::Desktop::getInstance().getGlobalScaleFactor();
}

void SkinnerWindow::closeButtonPressed()
{
    openSkinnerWindow = nullptr;
    delete this;
}

} // namespace VantLib
