/*
 * Draws an envelope as lines and markers and edits it with the mouse. Mouse pixels become envelope
 * values through pixelToValue(), and points go back to pixels through valueToPixel(); both divide
 * the area inside the margin, so hasInnerArea() has to hold first. A press sets draggedPointId,
 * drag events move that point, and the release or a mouse exit clears it after a last change
 * message. Points are tracked by id between events, not by index. paint() holds the envelope's
 * lock for its helpers, which read the points without taking it themselves.
 */
#include "gui/diagrams/EnvelopeComponent.h"

#include "gui/looks/LookHelpers.h"

#include <cmath>
#include <vector>

namespace VantLib
{
namespace
{
// Ids start at 1 because a JUCE popup menu reports 0 when it is dismissed without a choice.
enum EnvelopeMenuItem
{
    envelopeResetItem = 1,
    envelopeReverseItem
};

constexpr int envelopeHitTolerancePixels = 6;

/** The read-out box beside the mouse, and how near the edges it flips to the other side. */
constexpr int envelopeReadoutWidth = 120, envelopeReadoutHeight = 18, envelopeReadoutRight = 20,
              envelopeReadoutLeft = 140, envelopeReadoutBelow = 30, envelopeReadoutAbove = 48;

/** Stored points may lie anywhere; beyond this they are drawn at this distance, which keeps the
    renderer's integer arithmetic in range. */
constexpr double farthestDrawnEnvelopePixel = 1.0e6;

double applyEnvelopeMapping (const EnvelopeComponent::Mapping& mapping, double value)
{
    return mapping ? mapping (value) : value;
}

juce::String envelopeValueText (const std::function<juce::String (double)>& text, double value)
{
    return text ? text (value) : juce::String (value);
}

juce::String envelopeReadoutText (const EnvelopeComponent& component, double x, double y)
{
    const auto xPart = envelopeValueText (component.xText, x);
    return xPart + " " + envelopeValueText (component.yText, y);
}

juce::Path makeEnvelopeTriangle (juce::Point<float> a, juce::Point<float> b, juce::Point<float> c)
{
    juce::Path triangle;
    triangle.addTriangle (a, b, c);
    return triangle;
}
} // namespace

/** How one of the two drawing passes draws the lines and markers. */
struct EnvelopeComponent::Pass
{
    juce::Colour lineColour;
    float lineThickness;
    juce::Colour markerColour, hoverMarkerColour;
    float triangleSize, hoverTriangleSize;
    float circleSize, hoverCircleSize;
};

EnvelopeComponent::EnvelopeComponent (juce::Colour colour, const juce::String& name)
    : yText ([] (double v) { return juce::String (v); })
    , xText ([] (double v) { return juce::String (v); })
    , envelopeColour (colour)
    , envelopeName (name)
{
}

EnvelopeComponent::~EnvelopeComponent() = default;

// The two mappings of an axis have to undo each other: a click is stored through the "from"
// mapping and drawn through the "to" mapping, so a mismatch would show the new point away from the
// mouse.
void EnvelopeComponent::setScaleFunctions (Mapping newXToDisplay, Mapping newXFromDisplay,
                                           Mapping newYToDisplay, Mapping newYFromDisplay)
{
    xToDisplay = std::move (newXToDisplay);
    xFromDisplay = std::move (newXFromDisplay);
    yToDisplay = std::move (newYToDisplay);
    yFromDisplay = std::move (newYFromDisplay);
    repaint();
}

//==============================================================================
bool EnvelopeComponent::hasInnerArea() const noexcept
{
    // Keeps the inner width and height above 0, as they are divisors in pixelToValue(). With a
    // margin of 5 the component must be at least 11 pixels wide and high.
    return getWidth() > 2 * margin && getHeight() > 2 * margin;
}

// Pixels count downwards and values upwards, hence the 1.0 minus for y. Without mappings, a
// component of 210 by 110 with margin 5 turns pixel (55, 25) into (0.25, 0.8). Nothing is limited
// here: pixels in the margin give values outside 0 to 1, such as x = -0.025 for pixel 0.
juce::Point<double> EnvelopeComponent::pixelToValue (double pixelX, double pixelY) const
{
    const double innerWidth = getWidth() - 2 * margin, innerHeight = getHeight() - 2 * margin;
    return {applyEnvelopeMapping (xFromDisplay, (pixelX - margin) / innerWidth),
            applyEnvelopeMapping (yFromDisplay, 1.0 - (pixelY - margin) / innerHeight)};
}

std::optional<juce::Point<float>> EnvelopeComponent::valueToPixel (double x, double y) const
{
    const double innerWidth = getWidth() - 2 * margin, innerHeight = getHeight() - 2 * margin;
    const double pixelX = applyEnvelopeMapping (xToDisplay, x) * innerWidth + margin;
    const double pixelY = (1.0 - applyEnvelopeMapping (yToDisplay, y)) * innerHeight + margin;

    // A mapping may give infinity or NaN, a logarithm of 0 for example. Such a point has no place
    // on the screen, and the caller has to leave it out.
    if (! std::isfinite (pixelX) || ! std::isfinite (pixelY))
        return std::nullopt;

    return juce::Point<float> (
        (float) juce::jlimit (-farthestDrawnEnvelopePixel, farthestDrawnEnvelopePixel, pixelX),
        (float) juce::jlimit (-farthestDrawnEnvelopePixel, farthestDrawnEnvelopePixel, pixelY));
}

int EnvelopeComponent::findPointAt (double pixelX, double pixelY) const
{
    if (! hasInnerArea())
        return -1;

    const auto value = pixelToValue (pixelX, pixelY);
    // The tolerance is a fraction of the whole component and is applied to envelope values: at 300
    // pixels wide it is 0.02, so a point at x = 0.5 is hit by values strictly between 0.48 and
    // 0.52. With a mapping that is not linear, the same tolerance covers a varying number of
    // pixels.
    const double toleranceX = (float) envelopeHitTolerancePixels / (float) getWidth();
    const double toleranceY = (float) envelopeHitTolerancePixels / (float) getHeight();

    // The lock covers the whole loop, because the count and the point references have to belong to
    // the same state of the envelope.
    const juce::ScopedLock sl (envelope.getLock());

    for (int i = 0; i < envelope.getNumPoints(); ++i)
    {
        const auto& point = envelope.getPoint (i);

        if (point.x - toleranceX < value.x && value.x < point.x + toleranceX &&
            point.y - toleranceY < value.y && value.y < point.y + toleranceY)
            return point.id;
    }

    return -1;
}

//==============================================================================
void EnvelopeComponent::storeMousePosition (const juce::MouseEvent& e)
{
    mouseX = e.x;
    mouseY = e.y;
}

void EnvelopeComponent::mouseMove (const juce::MouseEvent& e)
{
    if (! hasInnerArea())
        return;

    storeMousePosition (e);
    hoverPointId = findPointAt (mouseX, mouseY);

    if (mouseOver)
        repaint();
}

void EnvelopeComponent::mouseEnter (const juce::MouseEvent& e)
{
    if (! hasInnerArea())
        return;

    mouseOver = true;
    storeMousePosition (e);
    hoverPointId = findPointAt (mouseX, mouseY);
    repaint();
}

void EnvelopeComponent::mouseExit (const juce::MouseEvent&)
{
    // JUCE keeps the mouse on a component while it drags, so this only ends a drag that was left
    // open; its last change still goes out.
    if (draggedPointId != -1)
        sendChangeMessage();

    mouseOver = false;
    hoverPointId = -1;
    draggedPointId = -1;
    repaint();
}

void EnvelopeComponent::mouseDown (const juce::MouseEvent& e)
{
    if (! hasInnerArea())
        return;

    const int id = findPointAt (e.position.x, e.position.y);

    // JUCE's popup-menu test means the right button alone on Linux; ctrl-click counts here too.
    const bool popupClick = e.mods.isRightButtonDown() || e.mods.isCtrlDown();

    if (id == -1 && popupClick)
    {
        showContextMenu();
    }
    else if (id == -1)
    {
        const auto value = pixelToValue (e.position.x, e.position.y);
        // The new point becomes the dragged one at once, so the same gesture can place it. Its
        // change message goes out with the first drag event or, without any movement, in
        // mouseUp().
        draggedPointId = envelope.addPoint (false, false, value.x, value.y);
        repaint();
    }
    else if (! popupClick)
    {
        draggedPointId = id;
        repaint();
    }
    else
    {
        // No drag starts here, so mouseUp() will send nothing for this click and the message has
        // to go out now.
        envelope.removePoint (id);
        repaint();
        sendChangeMessage();
    }
}

void EnvelopeComponent::mouseDrag (const juce::MouseEvent& e)
{
    if (! hasInnerArea())
        return;

    // During a drag the mouse may be far outside the component; limiting its position keeps the
    // read-out close to the edge.
    mouseX = juce::jlimit (0, getWidth(), e.x);
    mouseY = juce::jlimit (0, getHeight(), e.y);
    hoverPointId = findPointAt (mouseX, mouseY);

    if (draggedPointId != -1)
    {
        const auto value = pixelToValue (mouseX, mouseY);
        // The limited mouse can still be in the margin, where values leave the range: at width 210
        // and margin 5, x = 210 gives 1.025 without a mapping, which is stored as 1.0.
        envelope.movePoint (draggedPointId, juce::jlimit (0.0, 1.0, value.x),
                            juce::jlimit (0.0, 1.0, value.y));
        sendChangeMessage();
    }

    if (mouseOver || draggedPointId != -1)
        repaint();
}

void EnvelopeComponent::mouseUp (const juce::MouseEvent&)
{
    // Sent even if the point did not move, since the press may just have added it. The id is
    // cleared afterwards, so listeners can still ask for the dragged point only if they are called
    // before that.
    if (draggedPointId != -1)
        sendChangeMessage();

    draggedPointId = -1;
    repaint();
}

//==============================================================================
void EnvelopeComponent::showContextMenu()
{
    juce::PopupMenu menu;
    menu.addItem (envelopeResetItem, "reset " + envelopeName);
    menu.addItem (envelopeReverseItem, "reverse " + envelopeName);
    // The menu outlives this call, and the component may be deleted while it is open;
    // forComponent() then hands a null pointer to the callback.
    menu.showMenuAsync (juce::PopupMenu::Options(),
                        juce::ModalCallbackFunction::forComponent (contextMenuFinished, this));
}

void EnvelopeComponent::contextMenuFinished (int result, EnvelopeComponent* component)
{
    if (component == nullptr)
        return;

    if (result == envelopeResetItem)
        component->envelope = component->defaultEnvelope;
    else if (result == envelopeReverseItem)
        component->envelope.reverse();
    else
        return;

    component->repaint();
    component->sendChangeMessage();
}

//==============================================================================
void EnvelopeComponent::paint (juce::Graphics& g)
{
    const juce::ScopedLock sl (envelope.getLock());

    if (! hasInnerArea())
        return;

    const bool atDefault = envelope.equals (defaultEnvelope);

    if (inBackground)
    {
        // Leaves before the transparency layer is opened, so that each layer begun is also ended
        // below.
        if (atDefault)
            return;

        g.beginTransparencyLayer (0.5f);
    }

    const auto colour = envelopeColour;
    // The outline is the envelope's colour moved 30% towards black if it is bright and towards
    // white if it is dark, which sets it off from the line itself.
    const auto contrast =
        colour.getPerceivedBrightness() > 0.5f ? juce::Colours::black : juce::Colours::white;
    const auto outline = colour.interpolatedWith (contrast, 0.3f);

    // The wider pass goes first and the second is drawn over it. Lines of 3.5 and 2.5 leave half a
    // pixel of outline on either side, as do circles of 8 and 7.
    paintPass (g, {outline, 3.5f, outline, outline, 5.0f, 6.5f, 8.0f, 11.0f});
    paintPass (g, {colour, 2.5f, colour, colour.withRotatedHue (0.5f), 4.5f, 6.0f, 7.0f, 10.0f});

    if (mouseOver && showValueReadout)
        paintValueReadout (g);

    if (inBackground)
        g.endTransparencyLayer();
    else if (atDefault)
        paintNeutralBadge (g);
}

void EnvelopeComponent::paintPass (juce::Graphics& g, const Pass& pass)
{
    const int count = envelope.getNumPoints();
    // Has one entry for each point, empty where it cannot be drawn, so indices match the
    // envelope's. An empty entry drops the two segments that meet there and not the rest of the
    // curve.
    std::vector<std::optional<juce::Point<float>>> pixels;
    pixels.reserve ((size_t) count);

    for (int i = 0; i < count; ++i)
        pixels.push_back (valueToPixel (envelope.getPoint (i).x, envelope.getPoint (i).y));

    g.setColour (pass.lineColour);

    for (size_t i = 1; i < pixels.size(); ++i)
        if (pixels[i - 1].has_value() && pixels[i].has_value())
            g.drawLine ({*pixels[i - 1], *pixels[i]}, pass.lineThickness);

    for (int i = 0; i < count; ++i)
    {
        if (! pixels[(size_t) i].has_value())
            continue;

        const auto& point = envelope.getPoint (i);
        const auto p = *pixels[(size_t) i];
        const bool hovered = point.id == hoverPointId;
        const float s = hovered ? pass.hoverTriangleSize : pass.triangleSize;
        const float d = hovered ? pass.hoverCircleSize : pass.circleSize;

        g.setColour (hovered ? pass.hoverMarkerColour : pass.markerColour);

        // Pinned points get a triangle facing into the curve, to the right at the start and to the
        // left at the end. The size s is half the triangle's width, while d is the circle's full
        // diameter.
        if (point.startPinned)
            g.fillPath (makeEnvelopeTriangle ({p.x - s, p.y - s}, {p.x + s, p.y}, {p.x - s, p.y + s}));
        else if (point.endPinned)
            g.fillPath (makeEnvelopeTriangle ({p.x + s, p.y - s}, {p.x - s, p.y}, {p.x + s, p.y + s}));
        else
            g.fillEllipse (p.x - d / 2.0f, p.y - d / 2.0f, d, d);
    }
}

void EnvelopeComponent::paintValueReadout (juce::Graphics& g)
{
    // The thresholds are the offset plus the box size, 30 + 18 and 20 + 120. At height 200, mouseY
    // = 150 puts the box at 180 to 198; at 160 it would end at 208, so it goes above, to 112 to
    // 130.
    const int dy = mouseY + envelopeReadoutAbove > getHeight() ? -envelopeReadoutAbove : envelopeReadoutBelow;
    const int dx = mouseX + envelopeReadoutLeft > getWidth() ? -envelopeReadoutLeft : envelopeReadoutRight;
    // Flipped to the left in a narrow component, the box could start before 0; at 1 its frame
    // still fits at 0.
    const int bx = mouseX + dx < 0 ? 1 : mouseX + dx;
    const int by = mouseY + dy;

    g.setColour (juce::Colours::black);
    g.drawRect (bx - 1, by - 1, envelopeReadoutWidth + 2, envelopeReadoutHeight + 2, 1);
    g.setColour (juce::Colours::white.withAlpha (0.5f));
    g.fillRect (bx, by, envelopeReadoutWidth, envelopeReadoutHeight);

    juce::String text;

    if (draggedPointId != -1)
    {
        // While dragging, the point's stored values are shown, as they can differ from those under
        // the mouse when the move was limited.
        for (int i = 0; i < envelope.getNumPoints(); ++i)
            if (const auto& point = envelope.getPoint (i); point.id == draggedPointId)
                text = envelopeReadoutText (*this, point.x, point.y);
    }
    else
    {
        const auto value = pixelToValue (mouseX, mouseY);
        text = envelopeReadoutText (*this, value.x, value.y);
    }

    g.setColour (juce::Colours::black);
    g.setFont (14.4f);
    g.drawText (text, bx, by, envelopeReadoutWidth, envelopeReadoutHeight, juce::Justification::centred,
                false);
}

void EnvelopeComponent::paintNeutralBadge (juce::Graphics& g)
{
    // The margin is taken off the width as well, so the badge ends 5 pixels inside the margin on
    // the right, as it does at the bottom.
    const juce::Rectangle<float> badge ((float) getWidth() - 70.0f, (float) (getHeight() - margin - 17),
                                        (float) (65 - margin), 12.0f);

    g.setColour (withScaledAlpha (envelopeColour, 0.7));
    g.fillRoundedRectangle (badge, 4.0f);
    g.setColour (juce::Colours::black);
    g.setFont (10.0f);
    g.drawText ("neutral", badge, juce::Justification::centred, false);
}

} // namespace VantLib
