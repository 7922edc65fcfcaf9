#pragma once

#include "skins/SkinStoreInternal.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace VantLib
{

/** The library's base look: JUCE's V2 look with buttons, combo boxes, menu bars and tabs drawn as
    one shaded shape whose lighter and darker tones are derived from the widget's own colour in
    CIE L*a*b*, so every shade keeps the colour's hue.

    Create and destroy it on the message thread. While it lives it holds the shared skin store.
*/
class VantLookAndFeel : public juce::LookAndFeel_V2
{
public:
    VantLookAndFeel();
    ~VantLookAndFeel() override;

    /** The shaded button shape over (x, y, width, height): an outline (or a shadow below), a body
        with a vertical gradient and an inner highlight. A negative cornerSize rounds the ends
        fully; a corner is rounded only when neither of its edges is flat. */
    virtual void drawButtonShape (juce::Graphics& g, juce::Colour colour, float x, float y, float width,
                                  float height, float cornerSize, bool drawOutline, bool flatOnLeft,
                                  bool flatOnRight, bool flatOnTop, bool flatOnBottom, bool isDown);

    /** The tab variant of the shape: a brighter body and an inner highlight that is a full
        gradient, a fade of highlightFadeLength pixels from the top, or the plain colour. */
    virtual void drawTabShape (juce::Graphics& g, juce::Colour colour, float x, float y, float width,
                               float height, float cornerSize, float highlightFadeLength, bool drawOutline,
                               bool flatOnLeft, bool flatOnRight, bool flatOnTop, bool flatOnBottom,
                               bool fullInnerGradient, bool isDown);

    /** Adds a closed rectangle to path, clockwise from the top left, whose curved corners are
        quarter circles of cornerRadius (not limited to half the sides). */
    static void addPartlyRoundedRectangle (juce::Path& path, float x, float y, float width, float height,
                                           float cornerRadius, bool curveTopLeft, bool curveTopRight,
                                           bool curveBottomLeft, bool curveBottomRight);

    /** How far the shape's highlights step in lightness: 0.1 for light greys and white (three equal
        channels of at least 211), else 0.15. */
    static float getHighlightStep (juce::Colour colour);

    //==============================================================================
    void drawScrollbar (juce::Graphics&, juce::ScrollBar&, int x, int y, int width, int height,
                        bool isScrollbarVertical, int thumbStartPosition, int thumbSize, bool isMouseOver,
                        bool isMouseDown) override;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    /** JUCE's row, with hiddenExtensions stripped from file names, the name always in the text
        colour and, in the narrow layout, no name on rows of 37 pixels or less. */
    void drawFileBrowserRow (juce::Graphics&, int width, int height, const juce::File& file,
                             const juce::String& filename, juce::Image* icon,
                             const juce::String& fileSizeDescription, const juce::String& fileTimeDescription,
                             bool isDirectory, bool isItemSelected, int itemIndex,
                             juce::DirectoryContentsDisplayComponent&) override;

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawMenuBarBackground (juce::Graphics&, int width, int height, bool isMouseOverBar,
                                juce::MenuBarComponent&) override;

    void drawComboBox (juce::Graphics&, int width, int height, bool isMouseButtonDown, int buttonX,
                       int buttonY, int buttonW, int buttonH, juce::ComboBox&) override;

    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPosProportional,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;

    void drawStretchableLayoutResizerBar (juce::Graphics&, int w, int h, bool isVerticalBar, bool isMouseOver,
                                          bool isMouseDragging) override;

    int getTabButtonOverlap (int tabDepth) override;
    void drawTabButton (juce::TabBarButton&, juce::Graphics&, bool isMouseOver, bool isMouseDown) override;
    void drawTabButtonText (juce::TabBarButton&, juce::Graphics&, bool isMouseOver,
                            bool isMouseDown) override;
    void drawTabAreaBehindFrontButton (juce::TabbedButtonBar&, juce::Graphics&, int w, int h) override;

    /** The name a file row shows: filename without the first of these extensions (no dot, exact
        case) it ends with. Empty after construction. */
    juce::StringArray hiddenExtensions;

    /** filename as a file row shows it (see hiddenExtensions). */
    juce::String getDisplayedFileName (const juce::String& filename) const;

protected:
    /** drawButtonBackground's shape, with or without its outline. */
    void drawButtonBackgroundShape (juce::Graphics&, juce::Button&, juce::Colour backgroundColour,
                                    bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown,
                                    bool drawOutline);

    /** drawComboBox's text area, button and arrow; the shapes inset by inset pixels (the button
        only vertically), with or without their outlines. */
    void drawComboBoxShapes (juce::Graphics&, int width, int height, bool isMouseButtonDown,
                             juce::Rectangle<int> buttonArea, juce::ComboBox&, float inset, bool drawOutline);

private:
    juce::SharedResourcePointer<SkinDb::SkinStoreInternal> skinStore;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VantLookAndFeel)
};

} // namespace VantLib
