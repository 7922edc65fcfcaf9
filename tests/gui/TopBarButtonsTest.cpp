/*
 * Checks how four small buttons paint and how two of them run their timers. Each test wraps a
 * fresh button in TopBarButton, sets its public fields, takes a snapshot and judges the pixels by
 * their bounds, colour, alpha or amount of ink. Where the look paints the background, the colour
 * or down state it was last given is read from the look's recorded list, so a snapshot has to come
 * before that check. Timer callbacks are called by hand, so the flash and blink tests don't depend
 * on real time passing.
 */
#include "gui/widgets/ABCopyButton.h"
#include "gui/widgets/ABSwitchButton.h"
#include "gui/widgets/ArrowButton.h"
#include "gui/widgets/WarningButton.h"

#include "WidgetTestSupport.h"

#include <cstdlib>

using namespace tovi::test;
using namespace tovi::test::widgets;
using namespace VantLib;

namespace
{
// Blue stands for off and red for on, so a recorded background tells which state was painted. The
// black and white text colours differ clearly from both.
const juce::Colour offBackground (0xff2040c0), onBackground (0xffc04020);
const juce::Colour offText (0xff000000), onText (0xffffffff);

/** A button on a plain look with four distinct colours. */
template <typename ButtonType>
struct TopBarButton
{
    TopBarButton (int width, int height)
    {
        button.setLookAndFeel (&look);
        button.setSize (width, height);
        button.setColour (juce::TextButton::buttonColourId, offBackground);
        button.setColour (juce::TextButton::buttonOnColourId, onBackground);
        button.setColour (juce::TextButton::textColourOffId, offText);
        button.setColour (juce::TextButton::textColourOnId, onText);
    }

    // The button keeps a plain pointer to the look and doesn't own it, so the link is cut before
    // either goes.
    ~TopBarButton() { button.setLookAndFeel (nullptr); }

    // Declared before the button, so it is destroyed after it.
    RecordingLookAndFeel look;
    ButtonType button;
};

/** How much a face drew over the background in an area: the sum of every pixel's difference
    from the background, channel by channel. More pixels or stronger ones give more. */
int inkIn (const juce::Image& picture, juce::Rectangle<int> area, juce::Colour backdrop)
{
    int ink = 0;
    // Reading a pixel outside an image gives transparent black, which would count as ink: 32 + 64
    // + 192 = 288 for each such pixel against offBackground.
    const auto clipped = area.getIntersection (picture.getBounds());

    for (int y = clipped.getY(); y < clipped.getBottom(); ++y)
    {
        for (int x = clipped.getX(); x < clipped.getRight(); ++x)
        {
            const auto p = picture.getPixelAt (x, y);
            // Alpha is left out, so the measure suits pictures with an opaque background.
            ink += std::abs (p.getRed() - backdrop.getRed()) + std::abs (p.getGreen() - backdrop.getGreen()) +
                   std::abs (p.getBlue() - backdrop.getBlue());
        }
    }

    return ink;
}
} // namespace

TEST (ArrowButton, theTriangleFillsABoxInsetByThirtyFivePercentOfTheWidth)
{
    struct Case
    {
        int width, height;
        bool narrow;
        juce::Rectangle<int> box;
    };

    // The inset is 35 % of the width on both axes: 20 wide gives 7, leaving 20 - 14 = 6 each way;
    // 40 x 34 gives 14, leaving 12 x 6. At 100 x 60 the inset is 35 and the height would be 60 -
    // 70 = -10, so nothing may be drawn. A narrow arrow keeps the side insets but has only 4 above
    // and below.
    const Case cases[] = {
        {20, 20, false, {7, 7, 6, 6}},
        {20, 20, true, {7, 4, 6, 12}},
        {40, 34, false, {14, 14, 12, 6}},
        {100, 60, false, {}},
    };

    for (const auto& c : cases)
    {
        // Both directions must fill the same box; only the shape inside it is mirrored.
        for (const auto pointsLeft : {false, true})
        {
            SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height) +
                          (c.narrow ? " narrow" : "") + (pointsLeft ? " left" : " right"));
            TopBarButton<ArrowButton> arrow (c.width, c.height);
            arrow.button.narrow = c.narrow;
            arrow.button.pointsLeft = pointsLeft;

            const auto picture = takeSnapshot (arrow.button, juce::String (c.width) + (c.narrow ? "n" : "") +
                                                                 (pointsLeft ? "l" : "r"));
            const auto drawn = findPixels (picture, picture.getBounds(),
                                           [] (juce::Colour p) { return ! isNear (p, offBackground, 8); });

            EXPECT_EQ (drawn, c.box);

            // Skips the empty box, which has no columns to look at.
            if (c.box.getHeight() < 6)
                continue;

            // The tip: the middle of the side it points to is drawn, the other side's is not.
            const auto middle = c.box.getCentreY();
            // The right edge is exclusive: box {7, 7, 6, 6} covers columns 7 to 12, so an arrow
            // pointing right has its tip in column 12 and its base in column 7.
            const auto tipColumn = pointsLeft ? c.box.getX() : c.box.getRight() - 1;
            const auto baseColumn = pointsLeft ? c.box.getRight() - 1 : c.box.getX();
            // The base side reaches the box's top corner while the tip side leaves it free. The
            // wide tolerance of 120 accepts a corner pixel that is blended with the background.
            EXPECT_TRUE (isNear (picture.getPixelAt (baseColumn, c.box.getY()), offText, 120));
            EXPECT_FALSE (isNear (picture.getPixelAt (tipColumn, c.box.getY()), offText, 120));
            EXPECT_FALSE (isNear (picture.getPixelAt (tipColumn, middle), offBackground, 8));
        }
    }
}

