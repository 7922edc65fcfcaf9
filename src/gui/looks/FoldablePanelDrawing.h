#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace VantLib
{

/** The masks that make the corners of area look rounded when filled in the colour of the surface
    behind: for each requested corner, the part of its corner square outside a quarter circle of
    radius (centred radius inside the corner), grown outward by extension. With a radius of 0 or
    less each mask is the small square of the extension outside its corner. */
juce::Path createRoundedPanelPath (juce::Rectangle<int> area, bool curveTopLeft, bool curveTopRight,
                                   bool curveBottomRight, float radius, float extension,
                                   bool curveBottomLeft);

/** The header of a foldable panel frame: its title and fold arrow, drawn across the header strip
    while the panel is open and down the narrow strip it folds into. */
struct FoldablePanelHeader
{
    int width = 0;
    int height = 0;
    int headerHeight = 10;
    int titleLeftInset = 0;
    int titleRightInset = 0;
    int arrowX = 5;
    bool open = true;
    juce::String title;
    juce::Colour textColour;

    /** The arrow's size: 8/10 of the header height (integer division). */
    int getArrowSize() const { return (8 * headerHeight) / 10; }

    /** The right-pointing arrow of the open panel, at arrowX and centred on the header. */
    juce::Path createOpenArrow() const;

    /** The downward arrow at the top centre of the folded strip (in the frame's coordinates). */
    juce::Path createFoldedArrow() const;

    /** The transform under which the folded strip draws: a quarter turn clockwise, then 5 pixels
        down, so text runs down the strip. */
    static juce::AffineTransform getFoldedTransform();

    /** Title and arrow in textColour. */
    void draw (juce::Graphics& g) const;
};

/** Paints a foldable panel frame's background and header. Frame is the editor's foldable frame
    (or anything with its fields): getWidth() and getHeight(), the ints headerHeight,
    titleLeftInset, titleRightInset and arrowX, the float cornerRadius, the bool drawnByOverlay, the
    skin colour references textColour and surfaceColour, the juce::Value openValue (true while
    unfolded), the juce::String title and paintBackground (g), its own gradient background.

    While the frame is drawn by its overlay and open, only the four corner masks are filled in the
    surface colour (rounding whatever the overlay drew below); otherwise the frame's background is
    painted. */
template <typename Frame>
void drawFoldablePanelBackground (Frame& frame, juce::Graphics& g)
{
    const auto open = (bool) frame.openValue.getValue();

    if (frame.drawnByOverlay && open)
    {
        g.setColour (frame.surfaceColour.getColour());
        g.fillPath (createRoundedPanelPath ({frame.getWidth(), frame.getHeight()}, true, true, true,
                                            frame.cornerRadius, 1.0f, true));
    }
    else
    {
        frame.paintBackground (g);
    }

    FoldablePanelHeader header;
    header.width = frame.getWidth();
    header.height = frame.getHeight();
    header.headerHeight = frame.headerHeight;
    header.titleLeftInset = frame.titleLeftInset;
    header.titleRightInset = frame.titleRightInset;
    header.arrowX = frame.arrowX;
    header.open = open;
    header.title = frame.title;
    header.textColour = frame.textColour.getColour();
    header.draw (g);
}

} // namespace VantLib
