/*
 * Shows a visible range as two knobs on a bar and edits it by dragging a knob or the span between
 * them. The range lives in the start and end values as fractions, read through getStart() and
 * getEnd(), which limit whatever is stored. A press notes both and picks the drag mode; drag
 * events work from those notes and finish with validateRange(). In centred mode the two ends
 * mirror each other around the middle.
 */
#include "gui/diagrams/ZoomBar.h"

#include "analyzer/SoftShadowFrame.h"

#include <cmath>

namespace VantLib
{
namespace
{
const juce::Identifier zoomBarKnobColourId{"ZoomBarKnobColour"};
const juce::Colour zoomBarKnobFallback{0xff000000};

enum ZoomBarMenuItem
{
    zoomBarFlexibleItem = 1,
    zoomBarCentredItem
};

/** A stored fraction as the bar uses it: within [0, 1], the fallback when it is not a number. */
double readZoomFraction (const juce::Value& value, double fallback)
{
    const double v = value.getValue();
    return juce::jlimit (0.0, 1.0, std::isfinite (v) ? v : fallback);
}
} // namespace

ZoomBar::ZoomBar()
    : knobColour (std::make_unique<SkinColourReference> (zoomBarKnobColourId, zoomBarKnobFallback))
{
    valueListener.addListenerLocked (&start, [this] { repaint(); });
    valueListener.addListenerLocked (&end, [this] { repaint(); });
    valueListener.addListenerLocked (&centred,
                                     [this]
                                     {
                                         // Turning centred mode on makes the present range
                                         // symmetric at once, without waiting for a drag.
                                         validateRange();
                                         repaint();
                                     });
}

ZoomBar::~ZoomBar() = default;

double ZoomBar::getStart() const
{
    return readZoomFraction (start, 0.0);
}

double ZoomBar::getEnd() const
{
    return readZoomFraction (end, 1.0);
}

// A start beyond the end pulls the end up to it. In centred mode the start then decides: 0.2 to
// 0.6 becomes 0.2 to 0.8, and a start of 0.7 is cut to 0.5, which leaves an empty range in the
// middle.
void ZoomBar::validateRange()
{
    if (getStart() > getEnd())
        end = getStart();

    if ((bool) centred.getValue())
    {
        const double startToUse = juce::jlimit (0.0, 0.5, getStart());
        start = startToUse;
        end = 1.0 - startToUse;
    }
}

void ZoomBar::setKnobColourId (const juce::Identifier& colourId)
{
    knobColour = std::make_unique<SkinColourReference> (colourId, zoomBarKnobFallback);
    repaint();
}

//==============================================================================
void ZoomBar::mouseDown (const juce::MouseEvent& e)
{
    dragMode = noDrag;

    if (e.mods.isRightButtonDown())
    {
        showModeMenu();
        return;
    }

    startAtMouseDown = getStart();
    endAtMouseDown = getEnd();
    const int usable = getUsableLength();

    // Too narrow for a knob track: a drag would divide by a length of 0 or less.
    if (usable <= 0)
        return;

    const int p = juce::roundToInt (e.position.x);

    // With a usable length of 200, knobSize 10 and a range of 0.25 to 0.75, the knobs begin at 50
    // and 160. A press up to 60 takes the start knob, 61 to 159 the whole range, and from 160 on
    // the end knob.
    if ((int) (startAtMouseDown * usable) + knobSize < p)
        dragMode = knobSize + (int) (endAtMouseDown * usable) > p ? wholeRange : endKnob;
    else
        dragMode = startKnob;
}

void ZoomBar::mouseDrag (const juce::MouseEvent& e)
{
    const int usable = getUsableLength();

    if (dragMode == noDrag || usable <= 0)
        return;

    const double s = e.getOffsetFromDragStart().x / (double) usable;

    if (! (bool) centred.getValue())
    {
        if (dragMode == startKnob || dragMode == wholeRange)
        {
            // The start is limited by the present end and the end then by the new start, so the
            // two cannot cross.
            start = juce::jlimit (0.0, getEnd(), startAtMouseDown + s);
            repaint();
        }

        if (dragMode == endKnob || dragMode == wholeRange)
        {
            end = juce::jlimit (getStart(), 1.0, endAtMouseDown + s);
            repaint();
        }
    }
    else if (juce::roundToInt (e.mouseDownPosition.x) < getWidth() / 2)
    {
        const double startToUse = juce::jlimit (0.0, 0.5, startAtMouseDown + s);
        start = startToUse;
        end = 1.0 - startToUse;
    }
    else
    {
        const double endToUse = juce::jlimit (0.5, 1.0, endAtMouseDown + s);
        end = endToUse;
        start = 1.0 - endToUse;
    }

    validateRange();
}

void ZoomBar::showModeMenu()
{
    const bool isCentred = centred.getValue();

    juce::PopupMenu menu;
    menu.addItem (zoomBarFlexibleItem, "flexible", true, ! isCentred);
    menu.addItem (zoomBarCentredItem, "centered", true, isCentred);
    menu.showMenuAsync (juce::PopupMenu::Options(),
                        juce::ModalCallbackFunction::forComponent (modeMenuFinished, this));
}

void ZoomBar::modeMenuFinished (int result, ZoomBar* bar)
{
    // Either item switches the mode, the ticked one too.
    if (bar != nullptr && (result == zoomBarFlexibleItem || result == zoomBarCentredItem))
        bar->centred = ! (bool) bar->centred.getValue();
}

//==============================================================================
void ZoomBar::paint (juce::Graphics& g)
{
    const int width = getWidth(), height = getHeight();

    drawSoftShadowFrame (g, width < 2 ? width - 3 : -1, height / 2 - 3, std::abs (width - 2) + 4, 6, 2,
                         juce::Colour (0x66000000), juce::Colour (0x66ffffff), false);

    const int usable = getUsableLength();
    g.setColour (knobColour->getColour());
    g.fillRect ((int) (getStart() * usable), 0, knobSize, height);
    // Shifted by one knob, as in mouseDown(), so the knobs stand side by side when start and end
    // are equal.
    g.fillRect (knobSize + (int) (getEnd() * usable), 0, knobSize, height);
}

} // namespace VantLib
