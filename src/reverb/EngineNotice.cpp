/*
 * Draws a message into an image and shows that image as a short-lived splash window; the drawing
 * is separate, so it works without a screen.
 */
#include "reverb/EngineNotice.h"

#include <juce_gui_extra/juce_gui_extra.h>

const juce::String EngineNotice::title{"Please open Tovi3!"};

juce::Image EngineNotice::createImage (const juce::String& engineMessage)
{
    // The last argument clears the pixels first.
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);

    g.fillAll (juce::Colour (173, 216, 230));
    g.setColour (juce::Colours::black);
    // The text gets the middle 200 by 100 pixels, and JUCE may squeeze it to fit.
    g.drawFittedText ("Tovi3\n\nPlease open the Tovi3 plugin editor to solve possible problems\n\n" +
                          engineMessage,
                      {50, 50, width - 100, height - 100}, juce::Justification::centred, 5);

    return image;
}

// This creates a JUCE window, so call it on the message thread.
void EngineNotice::show (const juce::String& engineMessage)
{
    // A host rendering without a screen gets no window.
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        return;

    // The splash screen owns and deletes itself.
    auto* notice = new juce::SplashScreen (title, createImage (engineMessage), false);
    notice->deleteAfterDelay (juce::RelativeTime::seconds (5.0), true);
}