TEST (ArrowButton, whileDownTheArrowMovesByOnePixel)
{
    TopBarButton<ArrowButton> arrow (20, 20);
    const auto up = takeSnapshot (arrow.button, "up");

    arrow.button.setState (juce::Button::buttonDown);
    const auto down = takeSnapshot (arrow.button, "down");

    // Makes sure the press reached the painting before the two pictures are compared.
    ASSERT_TRUE (arrow.look.backgrounds.back().down);
    const auto isInk = [] (juce::Colour p) { return ! isNear (p, offBackground, 8); };
    EXPECT_EQ (findPixels (down, down.getBounds(), isInk),
               findPixels (up, up.getBounds(), isInk).translated (1, 1));
}

TEST (ABSwitchButton, theActiveLetterIsBoldOrTheInactiveOneDimmed)
{
    for (const auto showsSlash : {false, true})
    {
        // Indexed by aIsActive: element 0 is the ink while B is active, element 1 while A is.
        int inkOfA[2] = {}, inkOfB[2] = {};

        for (const auto aIsActive : {false, true})
        {
            TopBarButton<ABSwitchButton> ab (60, 30);
            ab.button.showsSlash = showsSlash;
            ab.button.aIsActive = aIsActive;

            const auto picture = takeSnapshot (ab.button, juce::String (showsSlash ? "slash " : "letters ") +
                                                              (aIsActive ? "A" : "B"));
            // The outer 22 columns on each side, 0 to 21 and 38 to 59; the 16 in the middle count
            // for neither letter.
            inkOfA[aIsActive] = inkIn (picture, {0, 0, 22, 30}, offBackground);
            inkOfB[aIsActive] = inkIn (picture, {38, 0, 22, 30}, offBackground);
        }

        // A bold letter covers more pixels, a dimmed one draws them fainter.
        SCOPED_TRACE (showsSlash ? "slash face" : "two-letter face");
        // Each letter is compared with itself in the other state, because A and B need not cover
        // the same number of pixels.
        EXPECT_GT (inkOfA[true], inkOfA[false]);
        EXPECT_GT (inkOfB[false], inkOfB[true]);
    }
}

TEST (ABSwitchButton, theSlashFaceDrawsTheInactiveLetterAtHalfAlpha)
{
    // The area must lie inside the picture: it isn't clipped, and a pixel outside would read as
    // black and give 0.
    const auto darkest = [] (const juce::Image& picture, juce::Rectangle<int> area)
    {
        float brightness = 1.0f;

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                brightness = juce::jmin (brightness, picture.getPixelAt (x, y).getBrightness());

        return brightness;
    };

    TopBarButton<ABSwitchButton> ab (60, 30);
    ab.button.showsSlash = true;
    // Black text over white turns alpha into brightness: full alpha gives 0, half alpha about 0.5.
    // The limits 0.35 and 0.45 lie between, with room for blended edges.
    ab.button.setColour (juce::TextButton::buttonColourId, juce::Colours::white);
    ab.button.aIsActive = false;

    const auto picture = takeSnapshot (ab.button, "B active");
    EXPECT_LT (darkest (picture, {38, 0, 22, 30}), 0.35f) << "B in full black";
    EXPECT_GT (darkest (picture, {0, 0, 22, 30}), 0.45f) << "A at half alpha over white";
}

