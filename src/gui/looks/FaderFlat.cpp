/*
 * Paints the fader's parts in skin colours fetched at each paint, so a later repaint picks up
 * changed ones. The cap drawing works along the travel and across it, which lets one set of sums
 * serve both orientations.
 */
#include "gui/looks/FaderFlat.h"

namespace VantLib
{

void FaderFlat::paintThumb (juce::Graphics& g, juce::Rectangle<int> thumb)
{
    const auto r = thumb.toFloat();
    // The gradient runs from top to bottom in both orientations.
    juce::ColourGradient gradient (capTop.getColour(), r.getTopLeft(), capBottom.getColour(),
                                   r.getBottomLeft(), false);
    gradient.addColour (0.5, capMiddle.getColour());
    g.setGradientFill (gradient);
    g.fillRoundedRectangle (r, 3.0f);

    // Lines across the travel, 3 pixels in from the cap's sides: the centre line, then grip
    // lines a sixth of the cap apart on both sides of it.
    const auto capLength = options.vertical ? thumb.getHeight() : thumb.getWidth();
    const auto capStart = options.vertical ? thumb.getY() : thumb.getX();
    const auto side = options.vertical ? juce::Range<int> (thumb.getX(), thumb.getRight())
                                       : juce::Range<int> (thumb.getY(), thumb.getBottom());
    const auto line = side.getLength() - 6;
    const auto centre = capStart + capLength / 2;

    const auto drawLine = [&] (int along)
    {
        if (options.vertical)
            g.fillRect (side.getStart() + 3, along, line, 1);
        else
            g.fillRect (along, side.getStart() + 3, 1, line);
    };

    // A cap 6 pixels or less across has no room for lines.
    if (line <= 0)
        return;

    g.setColour (centreLine.getColour());
    drawLine (centre);

    const auto step = capLength / 6;

    // A step of 0 would keep the loop below from advancing.
    if (step <= 0)
        return;

    g.setColour (gripLines.getColour());

    for (int k = step; k < capLength / 2 - step; k += step)
    {
        drawLine (centre - k);
        drawLine (centre + k);
    }
}

void FaderFlat::paintTrack (juce::Graphics& g)
{
    paintTrackSlot (g, trackColour.getColour());
}

void FaderFlat::paintScale (juce::Graphics& g)
{
    g.setColour (trackColour.getColour());
    g.fillPath (scalePath);
}

} // namespace VantLib
