/*
 * Checks the icon buttons by painting them into images and examining the pixels, and by sending
 * them clicks. The icons are black drawings; a button paints a copy in its text colour and keeps
 * that copy until the colour changes, which the tests observe through the pointer from
 * getColouredDrawable. A recording look and feel notes the background colour and pressed state of
 * each paint, so a snapshot has to come before those records are read. Timer callbacks are called
 * directly, which makes blinking and spinning independent of real time.
 */
#include "gui/widgets/AnalyzerButton.h"
#include "gui/widgets/IconButtons.h"
#include "gui/widgets/OptionsButton.h"
#include "gui/widgets/RefreshButton.h"

#include "WidgetTestSupport.h"

#include "shared/ScopedChangeListener.h"
#include "skins/SkinColourIds.h"
#include "skins/SkinColourTools.h"

#include "GuiIcons.h"

#include <functional>
#include <memory>

using namespace tovi::test;
using namespace tovi::test::widgets;
using namespace VantLib;
namespace Ids = VantLib::SkinColourIds;

namespace
{
constexpr int buttonSize = 60;
// Both are opaque and far apart in red and blue, so icon pixels cannot be mistaken for background
// pixels.
const juce::Colour foreground (0xffe01010), background (0xff1010e0);

/** A button on a plain look: transparent background, one foreground colour on and off. */
template <typename ButtonType>
struct PlainButton
{
    PlainButton()
    {
        button.setLookAndFeel (&look);
        button.setSize (buttonSize, buttonSize);
        // With nothing visible behind the icon, the visible pixels of a snapshot are the icon's
        // own. Equal on and off text colours below keep a toggle from changing anything but the
        // geometry.
        button.setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
        button.setColour (juce::TextButton::buttonOnColourId, juce::Colours::transparentBlack);
        button.setColour (juce::TextButton::textColourOffId, foreground);
        button.setColour (juce::TextButton::textColourOnId, foreground);
    }

    // The button does not own its look, so the link is cut before the members are destroyed.
    ~PlainButton() { button.setLookAndFeel (nullptr); }

    /** The box around what the button drew. */
    juce::Rectangle<int> drawnBox (const juce::String& snapshotName)
    {
        // Takes a fresh snapshot, which also adds a new entry to look.backgrounds; tests read the
        // last entry after calling this.
        const auto picture = takeSnapshot (button, snapshotName);
        return findPixels (picture, picture.getBounds(), isVisible());
    }

    // Declared before the button, so it is destroyed after it.
    RecordingLookAndFeel look;
    ButtonType button;
};

/** What an owner does: the button takes its colours from the skin at once and on every change. */
struct SkinnedButton
{
    SkinnedButton()
    {
        button.setSize (buttonSize, buttonSize);
        listener.addAndInvoke (store->getChangeBroadcaster(),
                               [this]
                               {
                                   // The same text colour serves the on and off states, so the
                                   // icon's colour depends on the skin alone and not on the toggle
                                   // state.
                                   applySkinColoursToButton (*store, button, Ids::FlatDesign__Top_Button,
                                                             Ids::FlatDesign__Top_Button_Active,
                                                             Ids::FlatDesign__Top_Button_Text,
                                                             Ids::FlatDesign__Top_Button_Text, 1.0f);
                               });
    }

    // The callback uses the store and the button through this, so it is disconnected before either
    // of them goes.
    ~SkinnedButton() { listener.removeAllBroadcasters(); }

    SkinStore store;
    BypassButton button;
    ScopedChangeListener listener;
};

// The highest alpha in the image, from 0 to 255, or 0 for an image without pixels. The strongest
// pixel is inside the icon, so soft edges do not lower the result.
float maximumAlpha (const juce::Image& image)
{
    int maximum = 0;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            maximum = juce::jmax (maximum, (int) image.getPixelAt (x, y).getAlpha());

    return (float) maximum;
}
} // namespace

