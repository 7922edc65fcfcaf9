/*
 * Checks the flat look by painting into images and reading pixels back, and by asking it for
 * sizes, fonts and ready-made alert windows. Tests of a single drawing call keep a look of their
 * own and paint with render(); tests of whole components install the look as JUCE's default
 * through DefaultFlatLook and take snapshots. The store is created before the look in both cases,
 * and so outlives it. Colours are often chosen so that a simple test on red, blue or brightness
 * picks out the drawn part, and tolerances or pixel counts allow for antialiased edges.
 */
#include "gui/looks/FlatLookAndFeel.h"
#include "gui/looks/ColourHelpers.h"

#include "gui/GuiTestSupport.h"
#include "support/DesktopWindows.h"

#include <gtest/gtest.h>

using namespace tovi::test;
using VantLib::FlatLookAndFeel;

namespace
{
/** The flat look as the editor installs it: the default look of every component. Alert windows
    go on the desktop (of Xvfb) as they are built. */
struct DefaultFlatLook
{
    DefaultFlatLook()
    {
        allowDesktopWindows();
        // JUCE keeps just the pointer, so the look must live as long as it is the default; both
        // members are complete when this body runs.
        juce::Desktop::getInstance().setDefaultLookAndFeel (&look);
    }

    // Passing null brings back JUCE's own look. The body runs before the members are destroyed, so
    // the default does not point at a dead look in between.
    ~DefaultFlatLook() { juce::Desktop::getInstance().setDefaultLookAndFeel (nullptr); }

    // Declared before the look, so it is built first and destroyed last.
    SkinnedStore store;
    FlatLookAndFeel look;
};

const auto isFlatInk = isDarkerThan (0.35f);

// Returns the top of the first button in child order, or the window's height if it has none, so
// that an area measured down to it then reaches the bottom.
int firstButtonTop (const juce::AlertWindow& window)
{
    for (auto* child : window.getChildren())
        if (dynamic_cast<juce::TextButton*> (child) != nullptr)
            return child->getY();

    return window.getHeight();
}
} // namespace

// Both limits of the squeeze are crossed by one: 30 pixels is narrow and 31 is not, three letters
// are short and four are not. The usual indent is 8 on each side, so 30 pixels leave 14; the
// squeeze leaves 30 - 4 = 26. A joined left edge lowers that indent to 5, so 100 - 5 - 8 = 87, and
// a pressed button moves the text down by 1.
TEST (FlatButtonText, shortTextsOnNarrowButtonsGetIndentsOf2AndMaySqueezeTo40Percent)
{
    SkinStore store;

    struct Case
    {
        int width;
        const char* text;
        bool connectedLeft, down;
        juce::Rectangle<int> area;
        float scale;
    };

    // Height 24: font 14.4, y indent 4, indents min (round (0.6 x 14.4), 2 + corner / 2) = min (9, 8).
    const Case cases[] = {
        {30, "OK", false, false, {2, 4, 26, 16}, 0.4f},   {30, "Yes", false, false, {2, 4, 26, 16}, 0.4f},
        {30, "Open", false, false, {8, 4, 14, 16}, 0.8f}, {31, "OK", false, false, {8, 4, 15, 16}, 0.8f},
        {30, "OK", false, true, {2, 5, 26, 16}, 0.4f},    {100, "Open", true, false, {5, 4, 87, 16}, 0.8f},
    };

    for (const auto& c : cases)
    {
        juce::TextButton button (c.text);
        button.setSize (c.width, 24);
        button.setConnectedEdges (c.connectedLeft ? juce::Button::ConnectedOnLeft : 0);
        const auto placement = FlatLookAndFeel::getButtonTextPlacement (button, juce::Font (14.4f), c.down);

        EXPECT_EQ (placement.area, c.area) << c.width << " " << c.text;
        EXPECT_FLOAT_EQ (placement.minimumHorizontalScale, c.scale) << c.width << " " << c.text;
    }
}

