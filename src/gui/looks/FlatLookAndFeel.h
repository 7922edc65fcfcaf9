#pragma once

#include "gui/looks/VantLookAndFeel.h"
#include "skins/SkinColourIds.h"
#include "skins/SkinColourReference.h"

namespace VantLib
{

/** The flat, skin-coloured look of the plug-in's GUI: the library look's shape without outline for
    buttons, combo boxes, tick boxes and tabs, a shaded rotary knob with a value arc and marker in
    the skin's slider colours, and alert windows in the skin's background and text colours, larger
    than JUCE's. Skin changes show at the next repaint.

    Rotary sliders that mix in SliderExtension choose the arc's origin and whether the arc and the
    marker are drawn; others draw both from their double-click value.

    Create and destroy it on the message thread; installing it as the default look is its owner's
    business.
*/
class FlatLookAndFeel : public VantLookAndFeel
{
public:
    FlatLookAndFeel();
    ~FlatLookAndFeel() override;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool shouldDrawButtonAsHighlighted,
                         bool shouldDrawButtonAsDown) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool shouldDrawButtonAsHighlighted,
                           bool shouldDrawButtonAsDown) override;
    void drawTickBox (juce::Graphics&, juce::Component&, float x, float y, float w, float h, bool ticked,
                      bool isEnabled, bool shouldDrawButtonAsHighlighted,
                      bool shouldDrawButtonAsDown) override;

    /** JUCE's alert window in the skin's colours, grown by 25 pixels on every side, its buttons
        moved 25 pixels right and 40 down. The caller owns it. */
    juce::AlertWindow* createAlertWindow (const juce::String& title, const juce::String& message,
                                          const juce::String& button1, const juce::String& button2,
                                          const juce::String& button3, juce::MessageBoxIconType iconType,
                                          int numButtons, juce::Component* associatedComponent) override;
    void drawAlertBox (juce::Graphics&, juce::AlertWindow&, const juce::Rectangle<int>& textArea,
                       juce::TextLayout&) override;
    int getAlertWindowButtonHeight() override;
    juce::Font getAlertWindowTitleFont() override;
    juce::Font getAlertWindowMessageFont() override;
    juce::Font getAlertWindowFont() override;

    void drawComboBox (juce::Graphics&, int width, int height, bool isMouseButtonDown, int buttonX,
                       int buttonY, int buttonW, int buttonH, juce::ComboBox&) override;
    void drawLinearSliderThumb (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                                float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle,
                                juce::Slider&) override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPosProportional,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;

    void drawCornerResizer (juce::Graphics&, int w, int h, bool isMouseOver, bool isMouseDragging) override;
    void drawStretchableLayoutResizerBar (juce::Graphics&, int w, int h, bool isVerticalBar, bool isMouseOver,
                                          bool isMouseDragging) override;

    int getTabButtonSpaceAroundImage() override;
    int getTabButtonOverlap (int tabDepth) override;
    void drawTabButton (juce::TabBarButton&, juce::Graphics&, bool isMouseOver, bool isMouseDown) override;
    void drawTabAreaBehindFrontButton (juce::TabbedButtonBar&, juce::Graphics&, int w, int h) override;

    /** Where drawButtonText fits a text button's text, and how far it may squeeze it. */
    struct ButtonTextPlacement
    {
        juce::Rectangle<int> area;
        float minimumHorizontalScale = 0.8f;
    };

    /** Indents from the font and the button's corners (short texts on buttons narrower than 31
        pixels: indents of 2 and a scale down to 0.4); the text moves a pixel down while pressed. */
    static ButtonTextPlacement getButtonTextPlacement (const juce::TextButton& button, const juce::Font& font,
                                                       bool isDown);

    /** Where a rotary slider's value arc starts, as an angle between the start and end angles of
        its linear range: its SliderExtension's origin when set, else its double-click value. A
        slider whose range is empty starts at the start angle. */
    static float getOriginAngle (const juce::Slider& slider, float rotaryStartAngle, float rotaryEndAngle);

private:
    SkinColourReference sliderColour{SkinColourIds::FlatDesign__Slider};
    SkinColourReference indicatorColour{SkinColourIds::FlatDesign__Slider_Indicator};
    SkinColourReference markerColour{SkinColourIds::FlatDesign__Slider_Marker};
    SkinColourReference backgroundColour{SkinColourIds::FlatDesign__Default_Background};
    SkinColourReference textColour{SkinColourIds::FlatDesign__Text};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FlatLookAndFeel)
};

} // namespace VantLib