TEST (SVGButtonIcons, everyIconIsABlackDrawingInItsViewBox)
{
    // An icon's embedded data and the side of its square view box. The sides run from 17.979 to
    // 800, so the drawing has to be scaled to whatever area it gets.
    struct Case
    {
        const char* name;
        const char* data;
        int size;
        float viewBoxSide;
    };

    const Case cases[] = {
        {"on/off", GuiIcons::OnOff_svg, GuiIcons::OnOff_svgSize, 17.979f},
        {"bypass", GuiIcons::Bypass_svg, GuiIcons::Bypass_svgSize, 800.0f},
        {"aux send", GuiIcons::AuxSend_svg, GuiIcons::AuxSend_svgSize, 180.0f},
        {"options", GuiIcons::Options_svg, GuiIcons::Options_svgSize, 17.979f},
        {"refresh", GuiIcons::Refresh_svg, GuiIcons::Refresh_svgSize, 17.979f},
        {"analyser", GuiIcons::Analyzer_svg, GuiIcons::Analyzer_svgSize, 18.0f},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto drawable = juce::Drawable::createFromImageData (c.data, (size_t) c.size);
        // The cast gives null both when the data could not be parsed and when it gave another kind
        // of drawable, so the one assertion below covers both.
        auto* composite = dynamic_cast<juce::DrawableComposite*> (drawable.get());
        ASSERT_NE (composite, nullptr);
        EXPECT_EQ (composite->getContentArea(),
                   juce::Rectangle<float> (0.0f, 0.0f, c.viewBoxSide, c.viewBoxSide));

        const auto picture = render (
            64, 64,
            [&] (juce::Graphics& g) {
                drawable->drawWithin (g, {0.0f, 0.0f, 64.0f, 64.0f}, juce::RectanglePlacement::centred, 1.0f);
            });

        // At least a tenth of the 4096 pixels must be drawn. Without this, an empty picture would
        // pass the colour check that follows.
        EXPECT_GT (countPixels (picture, picture.getBounds(), isVisible()), 64 * 64 / 10);
        // Alpha is masked out of the comparison, so half-transparent edge pixels count as black as
        // long as their colour part is zero.
        EXPECT_EQ (countPixels (picture, picture.getBounds(),
                                [] (juce::Colour p)
                                { return p.getAlpha() != 0 && (p.getARGB() & 0xffffff) != 0; }),
                   0)
            << "only black, which the buttons replace by their colour";
    }
}

TEST (SVGButton, drawsItsIconInTheButtonsTextColourOverTheLookAndFeelsBackground)
{
    PlainButton<BypassButton> plain;
    plain.button.setColour (juce::TextButton::buttonColourId, background);

    const auto picture = takeSnapshot (plain.button, "bypass");

    // Calling back() on an empty vector is undefined, so the test stops here if the paint never
    // asked for a background.
    ASSERT_FALSE (plain.look.backgrounds.empty());
    EXPECT_EQ (plain.look.backgrounds.back().colour, background);
    EXPECT_FALSE (plain.look.backgrounds.back().down);

    // The icon keeps 4 pixels from every edge; the rest shows the background.
    const juce::Rectangle<int> iconArea (4, 4, buttonSize - 8, buttonSize - 8);
    // Soft edge pixels blend the two colours and differ from the background, so they are part of
    // the box that must stay inside the icon area.
    const auto drawnOverBackground =
        findPixels (picture, picture.getBounds(), [] (juce::Colour p) { return p != background; });
    EXPECT_TRUE (iconArea.contains (drawnOverBackground)) << drawnOverBackground.toString();
    EXPECT_GT (pixelsOf (picture, foreground, iconArea), 50);
}