TEST (FlatButtonText, buttonsNarrowerOrLowerThan5PixelsShowNoText)
{
    SkinStore store;
    FlatLookAndFeel look;

    for (const auto& size : {juce::Point<int> (4, 30), juce::Point<int> (60, 4), juce::Point<int> (5, 5)})
    {
        // Three letters count as short, so the 5 x 5 button has indents of 2 and one pixel of
        // width left; wide letters still leave a mark in it. That case shows that the limit itself
        // is allowed.
        juce::TextButton button ("WWW");
        button.setSize (size.x, size.y);
        const auto image =
            render (60, 30, [&] (juce::Graphics& g) { look.drawButtonText (g, button, false, false); });
        EXPECT_EQ (isTransparent (image), size.x < 5 || size.y < 5) << size.toString();
    }
}

TEST (FlatToggleButton, withDrawToggleButtonCentredTheTickBoxIsCentredAndNoTextIsDrawn)
{
    DefaultFlatLook defaultLook;

    for (const auto centred : {false, true})
    {
        juce::ToggleButton button ("Bypass");
        button.setSize (80, 30);
        button.setToggleState (true, juce::dontSendNotification);

        if (centred)
            button.getProperties().set ("DrawToggleButtonCentred", true);

        const auto picture = takeSnapshot (button, centred ? "centred" : "with text");
        const auto drawn =
            findPixels (picture, picture.getBounds(), [] (juce::Colour c) { return c.getAlpha() > 60; });

        // Font 15, tick size 16.5; centred: max (min (80, 30) / 2, 16.5). The box is drawn 4
        // pixels narrower than the tick size, from the tick box's left edge.
        const auto tickSize = 16.5f;
        // Centred, the left edge is (80 - 16.5) / 2 = 31.75 and the right one 31.75 + 12.5 =
        // 44.25.
        const auto left = centred ? (80.0f - tickSize) / 2.0f : 4.0f;
        EXPECT_NEAR (drawn.getX(), left, 1.0f);

        // The searched area starts at x 46, just past the centred box's right edge, so ink found
        // in it can come from the text alone.
        const auto text = findPixels (picture, {46, 0, 34, 30}, isFlatInk);
        EXPECT_EQ (text.isEmpty(), centred);

        // With text, the drawn rectangle takes in the label as well, and its right edge says
        // nothing about the box.
        if (centred)
        {
            EXPECT_NEAR (drawn.getRight(), left + tickSize - 4.0f, 1.0f);
        }
    }
}

TEST (FlatTickBox, theTickIsDrawnInTheTextColourAndADisabledBoxAtHalfOpacity)
{
    SkinStore store;
    FlatLookAndFeel look;
    juce::ToggleButton button;
    // The look takes its colours from the component it is given, under the ids of a text button,
    // so they can be set on a toggle button.
    button.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff2560a3));
    button.setColour (juce::TextButton::textColourOffId, juce::Colour (0xffffff00));

    // The tick is yellow and the box blue, so more red than blue marks the tick. The alpha limit
    // of 60 still lets a tick at half opacity, 128, through.
    const auto tick = [] (juce::Colour c) { return c.getAlpha() > 60 && c.getRed() > c.getBlue() + 40; };

    for (const auto ticked : {false, true})
    {
        for (const auto enabled : {true, false})
        {
            const auto image = render (
                40, 40,
                [&] (juce::Graphics& g)
                { look.drawTickBox (g, button, 4.0f, 4.0f, 30.0f, 30.0f, ticked, enabled, false, false); });
            SCOPED_TRACE (juce::String (ticked ? "ticked " : "not ticked ") +
                          (enabled ? "enabled" : "disabled"));

            EXPECT_EQ (countPixels (image, image.getBounds(), tick) > 0, ticked);

            // The box is (x, y + 2, w - 4, h - 4), here (4, 6, 26, 26); the tick stays right of x 9.
            const auto middle = image.getPixelAt (7, 28);
            EXPECT_NEAR (middle.getAlpha(), enabled ? 255 : 128, 2);
            // x 33 is within the 30 pixels asked for, 4 to 34, but past the box, which ends at 4 +
            // 26 = 30.
            EXPECT_EQ (image.getPixelAt (33, 20).getAlpha(), 0);
        }
    }
}

