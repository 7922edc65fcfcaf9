/*
 * A cable stores two end numbers pairs and two end positions, and its bounds, drawn path and hit
 * area are derived from them. setEnds records the numbers and getEndPoints turns them into pin
 * centres; updateBounds then fits the component around the ends, and resized rebuilds both paths
 * relative to its corner. A drag starts with mouseDown clearing the flag, the first real movement
 * hands the connection to the patch bay, and later movements and the release are forwarded to it.
 */
#include "gui/impulse/PatchbayConnectorComponent.h"

namespace VantLib
{

PatchbayConnectorComponent::PatchbayConnectorComponent (const SkinColourReference& wireColourToUse,
                                                        PatchBay* patchBay)
    : wireColour (wireColourToUse)
    , owner (patchBay)
{
    setAlwaysOnTop (true);
}

void PatchbayConnectorComponent::setEnds (int newSourceItem, int newSourcePin, int newTargetItem,
                                          int newTargetPin)
{
    // Unchanged ends return without reading the pins again; after a pin has moved, getEndPoints or
    // updateBounds is the call that catches up.
    if (getEnds() == PatchBay::Connection{newSourceItem, newSourcePin, newTargetItem, newTargetPin})
        return;

    sourceItem = newSourceItem;
    sourcePin = newSourcePin;
    targetItem = newTargetItem;
    targetPin = newTargetPin;
    getEndPoints();
}

void PatchbayConnectorComponent::setFreeEndPosition (juce::Point<float> position)
{
    // With both ends attached this sets the target position, which lasts until getEndPoints next
    // finds the target pin.
    if (sourceItem != 0)
    {
        x2 = position.x;
        y2 = position.y;
    }
    else
    {
        x1 = position.x;
        y1 = position.y;
    }
}

bool PatchbayConnectorComponent::getEndPoints()
{
    if (owner == nullptr)
        return false;

    // Starting from the old positions keeps an end without a matching pin, such as one with item
    // 0, where it was last put.
    auto source = getSourcePoint();
    auto target = getTargetPoint();
    bool sourceFound = false, targetFound = false;

    // A pin that takes both directions holds either end.
    for (auto* pin : owner->getPins())
    {
        if (! sourceFound && pin->itemId == sourceItem && pin->pinNumber == sourcePin &&
            pin->direction != PatchBayPin::target)
        {
            source = owner->getPinCentre (*pin).toFloat();
            sourceFound = true;
        }

        if (! targetFound && pin->itemId == targetItem && pin->pinNumber == targetPin &&
            pin->direction != PatchBayPin::source)
        {
            target = owner->getPinCentre (*pin).toFloat();
            targetFound = true;
        }
    }

    // Compared before the fields are overwritten, since the getters read those same fields.
    const bool moved = source != getSourcePoint() || target != getTargetPoint();
    x1 = source.x;
    y1 = source.y;
    x2 = target.x;
    y2 = target.y;
    return moved;
}

void PatchbayConnectorComponent::updateBounds()
{
    getEndPoints();
    // Integer division: a margin of 5 gives 2 pixels per side, and without a patch bay the margin
    // of 2 gives 1.
    const auto halfMargin = (float) ((owner != nullptr ? owner->getConnectorMargin() : 2) / 2);
    const auto bounds = juce::Rectangle<float>::leftTopRightBottom (
                            std::min (x1, x2) - halfMargin, std::min (y1, y2) - halfMargin,
                            std::max (x1, x2) + halfMargin, std::max (y1, y2) + halfMargin)
                            .getSmallestIntegerContainer();

    // Setting equal bounds would not trigger resized, yet the ends can move within the same box,
    // for example onto its other diagonal, so the paths are rebuilt directly.
    if (bounds == getBounds())
        resized();
    else
        setBounds (bounds);

    repaint();
}

//==============================================================================
bool PatchbayConnectorComponent::hitTest (int x, int y)
{
    // Near its ends a click belongs to the pin underneath.
    const auto nearEnd = owner != nullptr ? (float) owner->getPinSize() / 2.0f : 2.5f;
    // The mouse position is relative to this component but the ends are in patch-bay coordinates,
    // so the component's position is subtracted from them.
    const auto offset = getPosition().toFloat();
    const juce::Point<float> point ((float) x, (float) y);

    return hitArea.contains (point) && point.getDistanceFrom (getSourcePoint() - offset) > nearEnd &&
           point.getDistanceFrom (getTargetPoint() - offset) > nearEnd;
}

void PatchbayConnectorComponent::mouseDown (const juce::MouseEvent&)
{
    dragging = false;
}

void PatchbayConnectorComponent::mouseDrag (const juce::MouseEvent& e)
{
    if (owner == nullptr)
        return;

    // The first movement only picks the cable up; dragConnection takes over from the next event.
    if (dragging)
        owner->dragConnection (e);
    else if (e.position != e.mouseDownPosition)
        pickUp (e);
}

void PatchbayConnectorComponent::mouseUp (const juce::MouseEvent& e)
{
    if (! dragging || owner == nullptr)
        return;

    // The patch bay takes this cable off and deletes it later: nothing of it is used after this.
    dragging = false;
    owner->endConnectionDrag (e);
}

void PatchbayConnectorComponent::pickUp (const juce::MouseEvent& e)
{
    dragging = true;
    auto* patchBay = owner.getComponent();
    const auto ends = getEnds();
    patchBay->pickUpConnections (ends);

    // The end nearer the mouse comes free.
    const auto mouse = e.getEventRelativeTo (patchBay).position;
    const auto toSource = mouse.getDistanceFrom (getSourcePoint());
    const auto toTarget = mouse.getDistanceFrom (getTargetPoint());

    // An item of 0 marks the freed end. At equal distances the target end comes free.
    if (toTarget > toSource)
        patchBay->beginConnectionDrag (0, ends.sourcePin, ends.targetItem, ends.targetPin, e);
    else
        patchBay->beginConnectionDrag (ends.sourceItem, ends.sourcePin, 0, ends.targetPin, e);
}

void PatchbayConnectorComponent::paint (juce::Graphics& g)
{
    if (owner != nullptr)
        owner->drawConnector (g, shape, *this);
}

void PatchbayConnectorComponent::resized()
{
    getEndPoints();
    shape.clear();
    hitArea.clear();

    // The paths are in local coordinates: an end at 120 in a cable placed at 110 becomes 10.
    if (owner != nullptr)
        owner->createConnectorPath (shape, hitArea, x1 - (float) getX(), y1 - (float) getY(),
                                    x2 - (float) getX(), y2 - (float) getY());
}

} // namespace VantLib
