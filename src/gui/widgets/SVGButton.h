#pragma once

#include "gui/widgets/ButtonWithSavedModifierKeys.h"
#include "gui/widgets/RecolouredDrawable.h"
#include "shared/NestedTimer.h"

namespace VantLib
{

/** An icon button: the look-and-feel's button background with a black SVG icon drawn over it in
    the button's text colour, so that one icon follows every skin. Colours follow the toggle
    state (juce::TextButton's colour ids); a disabled button draws its icon at half alpha.

    The owner may transform the icon, let an "on" toggle state look pressed, and make the
    background blink by starting blinkTimer.
*/
class SVGButton : public ButtonWithSavedModifierKeys
{
public:
    SVGButton (const void* svgData, size_t svgSize);
    ~SVGButton() override;

    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted,
                      bool shouldDrawButtonAsDown) override;

    /** The icon in the colour it was last drawn with. */
    const juce::Drawable* getColouredDrawable() const noexcept { return icon.getColouredDrawable(); }

    juce::AffineTransform iconTransform;
    bool showsToggleStateAsDown = false;
    bool blinkPhase = false;

    /** Each tick flips blinkPhase: the background is then mostly the foreground's colour. */
    NestedTimer blinkTimer;

private:
    RecolouredDrawable icon;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SVGButton)
};

} // namespace VantLib