TEST (FlatAlertWindow, isJucesWindowGrownBy25OnEverySideWithItsButtons25RightAnd40Lower)
{
    DefaultFlatLook defaultLook;
    juce::LookAndFeel_V2 base;

    for (const auto& buttons : {juce::StringArray ({"OK"}), juce::StringArray ({"Yes", "No"}),
                                juce::StringArray ({"Save", "Discard", "Cancel"})})
    {
        // StringArray gives an empty string for an index past its end, so the same call serves
        // windows with one, two or three buttons. The caller owns the returned window.
        std::unique_ptr<juce::AlertWindow> window (defaultLook.look.createAlertWindow (
            "Preset", "Overwrite the preset?", buttons[0], buttons[1], buttons[2],
            juce::MessageBoxIconType::QuestionIcon, buttons.size(), nullptr));

        // JUCE's own window from the same arguments, laid out by the same default look.
        std::unique_ptr<juce::AlertWindow> plain (
            base.createAlertWindow ("Preset", "Overwrite the preset?", buttons[0], buttons[1], buttons[2],
                                    juce::MessageBoxIconType::QuestionIcon, buttons.size(), nullptr));

        // The window's origin moves 25 up and left, so a button shifted by (25, 40) inside it
        // keeps its x on the screen and lies 15 pixels lower.
        EXPECT_EQ (window->getBounds(), plain->getBounds().expanded (25));
        ASSERT_EQ (window->getNumChildComponents(), plain->getNumChildComponents());
        EXPECT_EQ (window->getNumCustomComponents(), 0);

        for (int i = 0; i < window->getNumChildComponents(); ++i)
        {
            if (dynamic_cast<juce::TextButton*> (window->getChildComponent (i)) != nullptr)
            {
                EXPECT_EQ (window->getChildComponent (i)->getBounds(),
                           plain->getChildComponent (i)->getBounds().translated (25, 40));
            }
        }
    }
}

TEST (FlatAlertWindow, takesItsColoursAndFontsFromTheSkinAndTheLook)
{
    DefaultFlatLook defaultLook;

    for (const auto* skin : {"Standard", "Earth Yellow"})
    {
        if (juce::String (skin) != "Standard")
            defaultLook.store.select (skin);

        std::unique_ptr<juce::AlertWindow> window (defaultLook.look.createAlertWindow (
            "Title", "Message", "OK", {}, {}, juce::MessageBoxIconType::NoIcon, 1, nullptr));
        const auto text = defaultLook.store.colourOf (VantLib::SkinColourIds::FlatDesign__Text);
        const auto background =
            defaultLook.store.colourOf (VantLib::SkinColourIds::FlatDesign__Default_Background);
        SCOPED_TRACE (skin);

        EXPECT_EQ (window->findColour (juce::AlertWindow::textColourId), text);
        EXPECT_EQ (window->findColour (juce::AlertWindow::outlineColourId), text);
        EXPECT_EQ (window->findColour (juce::AlertWindow::backgroundColourId), background);

        const auto picture = takeSnapshot (*window, skin);
        // The outline, in the text colour, is on the left edge at x 0; six pixels from the right
        // edge the snapshot is already plain background.
        EXPECT_TRUE (coloursNear (picture.getPixelAt (0, window->getHeight() / 2), text, 2));
        EXPECT_TRUE (coloursNear (picture.getPixelAt (window->getWidth() - 6, window->getHeight() / 2),
                                  background, 2));
    }

    EXPECT_EQ (defaultLook.look.getAlertWindowButtonHeight(), 40);
    EXPECT_EQ (defaultLook.look.getAlertWindowTitleFont(), juce::Font (18.0f, juce::Font::bold));
    EXPECT_EQ (defaultLook.look.getAlertWindowMessageFont(), juce::Font (16.0f, juce::Font::plain));
    EXPECT_EQ (defaultLook.look.getAlertWindowFont(), juce::Font (14.0f, juce::Font::plain));
}

