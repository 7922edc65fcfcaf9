/*
 * Paints a foldable frame and works out where its header children go. Both ways of painting, the
 * frame's own paint and an overlay child's, run through drawFoldablePanelBackground, which hands
 * the frame's state to a shared routine by way of a small view struct. The header rectangles are
 * computed afresh from the public geometry fields, so a changed field takes effect at the next
 * layout or paint.
 */
#include "gui/frame/FoldableComponentAbstract.h"

#include "gui/looks/FoldablePanelDrawing.h"

namespace VantLib
{
namespace
{
/** The frame as the shared drawing routine reads it. */
struct FoldableFrameDrawingView
{
    // The view holds references into the frame and lives for one paint call; its fields are filled
    // by position, so their order must match the braces in drawFoldablePanelBackground.
    FoldableComponentAbstract& frame;
    int headerHeight;
    float cornerRadius;
    int titleLeftInset;
    int titleRightInset;
    bool drawnByOverlay;
    int arrowX;
    const SkinColourReference& textColour;
    const SkinColourReference& surfaceColour;
    juce::Value& openValue;
    const juce::String& title;

    int getWidth() const { return frame.getWidth(); }
    int getHeight() const { return frame.getHeight(); }
    void paintBackground (juce::Graphics& g) { frame.paintBackground (g); }
};
} // namespace

FoldableComponentAbstract::FoldableComponentAbstract() = default;
FoldableComponentAbstract::~FoldableComponentAbstract() = default;

void FoldableComponentAbstract::paint (juce::Graphics& g)
{
    if (! overlayMode)
        drawFoldablePanelBackground (g);
}

void FoldableComponentAbstract::paintBackground (juce::Graphics& g)
{
    g.setGradientFill (juce::ColourGradient (gradientTopColour.getColour(), 0.0f, 0.0f,
                                             gradientBottomColour.getColour(), 0.0f, (float) getHeight(),
                                             false));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), cornerSize);
}

void FoldableComponentAbstract::drawFoldablePanelBackground (juce::Graphics& g)
{
    // The title is placed right of the arrow by the drawing routine itself; the strip's borders
    // are the insets.
    FoldableFrameDrawingView view{*this,       headerHeight, cornerSize, border.getLeft(), border.getRight(),
                                  overlayMode, arrowInset,   textColour, surfaceColour,    openState,
                                  title};
    // Without the qualifier the name would find this member function, not the shared routine.
    VantLib::drawFoldablePanelBackground (view, g);
}

juce::Rectangle<int> FoldableComponentAbstract::getHeaderStrip() const
{
    // With headerHeight 10 and no side borders the strip starts at 0 + 8 + 5 = 13.
    return juce::Rectangle<int> (juce::Point<int> (border.getLeft() + (headerHeight * 8) / 10 + 5, 0),
                                 juce::Point<int> (getWidth() - border.getRight(), headerHeight));
}

juce::Rectangle<int> FoldableComponentAbstract::getHeaderButtonSlot (int offset) const
{
    const auto strip = getHeaderStrip();
    const auto width = juce::jmin (20, strip.getWidth());
    // For a strip from x 13 to 200, height 10 and offset -20, the slot moves from 180 to 160 and
    // the result is (161, 2, 18, 8).
    const auto slot = strip.withLeft (strip.getRight() - width).translated (offset, 1);
    return {slot.getX() + 1, slot.getY() + 1, juce::jmax (0, slot.getWidth() - 2),
            juce::jmax (0, slot.getHeight() - 2)};
}

} // namespace VantLib
