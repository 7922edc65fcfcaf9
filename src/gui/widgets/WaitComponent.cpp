/*
 * Ties a hidden cover to the skin, which recolours the spinner's icon, and to an asynchronous
 * update, which stops the spinner and hides the cover.
 */
#include "gui/widgets/WaitComponent.h"

#include "skins/SkinColourIds.h"

namespace VantLib
{

WaitComponent::WaitComponent()
{
    addAndMakeVisible (spinner);
    setVisible (false);

    spinner.setColour (juce::TextButton::buttonColourId, juce::Colour (0x00000000));
    skinListener.addAndInvoke (skinStore->getChangeBroadcaster(), [this] { applySkinColours(); });
}

WaitComponent::~WaitComponent()
{
    // A hide request still pending must not reach a component that is being destroyed, so it is
    // dropped before anything else is taken down.
    cancelPendingUpdate();
    skinListener.removeAllBroadcasters();
    spinner.stopTimer();
}

void WaitComponent::resized()
{
    spinner.setBounds (getWidth() / 2 - spinnerSize / 2, getHeight() / 2 - spinnerSize / 2, spinnerSize,
                       spinnerSize);
}

void WaitComponent::handleAsyncUpdate()
{
    if (spinner.isTimerRunning())
        spinner.stopSpinning();

    setVisible (false);
}

void WaitComponent::applySkinColours()
{
    spinner.setColour (juce::TextButton::textColourOffId,
                       skinStore->getColour (SkinColourIds::FlatDesign__Text, juce::Colours::black, true));
}

} // namespace VantLib