TEST (SVGButton, aSkinChangeRecoloursTheIconAtTheNextPaintAndTheSameColourMakesNoCopy)
{
    SkinnedButton skinned;
    const auto iconArea = skinned.button.getLocalBounds().reduced (4);

    const auto standardText = skinned.store->getColour (Ids::FlatDesign__Top_Button_Text, {}, false);
    const auto first = takeSnapshot (skinned.button, "standard skin");
    EXPECT_GT (pixelsOf (first, standardText, iconArea), 50);

    // The address of the coloured copy tells whether a new one was made; the drawing itself is not
    // compared.
    const auto* copyBefore = skinned.button.getColouredDrawable();
    const juce::Colour newText (0xff00b050);
    setSkinColour (skinned.store, Ids::FlatDesign__Top_Button_Text, newText);

    EXPECT_EQ (skinned.button.getColouredDrawable(), copyBefore) << "nothing is made before the paint";

    const auto second = takeSnapshot (skinned.button, "changed skin");
    EXPECT_GT (pixelsOf (second, newText, iconArea), 50);
    // No pixel may keep the old colour, so the icon must be redrawn as a whole and not painted
    // over the former one.
    EXPECT_EQ (pixelsOf (second, standardText, iconArea), 0);

    const auto* recoloured = skinned.button.getColouredDrawable();
    EXPECT_NE (recoloured, copyBefore);

    takeSnapshot (skinned.button, "painted again");
    // Announces a change although no colour differs. The listener sets the same colours again once
    // the pending messages are delivered, and the paint after that must still reuse the copy.
    skinned.store->coloursChanged();
    ASSERT_TRUE (deliverPendingMessages());
    takeSnapshot (skinned.button, "same colours again");
    EXPECT_EQ (skinned.button.getColouredDrawable(), recoloured);
}

TEST (SVGButton, aDisabledButtonDrawsItsWholeIconAtHalfAlpha)
{
    struct Case
    {
        const char* what;
        bool buttonEnabled, parentEnabled;
        int expectedAlpha;
    };

    const Case cases[] = {
        {"enabled", true, true, 255},
        {"disabled", false, true, 128},
        {"inside a disabled parent", true, false, 128},
    };

    // Every icon, so that no part of one is covered twice (which would show darker).
    const std::pair<const char*, std::function<std::unique_ptr<juce::Button>()>> buttons[] = {
        {"on/off", [] { return std::make_unique<OnOffButton>(); }},
        {"bypass", [] { return std::make_unique<BypassButton>(); }},
        {"aux send", [] { return std::make_unique<AuxSendButton>(); }},
        {"options", [] { return std::make_unique<OptionsButton>(); }},
        {"refresh", [] { return std::make_unique<RefreshButton>(); }},
        {"analyser", [] { return std::make_unique<AnalyzerButton>(); }},
    };

    RecordingLookAndFeel look;

    for (const auto& [name, make] : buttons)
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (name) + ", " + c.what);
            juce::Component parent;
            auto button = make();
            parent.addAndMakeVisible (*button);
            button->setLookAndFeel (&look);
            button->setSize (buttonSize, buttonSize);
            // A visible background would add its own alpha to the measurement.
            button->setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
            button->setColour (juce::TextButton::textColourOffId, foreground);
            button->setEnabled (c.buttonEnabled);
            // A component counts as enabled only if its parents are too, so a disabled parent must
            // dim the icon even though the button's own flag stays set.
            parent.setEnabled (c.parentEnabled);

            const auto picture = takeSnapshot (*button, juce::String (name) + " " + c.what);
            button->setLookAndFeel (nullptr);

            // Half of 255 is 127.5, hence 128 with a tolerance of 1. Two overlapping parts, each
            // drawn at half alpha, would reach about 191 and fail, so the icon has to be faded as
            // one picture.
            EXPECT_NEAR (maximumAlpha (picture), c.expectedAlpha, 1.0f);
        }
    }
}

