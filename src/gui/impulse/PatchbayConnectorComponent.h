#pragma once

#include "gui/impulse/PatchBay.h"

namespace VantLib
{

/** One cable of a PatchBay: a child component spanning its two ends, always on top of the patch
    bay's other children. An end whose item is 0 is free and lies where the drag put it. Dragging
    a cable by its middle picks it up: its connections go and the end nearer the mouse comes free.
*/
class PatchbayConnectorComponent : public juce::Component, public juce::SettableTooltipClient
{
public:
    PatchbayConnectorComponent (const SkinColourReference& wireColour, PatchBay* patchBay);

    /** Sets the four end values; a change moves the ends to their pins. */
    void setEnds (int newSourceItem, int newSourcePin, int newTargetItem, int newTargetPin);

    PatchBay::Connection getEnds() const noexcept { return {sourceItem, sourcePin, targetItem, targetPin}; }

    /** The ends' positions in patch-bay coordinates: the centres of their pins, or, for an end
        without a pin, where it was last put. */
    juce::Point<float> getSourcePoint() const noexcept { return {x1, y1}; }
    juce::Point<float> getTargetPoint() const noexcept { return {x2, y2}; }

    /** Puts the free end (the target end while the source end is attached, else the source end). */
    void setFreeEndPosition (juce::Point<float> position);

    /** Reads the ends from their pins; answers whether they moved. */
    bool getEndPoints();

    /** Sizes the cable to its ends with the patch bay's connector margin around them. */
    void updateBounds();

    const SkinColourReference& getWireColour() const noexcept { return wireColour; }

    bool hitTest (int x, int y) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void pickUp (const juce::MouseEvent& e);

    int sourceItem = 0, targetItem = 0, sourcePin = 0, targetPin = 0;
    const SkinColourReference wireColour;
    float x1 = 0.0f, y1 = 0.0f, x2 = 0.0f, y2 = 0.0f;
    juce::Path shape, hitArea;
    bool dragging = false;
    juce::Component::SafePointer<PatchBay> owner;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PatchbayConnectorComponent)
};

} // namespace VantLib
