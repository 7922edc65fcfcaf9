/*
 * Shows the licence text read-only with two buttons and passes the answer to the view that owns
 * the rows. Agreeing posts a command message, so the view's set-up runs later from the message
 * loop and not inside this click.
 */
#include "installer/LicenseScreen.h"

MainContentComponent::LicenseScreen::LicenseScreen (const juce::String& licenseText,
                                                    MainContentComponent& view)
    : owner (view)
{
    licenseEditor.setMultiLine (true, true);
    licenseEditor.setReadOnly (true);
    licenseEditor.setText (licenseText, false);

    cancelButton.addListener (this);
    agreeButton.addListener (this);

    addAndMakeVisible (cancelButton);
    addAndMakeVisible (agreeButton);
    addAndMakeVisible (licenseEditor);
}

MainContentComponent::LicenseScreen::~LicenseScreen() = default;

void MainContentComponent::LicenseScreen::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff001f36));
}

void MainContentComponent::LicenseScreen::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();

    // At 800 by 500 the text gets 780 by 390 and both buttons are 385 wide, starting at 10 and
    // 405. The lower limit of 0 keeps a small screen from giving a negative size.
    licenseEditor.setBounds (10, 10, juce::jmax (0, w - 20), juce::jmax (0, h - 110));
    cancelButton.setBounds (10, h - 90, w / 2 - 15, 80);
    agreeButton.setBounds (w / 2 + 5, h - 90, w / 2 - 15, 80);
}

void MainContentComponent::LicenseScreen::buttonClicked (juce::Button* button)
{
    if (button == &agreeButton)
    {
        owner.animator.fadeOut (this, 1000);
        owner.postCommandMessage (1);
    }
    else if (button == &cancelButton)
    {
        owner.quit();
    }
}
