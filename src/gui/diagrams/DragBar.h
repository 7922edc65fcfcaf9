#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace VantLib
{

/** An upright resizer bar that edits an integer size: dragging it to the right lowers the value,
    within [minimum, maximum], and each change asks for a new layout (valueDragged). A drag starts
    from the value as limited, which is what the layout shows. */
class DragBar : public juce::Component
{
public:
    DragBar();
    ~DragBar() override;

    /** The value within [minimum, maximum], the maximum applied first. */
    int limit (int candidate) const noexcept;

    /** Called after a drag changed the value; lays out the parent again. */
    virtual void valueDragged();

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

    int minimum = 10;
    int maximum = 1000;
    juce::Value value;

private:
    int valueAtMouseDown = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DragBar)
};

} // namespace VantLib
