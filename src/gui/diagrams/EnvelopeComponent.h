#pragma once

#include "impulse_edits/Envelope.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>

namespace VantLib
{

/** Edits one breakpoint envelope drawn over a diagram: a transparent component laid over the
    diagram's drawing area, grown by margin on each side. A click on empty space adds a point, a
    drag moves one (the start and end points only vertically), a right- or ctrl-click removes one
    or, on empty space, offers "reset" and "reverse". A read-out near the mouse shows the values
    under it. Every user change sends a change message; the owner then stores envelope.

    The owner assigns envelope and defaultEnvelope (and repaints), and may map envelope values
    onto the drawing area (an empty mapping is the identity). Message thread only; every read and
    change of envelope holds its lock.
*/
class EnvelopeComponent : public juce::Component, public juce::ChangeBroadcaster
{
public:
    using Mapping = std::function<double (double)>;

    EnvelopeComponent (juce::Colour colour, const juce::String& name);
    ~EnvelopeComponent() override;

    void setScaleFunctions (Mapping newXToDisplay, Mapping newXFromDisplay, Mapping newYToDisplay,
                            Mapping newYFromDisplay);

    /** The id of the first point (in envelope order) within 6 pixels' worth of values of the
        position, or -1. */
    int findPointAt (double pixelX, double pixelY) const;

    /** The id of the point being dragged, -1 while none is. */
    int getDraggedPointId() const noexcept { return draggedPointId; }

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

    bool showValueReadout = true;
    std::function<juce::String (double)> yText;
    std::function<juce::String (double)> xText;
    Envelope defaultEnvelope;
    Envelope envelope;
    int margin = 5;
    juce::Colour envelopeColour;

    /** Drawn at half opacity, and not at all while it equals its default. */
    bool inBackground = false;

private:
    bool hasInnerArea() const noexcept;
    juce::Point<double> pixelToValue (double pixelX, double pixelY) const;
    std::optional<juce::Point<float>> valueToPixel (double x, double y) const;
    struct Pass;
    void paintPass (juce::Graphics& g, const Pass& pass);
    void paintValueReadout (juce::Graphics& g);
    void paintNeutralBadge (juce::Graphics& g);
    void storeMousePosition (const juce::MouseEvent& e);
    void showContextMenu();
    static void contextMenuFinished (int result, EnvelopeComponent* component);

    bool mouseOver = false;
    int mouseX = 0, mouseY = 0;
    int hoverPointId = -1;
    int draggedPointId = -1;
    juce::String envelopeName;
    Mapping xToDisplay, yToDisplay, xFromDisplay, yFromDisplay;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EnvelopeComponent)
};

} // namespace VantLib
