#pragma once

#include "shared/ScopedValueListener.h"
#include "skins/SkinColourReference.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace VantLib
{

/** Edits a zoom range, start and end as fractions 0..1 of the full length, with two knobs on a
    groove, left to right: drag a knob to move that end, the space between them to move the
    range. In centred mode the range stays symmetric about the middle. The right button offers
    the two modes. Owners bind start and end to their zoom settings (ZoomSettings).
*/
class ZoomBar : public juce::Component
{
public:
    ZoomBar();
    ~ZoomBar() override;

    /** Puts start before end, and in centred mode makes the range symmetric. */
    void validateRange();

    /** Paints the knobs in another skin colour than "ZoomBarKnobColour". */
    void setKnobColourId (const juce::Identifier& colourId);
    juce::Colour getKnobColour() const noexcept { return knobColour->getColour(); }

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

    juce::Value start{0.0};
    juce::Value end{1.0};
    juce::Value centred{false};

    int knobSize = 5;

private:
    enum DragMode
    {
        noDrag,
        startKnob,
        endKnob,
        wholeRange
    };

    int getUsableLength() const noexcept { return getWidth() - 2 * knobSize; }
    double getStart() const;
    double getEnd() const;
    void showModeMenu();
    static void modeMenuFinished (int result, ZoomBar* bar);

    std::unique_ptr<SkinColourReference> knobColour;
    double startAtMouseDown = 0.0;
    double endAtMouseDown = 0.0;
    DragMode dragMode = noDrag;
    ScopedValueListener valueListener;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZoomBar)
};

} // namespace VantLib