TEST (ABCopyButton, aFlashKeepsItOnForTwoHundredMillisecondsAndASecondFlashStartsThemAgain)
{
    TopBarButton<ABCopyButton> copy (60, 20);
    int notifications = 0;
    // A toggle change sent with notification would call onClick, so this count has to stay 0.
    copy.button.onClick = [&] { ++notifications; };

    copy.button.flash();
    EXPECT_TRUE (copy.button.getToggleState());
    EXPECT_EQ (copy.button.copyTimer.getTimerInterval(), ABCopyButton::flashMs);

    // A flash while already on must leave the button on, not toggle it off.
    copy.button.flash();
    EXPECT_TRUE (copy.button.getToggleState());
    EXPECT_EQ (copy.button.copyTimer.getTimerInterval(), ABCopyButton::flashMs);

    // Ends the flash by hand; the callback must also stop the timer, so that it fires once per
    // flash.
    copy.button.copyTimer.timerCallback();
    EXPECT_FALSE (copy.button.getToggleState());
    EXPECT_FALSE (copy.button.copyTimer.isTimerRunning());
    EXPECT_EQ (notifications, 0) << "on and off without notification";
}

TEST (ABCopyButton, aDisabledButtonDrawsItsLettersAndArrowAtHalfAlpha)
{
    for (const auto enabled : {true, false})
    {
        TopBarButton<ABCopyButton> copy (60, 20);
        // With a transparent background, the alpha left in the picture comes from the face alone.
        copy.button.setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
        copy.button.setEnabled (enabled);

        const auto picture = takeSnapshot (copy.button, enabled ? "enabled" : "disabled");
        // The strongest alpha belongs to a fully covered pixel, as blended edges are weaker: 255
        // when enabled, 255 / 2, about 128, when disabled. Two half-transparent strokes over each
        // other would exceed that.
        int strongest = 0;

        for (int y = 0; y < picture.getHeight(); ++y)
            for (int x = 0; x < picture.getWidth(); ++x)
                strongest = juce::jmax (strongest, (int) picture.getPixelAt (x, y).getAlpha());

        EXPECT_NEAR (strongest, enabled ? 255 : 128, 1) << (enabled ? "enabled" : "disabled");

        // The arrow lies across the middle between the letters.
        EXPECT_GT (countPixels (picture, {28, 9, 8, 3}, isVisible()), 4);
    }
}

TEST (ABCopyButton, theArrowPointsTheWayOfTheCopy)
{
    for (const auto copiesAToB : {true, false})
    {
        TopBarButton<ABCopyButton> copy (60, 20);
        copy.button.copiesAToB = copiesAToB;
        const auto picture = takeSnapshot (copy.button, copiesAToB ? "A to B" : "B to A");

        // The arrow runs from x 27 to 36; its head, 4 pixels across, lies at the end it points to.
        const auto inkOfColumn = [&] (int x) { return inkIn (picture, {x, 5, 1, 10}, offBackground); };

        // The sampled columns mirror each other about column 31: 32 and 28 for A to B become 30
        // and 34 for B to A.
        const auto headEnd = copiesAToB ? inkOfColumn (32) : inkOfColumn (30);
        const auto tailEnd = copiesAToB ? inkOfColumn (28) : inkOfColumn (34);
        EXPECT_GT (headEnd, tailEnd);
    }
}

TEST (WarningButton, blinksEveryHalfSecondOnlyWhileVisible)
{
    TopBarButton<WarningButton> warning (20, 20);
    // A component starts out invisible, so the blinking has not begun.
    EXPECT_FALSE (warning.button.isBlinking());

    takeSnapshot (warning.button, "hidden");
    EXPECT_EQ (warning.look.backgrounds.back().colour, onBackground) << "starts in the on phase";

    warning.button.setVisible (true);
    EXPECT_TRUE (warning.button.isBlinking());

    warning.button.timerCallback();
    EXPECT_FALSE (warning.button.blinkPhase);
    takeSnapshot (warning.button, "off phase");
    EXPECT_EQ (warning.look.backgrounds.back().colour, offBackground);

    // Hiding stops the blinking but keeps the phase, so showing the button again doesn't jump back
    // to the on phase.
    warning.button.setVisible (false);
    EXPECT_FALSE (warning.button.isBlinking());
    EXPECT_FALSE (warning.button.blinkPhase) << "stays where it was";

    warning.button.setVisible (true);
    EXPECT_TRUE (warning.button.isBlinking());
    EXPECT_FALSE (warning.button.blinkPhase) << "resumes from the current phase";
}

TEST (WarningButton, theFaceFollowsTheBlinkPhaseNotTheToggleState)
{
    TopBarButton<WarningButton> warning (40, 40);
    // Toggle state and blink phase are set against each other, so a face that followed the toggle
    // state would show the on colours and fail.
    warning.button.setToggleState (true, juce::dontSendNotification);
    warning.button.blinkPhase = false;

    const auto picture = takeSnapshot (warning.button, "normal phase");

    EXPECT_EQ (warning.look.backgrounds.back().colour, offBackground);
    EXPECT_GT (countPixels (picture, picture.getBounds(), isColour (offText, 60)), 0) << "the \"!\"";
    EXPECT_EQ (countPixels (picture, picture.getBounds(), isColour (onText, 60)), 0);
}
