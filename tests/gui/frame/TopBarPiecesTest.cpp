/*
 * Checks two small buttons of the top bar, one by its pixels and one by what it would start. The
 * panel button is drawn on a recording look, so a test can compare both the picture and the
 * background the look was asked for. The home page button gets a launcher that only notes
 * commands, and its timer callback is called by hand, so no browser opens and no test waits for a
 * second to pass.
 */
#include "gui/frame/PanelButton.h"
#include "gui/frame/ToviHomePageTextButton.h"

#include "gui/WidgetTestSupport.h"

using namespace tovi::test;
using namespace tovi::test::widgets;
using VantLib::PanelButton;
using VantLib::ToviHomePageTextButton;

namespace
{
// Three clearly different colours, so that a pixel within 1 of the ink cannot be background or the
// other state's text.
const juce::Colour background (0xff2040c0), offText (0xffffff00), onText (0xff00ffff);

/** A panel button of 35 x 32 on a plain look, with one bar. */
struct PlainPanelButton
{
    explicit PlainPanelButton (const char* bar)
    {
        button.setLookAndFeel (&look);
        button.setSize (35, 32);
        button.setColour (juce::TextButton::buttonColourId, background);
        button.setColour (juce::TextButton::textColourOffId, offText);
        button.setColour (juce::TextButton::textColourOnId, onText);
        // A juce::String compares by content, where two char pointers would compare by address. A
        // name that matches none, such as "none", leaves all four flags off.
        const juce::String which (bar);
        button.drawLeft = which == "left";
        button.drawRight = which == "right";
        button.drawTop = which == "top";
        button.drawBottom = which == "bottom";
    }

    ~PlainPanelButton() { button.setLookAndFeel (nullptr); }

    // Declared before the button and so destroyed after it, since the button keeps a pointer to
    // it.
    RecordingLookAndFeel look;
    PanelButton button;
};

/** The outline of (5, 5, 24, 22) and the bar, one pixel lower when on. */
void expectOutlineAndBar (const juce::Image& picture, juce::Colour ink, juce::Rectangle<int> bar, int shift,
                          const char* name)
{
    const juce::Rectangle<int> outline (5, 5 + shift, 24, 22);
    // The area spanned by all ink in the picture must equal the outline, which rules out ink
    // outside it; the loop then checks each pixel inside.
    EXPECT_EQ (findPixels (picture, picture.getBounds(), isColour (ink, 1)), outline) << name;

    for (int y = outline.getY(); y < outline.getBottom(); ++y)
    {
        for (int x = outline.getX(); x < outline.getRight(); ++x)
        {
            const bool onEdge = x == outline.getX() || x == outline.getRight() - 1 || y == outline.getY() ||
                                y == outline.getBottom() - 1;
            const bool inBar = bar.translated (0, shift).contains (x, y);
            // Works in both directions: ink where the edge or bar is, none elsewhere. An empty bar
            // contains no point. The fatal check leaves this helper at the first wrong pixel
            // instead of reporting up to 24 x 22 = 528 of them.
            ASSERT_EQ (isNear (picture.getPixelAt (x, y), ink, 1), onEdge || inBar)
                << name << " at " << x << ", " << y;
        }
    }
}

/** Records what the launcher would start. */
struct LaunchRecord
{
    VantLib::Platform::DesktopLauncher launcher()
    {
        return VantLib::Platform::DesktopLauncher (
            [this] (const juce::StringArray& command)
            {
                // Answers true as a successful start would, though nothing is run. The record is
                // captured by address and must exist whenever the launcher is used.
                commands.add (command.joinIntoString (" "));
                return true;
            });
    }

    juce::StringArray commands;
};
} // namespace