TEST (FlatAlertWindow, theTextStartsAtX81BesideAnIconAndAtX1WithoutOne)
{
    DefaultFlatLook defaultLook;
    defaultLook.store.select ("Earth Yellow"); // dark text on a light background

    for (const auto icon : {juce::MessageBoxIconType::NoIcon, juce::MessageBoxIconType::InfoIcon,
                            juce::MessageBoxIconType::WarningIcon})
    {
        std::unique_ptr<juce::AlertWindow> window (defaultLook.look.createAlertWindow (
            "Can't load the impulse", "The file is not an impulse.", "OK", {}, {}, icon, 1, nullptr));
        const auto picture = takeSnapshot (*window, "icon " + juce::String ((int) icon));
        const auto width = window->getWidth();
        // Leaves out 3 pixels at both sides, so that the outline does not count as ink, and ends 2
        // pixels above the buttons, whose labels would.
        const auto area = juce::Rectangle<int> (3, 28, width - 6, firstButtonTop (*window) - 30);
        SCOPED_TRACE ((int) icon);

        if (icon == juce::MessageBoxIconType::NoIcon)
        {
            // Centred in (1, 30, width - 2, ...), as JUCE lays out a window without icon.
            const auto text = findPixels (picture, area, isFlatInk);
            ASSERT_FALSE (text.isEmpty());
            EXPECT_NEAR (text.getCentreX(), 1 + (width - 2) / 2, 2);
            EXPECT_GE (text.getY(), 30);
        }
        else
        {
            // Left aligned from x 81, right of the icon square (s / 10 to s / 10 + s).
            const auto text = findPixels (picture, area.withLeft (81 - 2), isFlatInk);
            ASSERT_FALSE (text.isEmpty());
            // The search began 2 pixels left of 81, so text starting too early would be found; 3
            // pixels to the right are allowed for the space before the first letter.
            EXPECT_GE (text.getX(), 81);
            EXPECT_LE (text.getX(), 84);

            const auto iconPixels =
                findPixels (picture, {2, 2, 60, 60},
                            [] (juce::Colour c)
                            { return c.getBlue() + 40 < c.getRed() || c.getRed() + 40 < c.getBlue(); });
            EXPECT_FALSE (iconPixels.isEmpty());
        }
    }
}

TEST (FlatCornerResizer, drawsFourLinePairsWhateverTheMouseDoes)
{
    SkinStore store;
    FlatLookAndFeel look;
    std::vector<juce::Image> images;

    for (const auto& [over, dragging] :
         {std::pair (false, false), std::pair (true, false), std::pair (true, true)})
    {
        // Structured bindings cannot be captured by name in C++17, so over and dragging are copied
        // into captures of their own.
        const auto image = render (40, 40,
                                   [&, over = over, dragging = dragging] (juce::Graphics& g)
                                   {
                                       // Mid grey has a brightness of about 0.5, between the
                                       // limits 0.42 and 0.58 used below, so lighter and darker
                                       // lines both stand out.
                                       g.fillAll (juce::Colour (0xff808080));
                                       look.drawCornerResizer (g, 40, 40, over, dragging);
                                   });

        // Each pair crosses the bottom row as a light line at x = 40 f + 0.5 beside a dark one at
        // 40 f + 1.5, for f = 0, 0.3, 0.6 and 0.9.
        juce::String runs;
        juce::juce_wchar previous = 0;

        for (int x = 0; x < 40; ++x)
        {
            const auto brightness = image.getPixelAt (x, 39).getPerceivedBrightness();
            const juce::juce_wchar kind = brightness < 0.42f ? 'd' : (brightness > 0.58f ? 'l' : '.');

            // A letter is added at each change, so a line gives one letter whether it covers one
            // pixel or two. The light pixels are expected at x 0, 12, 24 and 36, the dark ones
            // right beside them.
            if (kind != previous)
                runs << juce::String::charToString (kind);

            previous = kind;
        }

        EXPECT_EQ (runs.removeCharacters ("."), "ldldldld") << runs;
        images.push_back (image);
    }

    EXPECT_TRUE (samePixels (images[0], images[1]));
    EXPECT_TRUE (samePixels (images[0], images[2]));
}

