#pragma once

#include "gui/diagrams/DiagramDisplay.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <memory>
#include <utility>
#include <vector>

namespace VantLib
{

/** The frame around a diagram: label bands on up to four sides with the labels of the diagram's
    coordinate lines and the handles of its markers. A drag in a band moves the nearest marker
    (with ctrl, all markers of that orientation) and shows its value in a bubble in the editor.

    An overlay, when given, hosts the diagram while it is visible (the equaliser's spectrum
    display); otherwise the diagram sits in the frame itself. Message thread only.
*/
class DiagramWithAxes : public juce::Component, public juce::ChangeListener, public juce::ComponentListener
{
public:
    /** A band size of 0 turns off the bands of that size. */
    DiagramWithAxes (std::unique_ptr<DiagramDisplay> display, std::unique_ptr<juce::Component> overlay,
                     int bandWidth, int bandHeight, bool topBand, bool leftBand, bool bottomBand,
                     bool rightBand);
    ~DiagramWithAxes() override;

    /** Labels are drawn at min (bandWidth, bandHeight) while this is not above 0. */
    void setLabelFontHeight (float newHeight);

    DiagramDisplay& getDisplay() noexcept { return *display; }
    juce::Component* getOverlay() noexcept { return overlay.get(); }

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Moves the display into the overlay while that is visible, and back into the frame. */
    void componentVisibilityChanged (juce::Component&) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

private:
    void paintHorizontalLineLabels (juce::Graphics& g, const DiagramDisplay::CoordinateLine& line, int y);
    void paintVerticalLineLabels (juce::Graphics& g, const DiagramDisplay::CoordinateLine& line, int x);
    void paintMarkerHandle (juce::Graphics& g, const DiagramDisplay::CoordinateLine& line, int x);
    void updateBubble();
    void showBubbleAtDraggedMarker();

    juce::WeakReference<juce::Component> bubbleParent;
    juce::BubbleMessageComponent bubble{150};
    std::unique_ptr<juce::Component> overlay;
    std::unique_ptr<DiagramDisplay> display;
    const int bandWidth, bandHeight;
    const bool topBand, leftBand, bottomBand, rightBand;
    int draggedMarker = -1;
    int dragStartPixel = 0;
    std::vector<std::pair<int, int>> markersAtMouseDown; // marker id, pixel
    bool dragIsHorizontal = false;
    float labelFontHeight = -1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DiagramWithAxes)
};

} // namespace VantLib
