/*
 * Builds masks that hide a rectangle's corners, and draws a foldable panel's title and arrow from
 * the header's own fields, which the caller fills in first. The open header places both directly.
 * The folded one lays them out as a horizontal strip and turns them with one shared transform, so
 * they stay aligned.
 */
#include "gui/looks/FoldablePanelDrawing.h"

namespace VantLib
{
namespace
{
constexpr auto panelPi = juce::MathConstants<float>::pi;

/** Left and vertically centred. */
const juce::Justification titleJustification (juce::Justification::centredLeft);
} // namespace

// Each requested corner adds its own closed sub-path, so the flags are independent and an empty
// path results when none is set.
juce::Path createRoundedPanelPath (juce::Rectangle<int> area, bool curveTopLeft, bool curveTopRight,
                                   bool curveBottomRight, float radius, float extension, bool curveBottomLeft)
{
    const auto r = radius;
    const auto e = extension;
    const auto x = (float) area.getX();
    const auto y = (float) area.getY();
    const auto right = (float) area.getRight();
    const auto bottom = (float) area.getBottom();

    juce::Path path;

    // The arc around the circle of radius r centred r inside the corner; without a radius it
    // shrinks to the corner itself.
    const auto arc =
        [&path, r] (juce::Point<float> corner, float centreX, float centreY, float fromAngle, float toAngle)
    {
        if (r > 0.0f)
            path.addCentredArc (centreX, centreY, r, r, 0.0f, fromAngle, toAngle, false);
        else
            path.lineTo (corner);
    };

    if (curveTopLeft)
    {
        path.startNewSubPath (x - e, y - e);
        path.lineTo (x - e, y + r);
        // JUCE measures these angles clockwise from the top, so the arc goes from the circle's
        // left point to its top. With x and y 0, r 10 and e 1, the outline runs (-1, -1), (-1,
        // 10), (0, 10), round to (10, 0), then (10, -1).
        arc ({x, y}, x + r, y + r, 1.5f * panelPi, 2.0f * panelPi);
        path.lineTo (x + r, y - e);
        path.closeSubPath();
    }

    if (curveTopRight)
    {
        path.startNewSubPath (right - r, y - e);
        path.lineTo (right + e, y - e);
        path.lineTo (right + e, y + r);
        // The angles fall here because the outline arrives on the right edge and leaves at the
        // top; swapped, it would cross itself.
        arc ({right, y}, right - r, y + r, 0.5f * panelPi, 0.0f);
        path.closeSubPath();
    }

    if (curveBottomRight)
    {
        path.startNewSubPath (right + e, bottom - r);
        path.lineTo (right + e, bottom + e);
        path.lineTo (right - r, bottom + e);
        arc ({right, bottom}, right - r, bottom - r, panelPi, 0.5f * panelPi);
        path.closeSubPath();
    }

    if (curveBottomLeft)
    {
        path.startNewSubPath (x + r, bottom + e);
        path.lineTo (x - e, bottom + e);
        path.lineTo (x - e, bottom - r);
        arc ({x, bottom}, x + r, bottom - r, 1.5f * panelPi, panelPi);
        path.closeSubPath();
    }

    return path;
}

juce::Path FoldablePanelHeader::createOpenArrow() const
{
    const auto k = (float) getArrowSize();
    const auto middle = (float) headerHeight / 2.0f;
    const auto left = (float) arrowX;

    juce::Path arrow;
    // With headerHeight 20 and arrowX 5, k is 16 and the corners are (5, 6), (13, 10) and (5, 14).
    arrow.addTriangle (left, middle - k / 2.0f + 4.0f, left + k / 2.0f, middle, left,
                       middle + k / 2.0f - 4.0f);
    return arrow;
}

juce::Path FoldablePanelHeader::createFoldedArrow() const
{
    const auto k = (float) getArrowSize();
    // Negative because the quarter turn maps (x, y) to (-y, x + 5), which brings this to width / 2
    // across the strip.
    const auto middle = -(float) width / 2.0f;

    juce::Path arrow;
    arrow.addTriangle (0.0f, middle - k / 2.0f + 4.0f, k / 2.0f, middle, 0.0f, middle + k / 2.0f - 4.0f);
    arrow.applyTransform (getFoldedTransform());
    return arrow;
}

juce::AffineTransform FoldablePanelHeader::getFoldedTransform()
{
    return juce::AffineTransform::rotation (panelPi / 2.0f).translated (0.0f, 5.0f);
}

void FoldablePanelHeader::draw (juce::Graphics& g) const
{
    if (width <= 0 || height <= 0)
        return;

    const auto k = getArrowSize();
    g.setColour (textColour);

    if (open)
    {
        // The title's start depends on titleLeftInset and the arrow's size, not on arrowX, so
        // moving the arrow does not move the text.
        const juce::Rectangle<int> titleArea (juce::Point<int> (titleLeftInset + k + 5, 0),
                                              juce::Point<int> (width - titleRightInset, headerHeight));
        g.drawFittedText (title, titleArea, titleJustification, 1, 0.0f);
        g.fillPath (createOpenArrow());
        return;
    }

    // Filled before the transform is added below, since the path already contains it and would
    // otherwise be turned twice.
    g.fillPath (createFoldedArrow());

    // Restores the caller's coordinates on return.
    juce::Graphics::ScopedSaveState state (g);
    g.addTransform (getFoldedTransform());
    // The corners span y from -width to 0, which the turn maps to 0 to width across the strip.
    g.drawFittedText (title,
                      juce::Rectangle<int> (juce::Point<int> (k + 5, 0), juce::Point<int> (height, -width)),
                      titleJustification, 1, 0.0f);
}

} // namespace VantLib
