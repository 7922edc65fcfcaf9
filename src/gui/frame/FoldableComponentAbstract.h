#pragma once

#include "skins/SkinColourIds.h"
#include "skins/SkinColourReference.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace VantLib
{

/** What every foldable panel frame shares: its geometry, colours, open state and painting.

    Open, the frame shows its content below a header with a fold triangle and the title; folded,
    the editor gives it a narrow strip down which the triangle and title are turned. In overlay
    mode the content covers the whole frame and an overlay child paints corners, triangle and
    title over it. FoldableComponent<T> owns the content and the header buttons.
*/
class FoldableComponentAbstract : public juce::Component
{
public:
    FoldableComponentAbstract();
    ~FoldableComponentAbstract() override;

    /** The frame's background, unless the overlay paints it, then title and triangle. */
    void paint (juce::Graphics& g) override;

    /** The rounded rectangle of the whole frame in the vertical gradient of the two panel
        colours. */
    void paintBackground (juce::Graphics& g);

    /** Background (or, open in overlay mode, the corner masks), title and triangle. */
    void drawFoldablePanelBackground (juce::Graphics& g);

    /** The header strip right of the fold triangle: from left border + 8/10 of the header height
        + 5 to the right border, as high as the header. */
    juce::Rectangle<int> getHeaderStrip() const;

    /** Where a header button with this offset goes: the strip's rightmost 20 px (all of it when
        narrower), moved by (offset, 1) and reduced by 1 px on every side. */
    juce::Rectangle<int> getHeaderButtonSlot (int offset) const;

    bool isOpen() const { return (bool) openState.getValue(); }

    int headerHeight = 10;
    float cornerSize = 0.0f;
    juce::BorderSize<int> border{15, 0, 0, 0};
    bool overlayMode = false;
    int arrowInset = 5;

    SkinColourReference gradientTopColour{SkinColourIds::FlatDesign__Foldable_Panel_Gradient_1};
    SkinColourReference gradientBottomColour{SkinColourIds::FlatDesign__Foldable_Panel_Gradient_2};
    SkinColourReference textColour{SkinColourIds::FlatDesign__Foldable_Panel_Text};
    SkinColourReference surfaceColour{SkinColourIds::FlatDesign__Surface_Gradient_2};

    /** True while the frame is unfolded; void reads as folded. */
    juce::Value openState;
    juce::String title;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FoldableComponentAbstract)
};

} // namespace VantLib
