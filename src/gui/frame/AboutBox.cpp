/*
 * Paints the version and notice texts below a logo and hands each click on: to the processor's
 * error list, the update checker, the desktop launcher or, for the background, the switcher. The
 * box holds only references to switcher, logo and processor, so they must outlive it. paint and
 * resized divide the same height separately, so a change to one has to fit the other.
 */
#include "gui/frame/AboutBox.h"

#include "gui/frame/ProductAddresses.h"
#include "gui/frame/VersionCheckerNonModal.h"

namespace VantLib
{

// Ignores the highlighted and pressed states, so the button looks the same in all of them.
void AboutBox::AcknowledgementsButton::paintButton (juce::Graphics& g, bool, bool)
{
    g.setColour (juce::Colours::white);
    g.drawFittedText ("Acknowledgments", getLocalBounds(), juce::Justification::centred, 1, 0.0f);
    g.drawRect (getLocalBounds().toFloat(), 1.0f);
}

juce::String AboutBox::getNoticeLine()
{
    // The sign's two bytes are UTF-8, which the plain char constructor of juce::String would not
    // decode.
    return juce::String::fromUTF8 ("\xc2\xa9 Kelvarn. All rights reserved.");
}

AboutBox::AboutBox (ComponentSwitcher& switcherToUse, juce::Drawable& logoToUse,
                    VantAudioProcessor& processorToUse)
    : switcher (switcherToUse)
    , logo (logoToUse)
    , processor (processorToUse)
    , webSiteButton (ProductAddresses::webSite)
{
    addAndMakeVisible (checkForUpdatesButton);
    addAndMakeVisible (webSiteButton);

    // Without a text the button gets no parent, so it stays invisible although resized still
    // places it.
    if (processor.getAcknowledgementsText().isNotEmpty())
    {
        addAndMakeVisible (acknowledgementsButton);
        acknowledgementsButton.onClick = [this] { queueAcknowledgements(); };
    }

    checkForUpdatesButton.addListener (this);
    webSiteButton.addListener (this);

    for (auto* child : getChildren())
    {
        child->setWantsKeyboardFocus (false);
        child->setMouseClickGrabsKeyboardFocus (false);
    }
}

AboutBox::~AboutBox()
{
    checkForUpdatesButton.removeListener (this);
    webSiteButton.removeListener (this);
}

juce::String AboutBox::getAboutText()
{
    return processor.getVersionText() + "\n" + getNoticeLine() + "\n\n" + processor.getAdditionalAboutText();
}

void AboutBox::queueAcknowledgements()
{
    // The error list is the one the frame shows in its message box, one text after the other.
    processor.addErrorMessage (processor.getAcknowledgementsText());
}

void AboutBox::buttonClicked (juce::Button* button)
{
    if (button == &checkForUpdatesButton)
        VersionCheckerNonModal::forProcessor (processor).checkForUpdates (this);
    else if (button == &webSiteButton)
        desktopLauncher.open (ProductAddresses::webSite);
}

void AboutBox::mouseDown (const juce::MouseEvent&)
{
    // The box is the one showing, so this slides it away.
    switcher.showComponent (this);
}

void AboutBox::paint (juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();

    g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (topColour), 0.0f,
                                                       juce::Colour (bottomColour), (float) h));
    g.fillRect (0, 0, w, h);
    // The gradient is still the fill, so the border is the same colour laid over itself; with an
    // alpha of 230 that makes a slightly denser edge.
    g.drawRect (0, 0, w, h, 1);

    logo.drawWithin (g, {0.125f * (float) w, 0.0f, 0.75f * (float) w, (float) h / 3.0f},
                     juce::RectanglePlacement::centred, 1.0f);

    g.setColour (juce::Colours::white);
    const int top = h / 4;
    // At a height of 480 the text spans 120 to 320 in a font of 20, ending above the update button
    // at 345.
    const int textHeight = h - h / 3 - h / 4;
    g.setFont ((float) textHeight / 10.0f);
    g.drawFittedText (getAboutText(), 0, top, w, textHeight, juce::Justification::centred, 0, 0.0f);
}

void AboutBox::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    const int row = h / 32;

    acknowledgementsButton.setBounds (3 * w / 8, 19 * h / 32, w / 4, 2 * row);
    checkForUpdatesButton.setBounds (w / 4, 23 * h / 32, w / 2, 3 * row);
    webSiteButton.setBounds (w / 4, 27 * h / 32, w / 2, 3 * row);
}

} // namespace VantLib
