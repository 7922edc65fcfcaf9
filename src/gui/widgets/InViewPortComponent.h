#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace VantLib
{

class CategoryArrangerComponent;

/** The scrolled content of a CategoryArrangerComponent: lays the shown entries out along the
    current category's flow and draws their captions and blink frames. */
class InViewPortComponent : public juce::Component
{
public:
    explicit InViewPortComponent (CategoryArrangerComponent& owner);

    /** Places the shown entries and works out contentWidth and contentHeight (the content's own
        size is left to the arranger). */
    void layOut();

    int getContentWidth() const noexcept { return contentWidth; }
    int getContentHeight() const noexcept { return contentHeight; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    CategoryArrangerComponent& arranger;
    int contentHeight = 0;
    int contentWidth = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InViewPortComponent)
};

} // namespace VantLib
