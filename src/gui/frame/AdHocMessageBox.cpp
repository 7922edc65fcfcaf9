/*
 * Shows one text at a time in a strip that its own animator fades in and out.
 */
#include "gui/frame/AdHocMessageBox.h"

#include "gui/frame/MessageBox.h"

namespace VantLib
{

AdHocMessageBox::AdHocMessageBox() = default;

void AdHocMessageBox::showNotice (const juce::String& newText)
{
    text = newText;
    repaint();

    // A strip at full opacity only gets its new text. One halfway through fading in starts again
    // from transparent.
    if (! isVisible() || getAlpha() < 1.0f)
    {
        setAlpha (0.0f);
        setVisible (true);
        animator.animateComponent (this, getBounds(), 1.0f, fadeMs, false, 1.0, 1.0);
    }

    // Comes forward without taking keyboard focus.
    toFront (false);
}

void AdHocMessageBox::fadeOut()
{
    // JUCE's fade-out draws a picture of the strip fading while the strip itself is hidden.
    animator.fadeOut (this, fadeMs);
}

juce::Rectangle<int> AdHocMessageBox::getAreaWithin (int ownerWidth, int ownerHeight)
{
    const auto messageBoxArea = MessageBox::getAreaWithin (ownerWidth, ownerHeight);
    // With an owner 600 high the strip covers 500 to 550.
    return {messageBoxArea.getX(), ownerHeight - 100, messageBoxArea.getWidth(), height};
}

void AdHocMessageBox::mouseDown (const juce::MouseEvent&)
{
    fadeOut();
}

void AdHocMessageBox::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xe6ffffff));
    g.setColour (juce::Colours::black);
    g.drawRect (getLocalBounds(), 1);

    juce::AttributedString notice;
    notice.append (text, juce::Font(), juce::Colours::black);
    notice.setWordWrap (juce::AttributedString::byWord);
    notice.setJustification (juce::Justification::centred);
    // Leaves 10 pixels free on both sides; the limit keeps a strip narrower than 20 from getting a
    // negative width.
    notice.draw (g, juce::Rectangle<int> (10, 0, juce::jmax (0, getWidth() - 20), getHeight()).toFloat());
}

} // namespace VantLib
