/*
 * Draws the labels and marker handles of a diagram's coordinate lines in bands around it, and
 * turns drags on the frame into marker moves. The overlay's visibility decides whether the display
 * is a child of the overlay or of the frame, and resized() then gives it the area inside the shown
 * bands. A press picks a marker and notes the start pixels, drag events add the total travel to
 * them, and the release clears draggedMarker. That field also decides whether the bubble shows, so
 * updateBubble() has to run after it changes. Labels and handles are found in display pixels and
 * shifted by the bands into frame pixels.
 */
#include "gui/diagrams/DiagramWithAxes.h"

#include "gui/widgets/BubbleParent.h"

#include <cmath>

namespace VantLib
{
namespace
{
/** Labels are drawn in boxes this far to either side of their line and never shortened. */
constexpr int axisLabelReach = 100;

constexpr int markerBubbleShowMs = 2000;
constexpr int markerBubbleRise = 21;

/** The handle of a marker: a triangle one unit high pointing down at the line, and how far right
    of the line's pixel it sits, for handle sides -1 (right of the line), 0 (centred) and +1 (left). */
juce::Path makeMarkerHandle (int markerDirection, float& offset)
{
    // The tip is at (0, 1) in all three shapes, so scaling by the band height puts it on the
    // band's lower edge whichever side the body lies on.
    juce::Path handle;

    if (markerDirection < 0)
    {
        handle.addTriangle (0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f);
        offset = 0.0f;
    }
    else if (markerDirection == 0)
    {
        handle.addTriangle (0.0f, 1.0f, -0.5f, 0.0f, 0.5f, 0.0f);
        offset = 0.5f;
    }
    else
    {
        handle.addTriangle (0.0f, 1.0f, 0.0f, 0.0f, -1.0f, 0.0f);
        offset = 1.0f;
    }

    return handle;
}

// Both ends count as inside, and the ends may come in either order: with r0 = 1.0 and r1 = 0.2 a
// value of 0.5 is accepted. A NaN value fails the comparison and is left out.
bool isWithinAxisRange (double value, double r0, double r1) noexcept
{
    return std::min (r0, r1) <= value && value <= std::max (r0, r1);
}
} // namespace

DiagramWithAxes::DiagramWithAxes (std::unique_ptr<DiagramDisplay> displayToFrame,
                                  std::unique_ptr<juce::Component> overlayToUse, int bandWidthToUse,
                                  int bandHeightToUse, bool withTopBand, bool withLeftBand,
                                  bool withBottomBand, bool withRightBand)
    : overlay (std::move (overlayToUse))
    , display (std::move (displayToFrame))
    , bandWidth (bandWidthToUse)
    , bandHeight (bandHeightToUse)
    , topBand (withTopBand && bandHeightToUse != 0)
    , leftBand (withLeftBand && bandWidthToUse != 0)
    , bottomBand (withBottomBand && bandHeightToUse != 0)
    , rightBand (withRightBand && bandWidthToUse != 0)
{
    jassert (display != nullptr);

    if (overlay != nullptr)
    {
        // The listener is added after the overlay is shown, so this first change of visibility
        // does not call back before the display has a parent.
        addAndMakeVisible (*overlay);
        overlay->addComponentListener (this);
    }

    addAndMakeVisible (*display);
    display->linesChanged.addChangeListener (this);

    // Applies the overlay's present visibility by hand, since the listener hears of later changes
    // only. The display moves from the frame into the visible overlay here.
    if (overlay != nullptr)
        componentVisibilityChanged (*overlay);
}

DiagramWithAxes::~DiagramWithAxes()
{
    // Both registrations are undone while the two objects still exist. The members then go in
    // reverse order of declaration, the display before the overlay, so the display leaves a parent
    // that is still alive.
    if (overlay != nullptr)
        overlay->removeComponentListener (this);

    display->linesChanged.removeChangeListener (this);
}

void DiagramWithAxes::setLabelFontHeight (float newHeight)
{
    if (newHeight != labelFontHeight)
    {
        labelFontHeight = newHeight;
        repaint();
    }
}

//==============================================================================
void DiagramWithAxes::resized()
{
    // Hidden bands take no room. With bandWidth 30, both side bands and a frame 200 wide, the
    // display starts at x = 30 and is 140 wide; without the left band it starts at 0 and is 170
    // wide.
    const int x = leftBand ? bandWidth : 0;
    const int y = topBand ? bandHeight : 0;
    const int width = getWidth() - (leftBand ? bandWidth : 0) - (rightBand ? bandWidth : 0);
    const int height = getHeight() - (topBand ? bandHeight : 0) - (bottomBand ? bandHeight : 0);
    const juce::Rectangle<int> inner (x, y, width, height);

    if (display->getParentComponent() == this)
    {
        display->setBounds (inner);
    }
    else if (overlay != nullptr && display->getParentComponent() == overlay.get())
    {
        // The overlay takes the inner area and the display fills it from (0, 0), as its bounds now
        // count from the overlay's corner and not the frame's.
        overlay->setBounds (inner);
        display->setBounds (overlay->getLocalBounds());
    }
}

void DiagramWithAxes::componentVisibilityChanged (juce::Component&)
{
    if (overlay == nullptr)
        return;

    // Adding a component to a new parent takes it out of the old one, so the display has one
    // parent at a time.
    if (overlay->isVisible())
        overlay->addAndMakeVisible (*display);
    else
        addAndMakeVisible (*display);

    // The frame's size has not changed, so JUCE would not call this by itself, yet the display's
    // bounds must be set anew for its new parent.
    resized();
}

void DiagramWithAxes::changeListenerCallback (juce::ChangeBroadcaster*)
{
    repaint();
}

//==============================================================================
void DiagramWithAxes::paint (juce::Graphics& g)
{
    const auto labelsColour = display->getLabelsColour();
    g.setFont (labelFontHeight > 0.0f ? labelFontHeight : (float) std::min (bandWidth, bandHeight));

    for (const auto* line : display->getCoordinateLines())
    {
        g.setColour (labelsColour);

        // The line's value is compared with the range the display gives for it, so lines scrolled
        // or zoomed out of view get neither label nor handle.
        const auto [r0, r1] = display->getRangeOf (*line);

        if (! line->showLabel || ! isWithinAxisRange (line->value.getValue(), r0, r1))
            continue;

        if (line->horizontal)
        {
            if (const auto position = display->getLinePosition (*line, display->getHeight()))
            {
                // The position counts from the display's top edge, so the top band is added where
                // it is shown: 12.7 with a band of 20 gives y = 32.
                const int y = (int) std::floor (*position) + (topBand ? bandHeight : 0);

                if (display->minimumYPixel < y)
                    paintHorizontalLineLabels (g, *line, y);
            }
        }
        else if (const auto position = display->getLinePosition (*line, display->getWidth()))
        {
            const int x = (int) std::floor (*position) + (leftBand ? bandWidth : 0);

            if (display->minimumXPixel >= x)
                continue;

            // Ids from 0 up belong to markers that can be dragged; other lines get labels but no
            // handle.
            if (line->id >= 0)
                paintMarkerHandle (g, *line, x);

            // paintMarkerHandle() leaves the line's own colour set, which would otherwise tint the
            // label.
            g.setColour (labelsColour);
            paintVerticalLineLabels (g, *line, x);
        }
    }
}

void DiagramWithAxes::paintHorizontalLineLabels (juce::Graphics& g,
                                                 const DiagramDisplay::CoordinateLine& line, int y)
{
    // A tenth of the band stays free between text and diagram: with bandWidth 45 the pad is 4, so
    // left labels end at x = 41 and right ones start 4 pixels into their band.
    const int pad = (int) (bandWidth * 0.1);

    if (leftBand && line.labelAtStartSide)
        g.drawText (line.label, 0, y - axisLabelReach, bandWidth - pad, 2 * axisLabelReach,
                    juce::Justification::centredRight, false);

    if (rightBand && line.labelAtEndSide)
        g.drawText (line.label, getWidth() - bandWidth + pad, y - axisLabelReach, bandWidth - pad,
                    2 * axisLabelReach, juce::Justification::centredLeft, false);
}

void DiagramWithAxes::paintVerticalLineLabels (juce::Graphics& g, const DiagramDisplay::CoordinateLine& line,
                                               int x)
{
    if (topBand && line.labelAtStartSide)
        g.drawText (line.label, x - axisLabelReach, 0, 2 * axisLabelReach, bandHeight,
                    juce::Justification::centred, false);

    if (! bottomBand || ! line.labelAtEndSide)
        return;

    // Centred on the right end, the label would be cut off where no right band takes its half.
    if (rightBand || (double) line.value.getValue() != display->getXAxis().visibleEnd)
        g.drawText (line.label, x - axisLabelReach, getHeight() - bandHeight, 2 * axisLabelReach, bandHeight,
                    juce::Justification::centred, false);
    else
        g.drawText (line.label, getWidth() - axisLabelReach, getHeight() - bandHeight, axisLabelReach,
                    bandHeight, juce::Justification::centredRight, false);
}

void DiagramWithAxes::paintMarkerHandle (juce::Graphics& g, const DiagramDisplay::CoordinateLine& line, int x)
{
    if (g.getClipBounds().isEmpty())
        return;

    float offset = 0.0f;
    auto handle = makeMarkerHandle (line.markerDirection, offset);
    // Scaling comes before moving, so the offset stays a shift in pixels and is not enlarged by
    // the band height. With bandHeight 20, x = 50 and a centred handle, the tip lands at (50.5,
    // 20).
    handle.applyTransform (
        juce::AffineTransform::scale ((float) bandHeight).translated ((float) x + offset, 0.0f));

    g.setColour (line.colour);
    g.fillPath (handle);
}

//==============================================================================
void DiagramWithAxes::mouseDown (const juce::MouseEvent& e)
{
    draggedMarker = -1;

    // The strip between the top and bottom bands (side bands included) moves horizontal markers,
    // the rest vertical ones; the band sizes count whether or not the bands are shown.
    const juce::Rectangle<int> sideStrip (juce::Point<int> (0, getHeight() - bandHeight),
                                          juce::Point<int> (getWidth(), bandHeight));
    const auto position = e.getPosition();
    dragIsHorizontal = sideStrip.contains (position);

    const int pixel = dragIsHorizontal ? position.y - bandHeight : position.x - bandWidth;
    draggedMarker = display->findNearestMarker (dragIsHorizontal, pixel);
    // Start pixels are kept for each marker of this orientation, even without ctrl, because the
    // key may be pressed in the middle of a drag.
    markersAtMouseDown.clear();

    if (draggedMarker >= 0)
    {
        dragStartPixel = display->getMarkerPixel (draggedMarker);

        for (const auto* line : display->getCoordinateLines())
            if (line->id >= 0 && line->horizontal == dragIsHorizontal)
                markersAtMouseDown.emplace_back (line->id, display->getMarkerPixel (line->id));
    }

    updateBubble();
}

void DiagramWithAxes::mouseDrag (const juce::MouseEvent& e)
{
    if (draggedMarker >= 0)
    {
        // The travel is measured from the press and added to the stored start pixels, so rounding
        // does not add up over many events. A marker that began at 40 goes to 55 after 15 pixels
        // and is asked back to 40 when the mouse returns.
        const auto travel = e.getOffsetFromDragStart();
        const int d = dragIsHorizontal ? travel.y : travel.x;

        if (e.mods.isCtrlDown() || e.mods.isCommandDown())
        {
            for (const auto& [id, pixel] : markersAtMouseDown)
                display->setMarkerPosition (id, pixel + d);
        }
        else
        {
            display->setMarkerPosition (draggedMarker, dragStartPixel + d);
        }

        repaint();
    }

    updateBubble();
}

void DiagramWithAxes::mouseUp (const juce::MouseEvent&)
{
    draggedMarker = -1;
    updateBubble();
}

//==============================================================================
void DiagramWithAxes::updateBubble()
{
    // Also reached in the middle of a drag: the bubble hides itself when its time runs out, and
    // the next drag event shows it again.
    if (! bubble.isVisible() && draggedMarker >= 0)
    {
        bubbleParent = findBubbleParent (*this);

        if (bubbleParent == nullptr)
            return;

        bubbleParent->addChildComponent (bubble);
        bubble.setVisible (true);
        bubble.setAlwaysOnTop (true);
        bubble.setAllowedPlacement (juce::BubbleComponent::above);
    }
    else if (bubble.isVisible() && draggedMarker < 0)
    {
        bubble.setVisible (false);
    }

    if (bubble.isVisible() && draggedMarker >= 0)
        showBubbleAtDraggedMarker();
}

void DiagramWithAxes::showBubbleAtDraggedMarker()
{
    // The parent is held weakly and may have been deleted since the bubble was added to it.
    auto* parent = bubbleParent.get();

    if (parent == nullptr)
        return;

    const auto& xAxis = display->getXAxis();

    // Horizontal markers get no bubble; marker values are fractions, the bubble tells axis values.
    for (const auto* line : display->getCoordinateLines())
    {
        if (line->id != draggedMarker || line->horizontal)
            continue;

        if (const auto position = display->getLinePosition (*line, display->getWidth()))
        {
            // With an axis from 20 to 220, a marker at 0.25 is told as 20 + 0.25 * 200 = 70.
            const double v = line->value.getValue();
            const auto text =
                display->getBubbleText (xAxis.rangeStart + v * (xAxis.rangeEnd - xAxis.rangeStart));
            // The marker's point on the display's top edge is converted as a whole, so that any
            // zoom between display and parent applies to its position too.
            const auto marker =
                parent->getLocalPoint (display.get(), juce::Point<int> ((int) std::floor (*position), 0));
            const juce::Rectangle<int> target (marker.x - 1, marker.y - markerBubbleRise, 3, 3);

            // The last two arguments keep a click from dismissing the bubble and keep JUCE from
            // deleting it, which must not happen to a member of this class.
            bubble.showAt (target, text, markerBubbleShowMs, false, false);
            bubble.toFront (false);
        }
    }
}

} // namespace VantLib