TEST (FlatLinearSlider, twoValueStylesDrawFlatRangeMarkersOnlyThreeValueStylesTheKnobToo)
{
    SkinStore store;
    FlatLookAndFeel look;
    juce::Slider slider;
    slider.setSize (200, 20);
    slider.setColour (juce::Slider::thumbColourId, juce::Colour (0xffff0000));
    const PixelTest isThumb = [] (juce::Colour c)
    { return c.getAlpha() > 100 && c.getRed() > c.getBlue() + 60; };

    struct Case
    {
        juce::Slider::SliderStyle style;
        bool knob, markers;
    };

    const Case cases[] = {{juce::Slider::LinearHorizontal, true, false},
                          {juce::Slider::TwoValueHorizontal, false, true},
                          {juce::Slider::ThreeValueHorizontal, true, true}};

    for (const auto& c : cases)
    {
        const auto image =
            render (200, 20,
                    [&] (juce::Graphics& g) {
                        look.drawLinearSliderThumb (g, 0, 0, 200, 20, 100.0f, 50.0f, 150.0f, c.style, slider);
                    });
        SCOPED_TRACE ((int) c.style);

        // The knob: a sphere of radius min (7, 20 / 2, 200 / 2) + 2 - 2 around x 100; the
        // markers: 7 pixels wide, ending at the minimum and starting at the maximum.
        EXPECT_EQ (countPixels (image, {92, 0, 16, 20}, isThumb) > 0, c.knob);
        // The marker covers x 43 to 50, so this strip of 5 x 16 = 80 pixels lies inside it; more
        // than 50 in the thumb colour shows a filled shape and not an outline.
        EXPECT_EQ (countPixels (image, {44, 2, 5, 16}, isThumb) > 50, c.markers);
        EXPECT_EQ (countPixels (image, {151, 2, 5, 16}, isThumb) > 50, c.markers);
        EXPECT_EQ (countPixels (image, {60, 0, 30, 20}, isThumb), 0);
        EXPECT_EQ (countPixels (image, {160, 0, 40, 20}, isThumb), 0);
    }

    const auto vertical = render (20, 200,
                                  [&] (juce::Graphics& g)
                                  {
                                      look.drawLinearSliderThumb (g, 0, 0, 20, 200, 100.0f, 50.0f, 150.0f,
                                                                  juce::Slider::TwoValueVertical, slider);
                                  });
    // The same strips with x and y swapped: y 44 to 49 before the minimum and 151 to 156 after the
    // maximum.
    EXPECT_GT (countPixels (vertical, {2, 44, 16, 5}, isThumb), 50);
    EXPECT_GT (countPixels (vertical, {2, 151, 16, 5}, isThumb), 50);
}

TEST (FlatResizerBar, showsThreeDots15PixelsApartAndTurnsBlueUnderTheMouse)
{
    SkinStore store;
    FlatLookAndFeel look;
    const PixelTest isBlue = [] (juce::Colour c) { return c == juce::Colour (0xff0000ff); };

    for (const auto vertical : {true, false})
    {
        for (const auto over : {false, true})
        {
            const auto w = vertical ? 8 : 100;
            const auto h = vertical ? 100 : 8;
            const auto image =
                render (w, h,
                        [&] (juce::Graphics& g)
                        { look.drawStretchableLayoutResizerBar (g, w, h, vertical, over, false); });
            SCOPED_TRACE (juce::String (vertical ? "vertical" : "horizontal") +
                          (over ? " under the mouse" : ""));

            const auto along = [&] (int offset)
            { return vertical ? image.getPixelAt (4, offset) : image.getPixelAt (offset, 4); };

            // The middle dot is at half the length, 50, the others 15 to each side; under the
            // mouse they must stand out from the blue.
            for (const auto dot : {35, 50, 65})
                EXPECT_FALSE (isBlue (along (dot))) << dot;

            // 42 lies between two dots, so it shows the background: blue under the mouse, nothing
            // at all otherwise.
            EXPECT_EQ (isBlue (along (42)), over);
            EXPECT_EQ (along (42).getAlpha(), over ? 255 : 0);
            EXPECT_EQ (countPixels (image, image.getBounds(), isBlue) > w * h / 2, over);
        }
    }
}