TEST (PanelButton, drawsAnOutlineWithItsBarInTheTextColour)
{
    struct Case
    {
        const char* bar;
        juce::Rectangle<int> area;
    };

    // Bars are two pixels thick. The outline's left edge is column 5, column 6 stays free and the
    // left bar takes 7 and 8; the right bar takes 25 and 26, before the edge at 28.
    const Case cases[] = {{"top", {7, 7, 20, 2}},
                          {"left", {7, 7, 2, 18}},
                          {"right", {25, 7, 2, 18}},
                          {"bottom", {7, 18, 21, 2}},
                          {"none", {}}};

    for (const auto& c : cases)
    {
        PlainPanelButton plain (c.bar);
        expectOutlineAndBar (takeSnapshot (plain.button, c.bar), offText, c.area, 0, c.bar);
        EXPECT_FALSE (plain.look.backgrounds.back().down);

        plain.button.setToggleState (true, juce::dontSendNotification);
        expectOutlineAndBar (takeSnapshot (plain.button, juce::String (c.bar) + " on"), onText, c.area, 1,
                             c.bar);
        EXPECT_TRUE (plain.look.backgrounds.back().down) << "on is drawn pressed";
        EXPECT_EQ (plain.look.backgrounds.back().colour, background);
    }
}

TEST (PanelButton, aDisabledButtonDrawsAtHalfTheAlphaOfItsTextColour)
{
    juce::Component parent;
    PlainPanelButton plain ("top");
    parent.addAndMakeVisible (plain.button);
    // Disabling the parent is enough, as a JUCE component counts as enabled only if its parents
    // are too.
    parent.setEnabled (false);

    const auto picture = takeSnapshot (plain.button, "disabled");
    // Yellow at half alpha over the blue background gives roughly (143, 159, 96). The first point
    // below lies on the outline's left edge, the second in the top bar.
    const auto halfInk = paintedOver (background, offText.withMultipliedAlpha (0.5f));
    EXPECT_TRUE (isNear (picture.getPixelAt (5, 15), halfInk, 2)) << picture.getPixelAt (5, 15).toString();
    EXPECT_TRUE (isNear (picture.getPixelAt (15, 7), halfInk, 2));
    EXPECT_EQ (countPixels (picture, picture.getBounds(), isColour (offText, 1)), 0);
}

TEST (ToviHomePageTextButton, aPressAsksForASecondAndOnlyASecondPressOrADoubleClickOpensTheSite)
{
    struct Counter : public juce::Button::Listener
    {
        void buttonClicked (juce::Button*) override { ++clicks; }
        int clicks = 0;
    };

    ToviHomePageTextButton button;
    LaunchRecord record;
    Counter counter;
    // Replaced before the first click, so that no press reaches a real launcher.
    button.setDesktopLauncher (record.launcher());
    button.addListener (&counter);
    button.setSize (200, 32);
    DesktopHost host (button);
    const juce::Point<float> centre (100.0f, 16.0f);

    EXPECT_EQ (button.getButtonText(), "www.kelvarn.com");
    EXPECT_TRUE (button.getTooltip().isEmpty());

    host.click (centre);
    EXPECT_EQ (button.getButtonText(), "open website");
    EXPECT_TRUE (button.revertTimer.isTimerRunning());
    EXPECT_EQ (button.revertTimer.getTimerInterval(), 1000);
    EXPECT_TRUE (record.commands.isEmpty());

    host.click (centre);
    EXPECT_EQ (record.commands, juce::StringArray ("xdg-open https://www.kelvarn.com"));
    EXPECT_EQ (button.getButtonText(), "open website") << "the second press does not restart the second";

    // Stands in for the second running out: the text goes back and the timer stops, so the next
    // press counts as a first one again.
    button.revertTimer.timerCallback();
    EXPECT_EQ (button.getButtonText(), "www.kelvarn.com");
    EXPECT_FALSE (button.revertTimer.isTimerRunning());

    host.doubleClick (centre);
    // One command from the second press above and one from the double click, although a double
    // click contains two presses.
    EXPECT_EQ (record.commands.size(), 2) << "a double click opens the site once";
    button.revertTimer.timerCallback();

    EXPECT_EQ (counter.clicks, 0) << "listeners never hear of it";
    // The counter is destroyed before the button, so it is taken off the listener list first.
    button.removeListener (&counter);
}
