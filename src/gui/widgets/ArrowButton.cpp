/*
 * Paints a triangle over the look-and-feel's background. The geometry comes from a static function
 * of size and form alone, and the paint pass puts the tip halfway up the side the arrow points to.
 */
#include "gui/widgets/ArrowButton.h"

#include "gui/widgets/ButtonFaceColours.h"

namespace VantLib
{

ArrowButton::ArrowButton()
    : juce::Button ("ArrowButton")
{
}

juce::Rectangle<int> ArrowButton::getTriangleBox (int width, int height, bool narrow)
{
    // Taken from the width for both axes, in whole pixels: a 20 by 30 button gives an inset of 7
    // and a box of 6 by 16.
    const auto inset = width * 35 / 100;
    // The sizes stop at zero; a 20 by 10 button would otherwise get a height of -4.
    const juce::Rectangle<int> box (inset, inset, juce::jmax (0, width - 2 * inset),
                                    juce::jmax (0, height - 2 * inset));

    if (! narrow)
        return box;

    const auto side = juce::jmin (box.getWidth(), box.getHeight());
    return box.withSizeKeepingCentre (side, 2 * side);
}

void ArrowButton::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted,
                               bool shouldDrawButtonAsDown)
{
    const auto toggledOn = getToggleState();

    getLookAndFeel().drawButtonBackground (g, *this, getButtonBackgroundColour (*this, toggledOn),
                                           shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);

    // Set after the background is drawn, so only the triangle moves.
    if (shouldDrawButtonAsDown)
        g.addTransform (juce::AffineTransform::translation (1.0f, 1.0f));

    const auto box = getTriangleBox (getWidth(), getHeight(), narrow).toFloat();
    const auto tipX = pointsLeft ? box.getX() : box.getRight();
    const auto baseX = pointsLeft ? box.getRight() : box.getX();

    juce::Path triangle;
    triangle.addTriangle (baseX, box.getY(), tipX, box.getCentreY(), baseX, box.getBottom());

    g.setColour (getButtonForegroundColour (*this, toggledOn));
    g.fillPath (triangle);
}

} // namespace VantLib