TEST (SVGButton, anOnOffButtonThatIsOnIsDrawnPressedWithItsIconOnePixelLower)
{
    PlainButton<OnOffButton> plain;
    const auto offBox = plain.drawnBox ("off");
    ASSERT_FALSE (plain.look.backgrounds.back().down);

    // Changes the state without calling listeners; only the drawing is of interest here.
    plain.button.setToggleState (true, juce::dontSendNotification);
    const auto onBox = plain.drawnBox ("on");

    EXPECT_TRUE (plain.look.backgrounds.back().down);
    // The box keeps its size and moves down one pixel, so the icon is shifted and not scaled.
    EXPECT_EQ (onBox, offBox.translated (0, 1));
}

TEST (SVGButton, anyOtherButtonThatIsOnIsNotDrawnPressed)
{
    PlainButton<BypassButton> plain;
    const auto offBox = plain.drawnBox ("off");

    plain.button.setToggleState (true, juce::dontSendNotification);

    // Same place and size as when off: being on moves the icon only for a button that shows its
    // state as pressed.
    EXPECT_EQ (plain.drawnBox ("on"), offBox);
    EXPECT_FALSE (plain.look.backgrounds.back().down);
}

TEST (SVGButton, whileBlinkingTheBackgroundIsAQuarterForegroundAndThreeQuartersBackground)
{
    PlainButton<BypassButton> plain;
    // Pure blue and pure red keep the shares of the mix apart: red can only come from the
    // foreground and blue only from the background.
    plain.button.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff0000ff));
    plain.button.setColour (juce::TextButton::textColourOffId, juce::Colour (0xffff0000));

    // One call stands for one tick and flips the phase; the second call below flips it back and
    // restores the plain background.
    plain.button.blinkTimer.timerCallback();
    ASSERT_TRUE (plain.button.blinkPhase);
    takeSnapshot (plain.button, "blink");

    const auto blinkColour = plain.look.backgrounds.back().colour;
    // A quarter of 255 is 63.75 and three quarters are 191.25, so rounding gives 64 and 191.
    EXPECT_NEAR (blinkColour.getRed(), 64, 1);
    EXPECT_EQ (blinkColour.getGreen(), 0);
    EXPECT_NEAR (blinkColour.getBlue(), 191, 1);

    plain.button.blinkTimer.timerCallback();
    takeSnapshot (plain.button, "blink off");
    EXPECT_EQ (plain.look.backgrounds.back().colour, juce::Colour (0xff0000ff));
}

TEST (ButtonWithSavedModifierKeys, theListenersOfAClickReadItsModifierKeys)
{
    const juce::ModifierKeys cases[] = {
        {},
        juce::ModifierKeys (juce::ModifierKeys::shiftModifier),
        juce::ModifierKeys (juce::ModifierKeys::commandModifier),
        juce::ModifierKeys (juce::ModifierKeys::altModifier | juce::ModifierKeys::shiftModifier),
    };

    for (const auto& modifiers : cases)
    {
        SCOPED_TRACE (modifiers.getRawFlags());
        BypassButton button;
        button.setSize (buttonSize, buttonSize);
        // Starts with a combination that none of the cases uses. Otherwise the case without
        // modifiers would pass even if onClick were never called.
        juce::ModifierKeys seen (juce::ModifierKeys::ctrlAltCommandModifiers);
        // Reads the keys during the callback, since that is when a listener needs them.
        button.onClick = [&] { seen = button.lastModifierKeys; };

        DesktopHost host (button);
        host.click ({30.0f, 30.0f}, modifiers);

        // The event of a click also carries the mouse button's flag, which the expected values do
        // not have.
        EXPECT_EQ (seen.withoutMouseButtons(), modifiers);
    }
}

