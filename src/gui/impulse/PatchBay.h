#pragma once

#include "gui/impulse/PatchBayPin.h"
#include "shared/ScopedValueListener.h"
#include "skins/SkinColourReference.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace VantLib
{

class PatchbayConnectorComponent;

/** Pins that the user wires by dragging cables from a source pin to a target pin.

    The patch bay keeps the pins and the list of connections, one cable (a child component) per
    distinct connection, and tells its listeners through its change broadcast whenever the user
    made a connection or picked up a cable. It knows nothing about what the items mean. Connection
    changes reach the cables asynchronously, so a burst of changes rebuilds them once.
    Message thread only.
*/
class PatchBay : public juce::Component, private juce::AsyncUpdater, public juce::ChangeBroadcaster
{
public:
    /** Joins (source item, source pin) to (target item, target pin). */
    struct Connection
    {
        int sourceItem = 0, sourcePin = 0, targetItem = 0, targetPin = 0;

        bool operator== (const Connection& other) const noexcept
        {
            return sourceItem == other.sourceItem && sourcePin == other.sourcePin &&
                   targetItem == other.targetItem && targetPin == other.targetPin;
        }
    };

    PatchBay();
    ~PatchBay() override;

    /** A pin of item 0 is dropped. */
    void addPin (std::unique_ptr<PatchBayPin> pin);

    /** Appends the connection (duplicates included); with notify the change broadcast follows. */
    void addConnection (const Connection& connection, bool notify);

    /** Removes every connection equal to ends and sends the change broadcast: the user picked up
        their cable. */
    void pickUpConnections (const Connection& ends);

    const juce::OwnedArray<PatchBayPin>& getPins() const noexcept { return pins; }
    const juce::OwnedArray<Connection>& getConnections() const noexcept { return connections; }

    /** The cables shown for the connections, in the order they were made. */
    const juce::OwnedArray<PatchbayConnectorComponent>& getCables() const noexcept { return cables; }

    /** The cable the user is dragging, or null. */
    PatchbayConnectorComponent* getDraggedCable() const noexcept { return draggedCable.get(); }

    juce::Rectangle<int> getPinBounds (const PatchBayPin& pin) const;
    juce::Point<int> getPinCentre (const PatchBayPin& pin) const;

    /** The first pin, in list order, whose bounds hold the point. */
    PatchBayPin* findPinAt (juce::Point<float> position) const;

    //==============================================================================
    // The drag of a cable; an end whose item is 0 is free and follows the mouse.
    void beginConnectionDrag (int sourceItem, int sourcePin, int targetItem, int targetPin,
                              const juce::MouseEvent& e);
    void dragConnection (const juce::MouseEvent& e);
    void endConnectionDrag (const juce::MouseEvent& e);

    //==============================================================================
    /** Makes one cable per distinct connection and removes cables that match none. */
    virtual void updateConnectors();

    virtual bool canConnect (int sourceItem, int sourcePin, int targetItem, int targetPin);
    virtual int getPinSize() const { return 14; }
    virtual bool arePinsInset() const { return true; }

    /** A white square with a black frame; labelOffset moves a label beside the pin further out. */
    virtual void drawPin (juce::Graphics& g, juce::Rectangle<int> bounds, const PatchBayPin& pin,
                          int& labelOffset);

    /** A curve with horizontal tangents at both ends and an arrow head in its middle, and the wider
        area in which it takes the mouse. */
    virtual void createConnectorPath (juce::Path& shape, juce::Path& hitArea, float x1, float y1, float x2,
                                      float y2);
    virtual void drawConnector (juce::Graphics& g, const juce::Path& shape,
                                PatchbayConnectorComponent& cable);
    virtual int getConnectorMargin() const { return 8; }

    /** A press that hit no pin. */
    virtual void mouseDownNoHit (const juce::MouseEvent& e);

    //==============================================================================
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    /** The pins and their labels, over the cables (child components): a cable's end goes into
        its pin and never covers the pin's label. */
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;

    /** Every cable's visibility follows it (true at construction). */
    juce::Value cablesVisible{true};

protected:
    /** Removes every pin and connection (the cables follow at the next update). */
    void clearPinsAndConnections();

private:
    void handleAsyncUpdate() override;

    /** Takes the dragged cable off the patch bay; it is deleted at the next update, since the
        drag may end inside the cable's own mouse handler. */
    void retireDraggedCable();

    std::unique_ptr<PatchbayConnectorComponent> draggedCable;
    juce::OwnedArray<PatchBayPin> pins;
    juce::OwnedArray<Connection> connections;
    juce::OwnedArray<PatchbayConnectorComponent> cables;
    juce::OwnedArray<PatchbayConnectorComponent> retiredCables;
    SkinColourReference wireColour{"PatchBay::connectionWireColour", juce::Colour (0xff008000)};
    ScopedValueListener visibilityListener;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PatchBay)
};

} // namespace VantLib
