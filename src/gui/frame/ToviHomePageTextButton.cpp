/*
 * Runs a two-step button in which the first press changes the caption and starts a timer, and a
 * press before it ends opens the site.
 */
#include "gui/frame/ToviHomePageTextButton.h"

#include "gui/frame/ProductAddresses.h"

namespace VantLib
{

ToviHomePageTextButton::ToviHomePageTextButton()
    : juce::TextButton (ProductAddresses::webSiteCaption)
{
    setTooltip ({});
    revertTimer.callback = [this] { setButtonText (ProductAddresses::webSiteCaption); };
}

ToviHomePageTextButton::~ToviHomePageTextButton()
{
    revertTimer.stopTimer();
}

void ToviHomePageTextButton::mouseDown (const juce::MouseEvent&)
{
    // Read before the timer is restarted below, because a running timer is what marks this press
    // as the answer.
    pressOpenedHomePage = revertTimer.isTimerRunning();

    if (pressOpenedHomePage)
    {
        openHomePage();
        return;
    }

    setButtonText (askingCaption);
    revertTimer.startTimer (askingMs);
}

void ToviHomePageTextButton::mouseDoubleClick (const juce::MouseEvent&)
{
    // Reached without an opened page only when the asking time ran out between the two presses.
    if (! pressOpenedHomePage)
        openHomePage();

    pressOpenedHomePage = false;
}

void ToviHomePageTextButton::openHomePage()
{
    // A browser that does not start is nothing the user can act on here.
    launcher.open (ProductAddresses::webSite);
}

} // namespace VantLib