TEST (OptionsButton, aShiftClickCallsItsCallbackOnceBesideTheListenersAndKeepsNoModifierKeys)
{
    struct Case
    {
        const char* what;
        juce::ModifierKeys modifiers;
        int expectedShiftClicks;
    };

    const Case cases[] = {
        {"shift-click", juce::ModifierKeys (juce::ModifierKeys::shiftModifier), 1},
        {"plain click", {}, 0},
        {"command-click", juce::ModifierKeys (juce::ModifierKeys::commandModifier), 0},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        OptionsButton button;
        button.setSize (buttonSize, buttonSize);

        int shiftClicks = 0, clicks = 0;
        // The two counters are separate because a shift-click has to reach both callbacks: the
        // extra one does not replace onClick, which runs once in each case.
        button.onShiftClick = [&] { ++shiftClicks; };
        button.onClick = [&] { ++clicks; };

        DesktopHost host (button);
        host.click ({30.0f, 30.0f}, c.modifiers);

        EXPECT_EQ (shiftClicks, c.expectedShiftClicks);
        EXPECT_EQ (clicks, 1);
        // The keys must be empty after a shift-click or command-click too, unlike in the test
        // above, where the listener reads them.
        EXPECT_TRUE (button.lastModifierKeys == juce::ModifierKeys());
    }
}

TEST (RefreshButton, turnsATwentiethOfATurnPerTickAndIsUprightAgainAfterTwenty)
{
    PlainButton<RefreshButton> plain;
    const auto upright = takeSnapshot (plain.button, "upright");

    for (int tick = 0; tick < 10; ++tick)
        plain.button.timerCallback();

    // Ten ticks of a twentieth of a full turn add up to pi.
    EXPECT_NEAR (plain.button.angle, juce::MathConstants<float>::pi, 1.0e-5f);
    const auto halfTurn = takeSnapshot (plain.button, "half a turn");

    // Half a turn about the centre puts every pixel at its mirror through the centre.
    int mismatches = 0;

    // Pixel 0 mirrors to pixel 59 on each axis. A turned icon has slightly different soft edges,
    // so each pixel may differ by the given tolerance and up to 7 of the 3600 may differ by more.
    for (int y = 0; y < buttonSize; ++y)
        for (int x = 0; x < buttonSize; ++x)
            if (! isNear (halfTurn.getPixelAt (x, y),
                          upright.getPixelAt (buttonSize - 1 - x, buttonSize - 1 - y), 40))
                ++mismatches;

    EXPECT_LT (mismatches, 8);
    // The icon must look different upside down; otherwise the mirror check would also pass for a
    // button that had not turned.
    EXPECT_FALSE (samePixels (halfTurn, upright));

    for (int tick = 0; tick < 10; ++tick)
        plain.button.timerCallback();

    // The angle reaches a full turn at the twentieth tick and is not yet set back to zero.
    EXPECT_NEAR (plain.button.angle, juce::MathConstants<float>::twoPi, 1.0e-5f);

    // Gives stopSpinning a running timer to stop. Besides stopping it, the call must clear both
    // the angle and the transform, or the icon would stay where the last tick left it.
    plain.button.startTimer (40);
    plain.button.stopSpinning();
    EXPECT_FALSE (plain.button.isTimerRunning());
    EXPECT_EQ (plain.button.angle, 0.0f);
    EXPECT_TRUE (plain.button.iconTransform.isIdentity());
    EXPECT_TRUE (samePixels (takeSnapshot (plain.button, "stopped"), upright));
}

TEST (AnalyzerButton, drawsItsIconBetweenItsInsetsInTheTextColour)
{
    PlainButton<AnalyzerButton> plain;

    // The icon area: 3 pixels in at the sides, 6 at the top and bottom.
    const auto box = plain.drawnBox ("analyser");
    // The button's 60 pixels leave 60 - 2 * 3 = 54 in width and 60 - 2 * 6 = 48 in height.
    EXPECT_TRUE (juce::Rectangle<int> (3, 6, 54, 48).contains (box)) << box.toString();
    // A tiny icon would also lie within the area, so it has to use more than 40 of the 48 pixels
    // in height.
    EXPECT_GT (box.getHeight(), 40);

    const auto* copy = plain.button.getColouredDrawable();
    plain.drawnBox ("again");
    // A second paint in the same colour must reuse the coloured copy instead of making a new one.
    EXPECT_EQ (plain.button.getColouredDrawable(), copy);
}
