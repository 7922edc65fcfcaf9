/*
 * Turns sideways drags into changes of an integer value and lays out the parent after each change.
 */
#include "gui/diagrams/DragBar.h"

namespace VantLib
{

DragBar::DragBar()
{
    setRepaintsOnMouseActivity (true);
    setMouseCursor (juce::MouseCursor::LeftRightResizeCursor);
}

DragBar::~DragBar() = default;

void DragBar::valueDragged()
{
    if (auto* parent = getParentComponent())
        parent->resized();
}

int DragBar::limit (int candidate) const noexcept
{
    return juce::jmax (minimum, juce::jmin (maximum, candidate));
}

void DragBar::mouseDown (const juce::MouseEvent&)
{
    valueAtMouseDown = limit (value.getValue());
}

void DragBar::mouseDrag (const juce::MouseEvent& e)
{
    // The whole travel is taken from the value at the press: from 200, 30 pixels to the right give
    // 170. Past a limit the value waits there until the mouse comes back.
    const int newValue = limit (valueAtMouseDown - e.getOffsetFromDragStart().x);

    if (newValue != (int) value.getValue())
    {
        value = newValue;
        valueDragged();
    }
}

void DragBar::paint (juce::Graphics& g)
{
    getLookAndFeel().drawStretchableLayoutResizerBar (g, getWidth(), getHeight(), true, isMouseOver (false),
                                                      isMouseButtonDown (false));
}

} // namespace VantLib