TEST (FlatTabs, adjoinWithoutOverlapAndDrawTheFrontTabPressed)
{
    DefaultFlatLook defaultLook;
    EXPECT_EQ (defaultLook.look.getTabButtonOverlap (30), 0);
    EXPECT_EQ (defaultLook.look.getTabButtonSpaceAroundImage(), 0);

    juce::TabbedButtonBar bar (juce::TabbedButtonBar::TabsAtTop);
    bar.setSize (300, 30);

    for (const auto* name : {"Impulse", "Routing", "Picture"})
        bar.addTab (name, juce::Colour (0xff2560a3), -1);

    bar.setCurrentTabIndex (1);

    const auto first = takeSnapshot (*bar.getTabButton (0), "first");
    const auto front = takeSnapshot (*bar.getTabButton (1), "front");
    const auto last = takeSnapshot (*bar.getTabButton (2), "last");
    const auto h = first.getHeight();

    // Inner tabs are flat on the sides they share: the body reaches the left edge.
    EXPECT_EQ (first.getPixelAt (0, h / 2).getAlpha(), 0);
    // Unlike the first tab, whose left side is free and transparent at x 0, these two have a
    // neighbour there and must close up to it.
    EXPECT_EQ (front.getPixelAt (0, h / 2).getAlpha(), 255);
    EXPECT_EQ (last.getPixelAt (0, h / 2).getAlpha(), 255);

    // The front tab is drawn pressed: darker at the top than the others, which are lit there.
    EXPECT_LT (front.getPixelAt (2, 2).getPerceivedBrightness(),
               first.getPixelAt (first.getWidth() / 2, 2).getPerceivedBrightness());
    // Rows 2 and h - 3 are near the edges, clear of the label in the middle, so the comparison is
    // between shades of the body.
    EXPECT_GT (first.getPixelAt (first.getWidth() / 2, 2).getPerceivedBrightness(),
               first.getPixelAt (first.getWidth() / 2, h - 3).getPerceivedBrightness());
}

TEST (FlatTabs, backTabsTakeTheBarsInactiveColourAndTextContrastsUnlessTheBarSetsIt)
{
    DefaultFlatLook defaultLook;

    for (const auto barTextColour : {false, true})
    {
        juce::TabbedButtonBar bar (juce::TabbedButtonBar::TabsAtTop);
        bar.setSize (300, 30);
        bar.addTab ("Impulse", juce::Colour (0xff102040), -1);
        bar.addTab ("Routing", juce::Colour (0xff102040), -1);
        bar.setCurrentTabIndex (0);
        // JUCE's var has no unsigned type and 0xffeeeeee is too large for a 32 bit int, so the
        // colour is stored as int64. It is a property of the bar and not of a tab, and replaces
        // the dark colour the back tab was added with.
        bar.getProperties().set ("TabbedButtonBarInactiveColour", (juce::int64) 0xffeeeeee);

        if (barTextColour)
            bar.setColour (juce::TabbedButtonBar::tabTextColourId, juce::Colour (0xffff0000));

        const auto back =
            takeSnapshot (*bar.getTabButton (1), barTextColour ? "red text" : "contrasting text");
        const auto front = takeSnapshot (*bar.getTabButton (0), "front");
        SCOPED_TRACE (barTextColour);

        // The back tab is light grey, its text black (or the bar's red); the front one stays dark.
        EXPECT_GT (back.getPixelAt (3, back.getHeight() / 2).getPerceivedBrightness(), 0.7f);
        EXPECT_LT (front.getPixelAt (3, front.getHeight() / 2).getPerceivedBrightness(), 0.3f);
        const auto inside = back.getBounds().reduced (6); // above the shadow along the bottom
        // Pure red has a perceived brightness of about 0.49, above 0.3, so red text is not counted
        // as dark; black text has no red and fails the second test. Each round therefore finds one
        // kind and not the other.
        EXPECT_EQ (countPixels (back, inside, isDarkerThan (0.3f)) > 10, ! barTextColour);
        EXPECT_EQ (countPixels (back, inside,
                                [] (juce::Colour c) { return c.getRed() > 200 && c.getGreen() < 120; }) > 10,
                   barTextColour);
    }
}
