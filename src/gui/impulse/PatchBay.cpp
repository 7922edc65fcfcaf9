/*
 * Lets the user wire pins with cables, keeping the list of connections as the truth and the cables
 * as a view of it. A press on a pin starts a drag with one loose cable, each move may snap its
 * free end to a pin, and the release retires that cable and, if the pins fit, adds a connection.
 * Changes to connections, size or visibility only trigger an async update, in which retired cables
 * are deleted and updateConnectors() matches cables to connections. Item 0 marks a free end
 * throughout.
 */
#include "gui/impulse/PatchBay.h"

#include "gui/impulse/PatchbayConnectorComponent.h"

#include <cmath>

namespace VantLib
{

PatchBay::PatchBay()
{
    visibilityListener.addListenerLocked (&cablesVisible, [this] { triggerAsyncUpdate(); });
}

PatchBay::~PatchBay()
{
    // The listener goes first, since it could trigger a new update after the pending one was
    // cancelled.
    visibilityListener.removeAll();
    cancelPendingUpdate();
}

void PatchBay::addPin (std::unique_ptr<PatchBayPin> pin)
{
    // A pin of item 0 could not be told from a free end.
    if (pin == nullptr || pin->itemId == 0)
        return;

    pins.add (pin.release());
    repaint();
}

void PatchBay::addConnection (const Connection& connection, bool notify)
{
    connections.add (new Connection (connection));
    triggerAsyncUpdate();

    if (notify)
        sendChangeMessage();
}

void PatchBay::pickUpConnections (const Connection& ends)
{
    // Runs backwards so that a removal does not shift the entries still to be checked. The
    // broadcast below follows even if nothing matched.
    for (int i = connections.size(); --i >= 0;)
        if (*connections.getUnchecked (i) == ends)
            connections.remove (i);

    triggerAsyncUpdate();
    sendChangeMessage();
}

void PatchBay::clearPinsAndConnections()
{
    connections.clear();
    pins.clear();
    triggerAsyncUpdate();
    repaint();
}

//==============================================================================
juce::Point<int> PatchBay::getPinCentre (const PatchBayPin& pin) const
{
    // Pin positions are fractions of the size. With a width of 400 and pins of 14, inset pins have
    // their centres from 14 (x = 0) to 386 (x = 1), so the whole square stays visible; without the
    // inset x = 0 puts the centre on the edge and half the pin outside.
    const auto size = (double) getPinSize();
    const auto width = (double) getWidth();
    const auto height = (double) getHeight();

    if (arePinsInset())
        return {(int) (pin.x * (width - 2.0 * size) + size), (int) (pin.y * (height - 2.0 * size) + size)};

    return {(int) (pin.x * width), (int) (pin.y * height)};
}

juce::Rectangle<int> PatchBay::getPinBounds (const PatchBayPin& pin) const
{
    const auto size = getPinSize();
    const auto centre = getPinCentre (pin);
    return {centre.x - size / 2, centre.y - size / 2, size, size};
}

PatchBayPin* PatchBay::findPinAt (juce::Point<float> position) const
{
    for (auto* pin : pins)
        if (getPinBounds (*pin).toFloat().contains (position))
            return pin;

    return nullptr;
}

//==============================================================================
void PatchBay::beginConnectionDrag (int sourceItem, int sourcePin, int targetItem, int targetPin,
                                    const juce::MouseEvent& e)
{
    // A drag that began on one of the cables takes that cable along.
    auto* pickedUp = dynamic_cast<PatchbayConnectorComponent*> (e.originalComponent);

    // If the cable already being dragged is the one the event began on, it is kept; otherwise it
    // is retired first, so there is at most one.
    if (pickedUp == nullptr || pickedUp != draggedCable.get())
    {
        retireDraggedCable();

        // The cable leaves the list without being deleted, so updateConnectors() can't hide or
        // remove it during the drag.
        if (cables.contains (pickedUp))
            draggedCable.reset (cables.removeAndReturn (cables.indexOf (pickedUp)));
        else
            draggedCable = std::make_unique<PatchbayConnectorComponent> (wireColour, this);
    }

    draggedCable->setEnds (sourceItem, sourcePin, targetItem, targetPin);
    draggedCable->setVisible (true);

    if (draggedCable->getParentComponent() != this)
        addChildComponent (draggedCable.get());

    draggedCable->toFront (false);
    // Puts the free end under the mouse at once, without waiting for the first move.
    dragConnection (e);
}

void PatchBay::dragConnection (const juce::MouseEvent& e)
{
    if (draggedCable == nullptr)
        return;

    const auto position = e.getEventRelativeTo (this).position;
    draggedCable->setTooltip ({});
    auto freeEnd = position;

    if (auto* pin = findPinAt (position))
    {
        // Works on a copy, so the cable's own end stays free and it can leave the pin again.
        // Dragging from pin 1 of item 5 over target pin 2 of item 7 tries (5, 1, 7, 2), and the
        // end snaps to the pin's centre if canConnect() agrees. Over a pin that doesn't fill the
        // free end, the item passed is still 0, so overrides must cope with that.
        auto ends = draggedCable->getEnds();

        if (ends.sourceItem == 0 && pin->direction == PatchBayPin::source)
        {
            ends.sourceItem = pin->itemId;
            ends.sourcePin = pin->pinNumber;
        }
        else if (ends.targetItem == 0 && pin->direction == PatchBayPin::target)
        {
            ends.targetItem = pin->itemId;
            ends.targetPin = pin->pinNumber;
        }

        if (canConnect (ends.sourceItem, ends.sourcePin, ends.targetItem, ends.targetPin))
            freeEnd = getPinCentre (*pin).toFloat();
    }

    draggedCable->setFreeEndPosition (freeEnd);
    draggedCable->updateBounds();
}

void PatchBay::endConnectionDrag (const juce::MouseEvent& e)
{
    if (draggedCable == nullptr)
        return;

    draggedCable->setTooltip ({});
    const auto position = e.getEventRelativeTo (this).position;
    // Read before retireDraggedCable(), which leaves draggedCable null.
    auto ends = draggedCable->getEnds();
    retireDraggedCable();

    auto* pin = findPinAt (position);

    if (pin == nullptr)
        return;

    // The fixed end decides which side the pin fills. A drag begun on a pin that is neither source
    // nor target has both items set, so it counts as starting at the source and its target is
    // replaced.
    if (ends.sourceItem != 0)
    {
        if (pin->direction == PatchBayPin::source)
            return;

        ends.targetItem = pin->itemId;
        ends.targetPin = pin->pinNumber;
    }
    else
    {
        if (pin->direction == PatchBayPin::target)
            return;

        ends.sourceItem = pin->itemId;
        ends.sourcePin = pin->pinNumber;
    }

    if (canConnect (ends.sourceItem, ends.sourcePin, ends.targetItem, ends.targetPin))
        addConnection (ends, true);
}

void PatchBay::retireDraggedCable()
{
    if (draggedCable == nullptr)
        return;

    removeChildComponent (draggedCable.get());
    retiredCables.add (draggedCable.release());
    triggerAsyncUpdate();
}

//==============================================================================
void PatchBay::updateConnectors()
{
    const auto findCable = [this] (const Connection& ends) -> PatchbayConnectorComponent*
    {
        for (int i = cables.size(); --i >= 0;)
            if (cables.getUnchecked (i)->getEnds() == ends)
                return cables.getUnchecked (i);

        return nullptr;
    };

    const auto hasConnection = [this] (const Connection& ends)
    {
        for (auto* connection : connections)
            if (*connection == ends)
                return true;

        return false;
    };

    // Duplicates share a cable: for connections A, A, B and a leftover cable C, this loop adds A,
    // finds it for the second A and adds B, and the loop below deletes C. The ends must be set
    // within the same turn, since findCable() compares them.
    for (auto* connection : connections)
    {
        if (auto* cable = findCable (*connection))
        {
            // A cable that stays may still have to move, because a resize shifts the pins.
            if (cable->getEndPoints())
                cable->updateBounds();

            continue;
        }

        auto* cable = cables.add (std::make_unique<PatchbayConnectorComponent> (wireColour, this));
        addAndMakeVisible (cable);
        cable->setEnds (connection->sourceItem, connection->sourcePin, connection->targetItem,
                        connection->targetPin);
        cable->updateBounds();
    }

    const bool visible = cablesVisible.getValue();

    for (int i = cables.size(); --i >= 0;)
    {
        auto* cable = cables.getUnchecked (i);
        cable->setVisible (visible);

        if (! hasConnection (cable->getEnds()))
            cables.remove (i);
    }
}

bool PatchBay::canConnect (int, int, int, int)
{
    return true;
}

void PatchBay::drawPin (juce::Graphics& g, juce::Rectangle<int> bounds, const PatchBayPin&, int& labelOffset)
{
    g.setColour (juce::Colours::white);
    g.fillRect (bounds);
    g.setColour (juce::Colours::black);
    g.drawRect (bounds, 1);
    g.setFont ((float) bounds.getHeight());
    labelOffset = 0;
}

void PatchBay::createConnectorPath (juce::Path& shape, juce::Path& hitArea, float x1, float y1, float x2,
                                    float y2)
{
    // The control points share the height of their nearer end, which makes the tangents
    // horizontal: from (0, 0) to (100, 50) they are (33, 0) and (66, 50).
    juce::Path curve;
    curve.startNewSubPath (x1, y1);
    curve.cubicTo (x1 + 0.33f * (x2 - x1), y1, x1 + 0.66f * (x2 - x1), y2, x2, y2);

    juce::PathStrokeType (8.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt)
        .createStrokedPath (hitArea, curve);
    juce::PathStrokeType (2.5f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt)
        .createStrokedPath (shape, curve);

    juce::Path arrow;
    // The triangle lies around the origin with its tip to the right, so it turns about itself
    // before it moves to the midpoint, (50, 25) in the example above. Its angle is that of the
    // straight line between the ends.
    arrow.addTriangle (-4.0f, 5.0f, -4.0f, -5.0f, 4.0f, 0.0f);
    arrow.applyTransform (juce::AffineTransform::rotation (std::atan2 (y2 - y1, x2 - x1))
                              .translated ((x1 + x2) / 2.0f, (y1 + y2) / 2.0f));
    shape.addPath (arrow);
    // With the even-odd rule the overlap of curve and arrow would be left unfilled.
    shape.setUsingNonZeroWinding (true);
}

void PatchBay::drawConnector (juce::Graphics& g, const juce::Path& shape, PatchbayConnectorComponent& cable)
{
    const auto colour = cable.getWireColour().getColour();
    // The outline is stroked first and the fill then covers its inner half, leaving a border about
    // one pixel wide.
    g.setColour (colour.contrasting (0.7f));
    g.strokePath (shape, juce::PathStrokeType (2.0f));
    g.setColour (colour);
    g.fillPath (shape);
}

void PatchBay::mouseDownNoHit (const juce::MouseEvent&) {}

//==============================================================================
void PatchBay::mouseDown (const juce::MouseEvent& e)
{
    auto* pin = findPinAt (e.getEventRelativeTo (this).position);

    if (pin == nullptr)
    {
        mouseDownNoHit (e);
        return;
    }

    const auto item = pin->itemId;
    const auto number = pin->pinNumber;

    // The free end gets item 0 and borrows the pin's number until a pin replaces both: target pin
    // 2 of item 7 starts as (0, 2, 7, 2).
    if (pin->direction == PatchBayPin::target)
        beginConnectionDrag (0, number, item, number, e);
    else if (pin->direction == PatchBayPin::source)
        beginConnectionDrag (item, number, 0, number, e);
    else
        beginConnectionDrag (item, number, item, number, e);
}

void PatchBay::mouseDrag (const juce::MouseEvent& e)
{
    dragConnection (e);
}

void PatchBay::mouseUp (const juce::MouseEvent& e)
{
    endConnectionDrag (e);
}

void PatchBay::paintOverChildren (juce::Graphics& g)
{
    const auto size = getPinSize();

    for (auto* pin : pins)
    {
        const auto bounds = getPinBounds (*pin);
        g.setFont ((float) bounds.getHeight());
        // Reset for each pin, since drawPin() may set it to push that pin's label outwards.
        int offset = 0;
        drawPin (g, bounds, *pin, offset);

        auto area = bounds.withTrimmedLeft (1).withTrimmedRight (1);
        auto justification = juce::Justification::centred;

        // For a 14 pixel pin at x = 100 without an offset, the left label spans 44 to 98 and the
        // right one starts at 116, each 54 wide with a gap of 2. Any other placement draws the
        // label inside the pin's frame.
        if (pin->labelPlacement == PatchBayPin::left)
        {
            area = {bounds.getX() - 4 * size - offset, bounds.getY(), 4 * size - 2, bounds.getHeight()};
            justification = juce::Justification::centredRight;
        }
        else if (pin->labelPlacement == PatchBayPin::right)
        {
            area = {bounds.getRight() + offset + 2, bounds.getY(), 4 * size - 2, bounds.getHeight()};
            justification = juce::Justification::centredLeft;
        }

        g.drawFittedText (pin->label, area, justification, 1, 0.7f);
    }
}

void PatchBay::resized()
{
    // Pins are placed by fractions of the size, so the cables must follow them.
    triggerAsyncUpdate();
}

void PatchBay::handleAsyncUpdate()
{
    retiredCables.clear();
    updateConnectors();
}

} // namespace VantLib
