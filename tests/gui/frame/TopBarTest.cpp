/*
 * Checks a plug-in editor's top bar: which buttons a set of flags gives it, where they sit, what
 * it paints, and what clicks on them do to the product and the frame. A test builds a product,
 * then a FramedEditor on it and, where it needs real clicks, a DesktopHost around the editor; the
 * order matters because the later objects are constructed from the earlier ones. The helpers below
 * turn buttons into short names and joined edges into letters, so that expectations fit into
 * tables of cases. State comes back to the bar through messages or through its timer, so tests let
 * pending messages arrive before checking, or call a timerCallback by hand instead of waiting.
 */
#include "FrameTestSupport.h"

#include <map>
#include <vector>

using namespace tovi::test;
using namespace tovi::test::frame;
using tovi::test::widgets::DesktopHost;
using VantLib::StandardTopComponent;
using Flags = VantLib::StandardTopComponent::ElementFlags;

namespace
{
// Refresh, warning and home page are left out: the layout table adds the first two itself, and the
// home page button has a test of its own.
constexpr int allOptionalButtons = Flags::analyzerElement | Flags::auxSendElement | Flags::abElements |
                                   Flags::topPanelElement | Flags::rightPanelElement |
                                   Flags::bottomPanelElement | Flags::leftPanelElement | Flags::bypassElement;

/** The bar's buttons by short names. */
std::vector<std::pair<juce::Button*, juce::String>> namedButtons (StandardTopComponent& bar)
{
    // The order here is the order of the names in visibleButtons, so the expected strings of the
    // flag table depend on it. It is not the order on screen: "options" comes first but sits
    // furthest right.
    return {{&bar.optionsButton, "options"},    {&bar.analyzerButton, "analyser"},
            {&bar.auxSendButton, "aux"},        {&bar.bypassButton, "bypass"},
            {&bar.abSwitchButton, "A/B"},       {&bar.abCopyButton, "A=B"},
            {&bar.topPanelButton, "top"},       {&bar.rightPanelButton, "right"},
            {&bar.bottomPanelButton, "bottom"}, {&bar.leftPanelButton, "left"},
            {&bar.refreshButton, "refresh"},    {&bar.warningButton, "warning"},
            {&bar.homePageButton, "home"},      {&bar.previousPresetButton, "prev"},
            {&bar.presetNameButton, "name"},    {&bar.nextPresetButton, "next"}};
}

// Looks a button up by the short name used in the tables. The list is rebuilt for the call, but it
// holds pointers to the bar's own members, so the returned reference stays valid as long as the
// bar does.
juce::Button& buttonNamed (StandardTopComponent& bar, const juce::String& name)
{
    for (const auto& [button, buttonName] : namedButtons (bar))
        if (buttonName == name)
            return *button;

    // A mistyped name is recorded as a non-fatal failure. The function still has to return some
    // button, so the test runs on with the options button, and later mismatches in that test may
    // stem from this.
    ADD_FAILURE() << "no button " << name;
    return bar.optionsButton;
}

/** The bar's buttons that are showing, by name. */
juce::StringArray visibleButtons (StandardTopComponent& bar)
{
    // Both conditions below are needed: isVisible tells a component's own flag, which can be set
    // on a button that was never added to the bar.
    juce::StringArray names;

    for (const auto& [button, name] : namedButtons (bar))
        if (button->getParentComponent() == &bar && button->isVisible())
            names.add (name);

    return names;
}

// Spells the joined edges as letters in the fixed order L, R, T, B, whatever the order of the
// bits. A button joined at its left, right and bottom gives "LRB", and one that stands alone gives
// an empty string.
juce::String edgesOf (const juce::Button& button)
{
    juce::String edges;
    const auto flags = button.getConnectedEdgeFlags();

    for (const auto& [flag, letter] : {std::pair<int, const char*> (juce::Button::ConnectedOnLeft, "L"),
                                       std::pair<int, const char*> (juce::Button::ConnectedOnRight, "R"),
                                       std::pair<int, const char*> (juce::Button::ConnectedOnTop, "T"),
                                       std::pair<int, const char*> (juce::Button::ConnectedOnBottom, "B")})
        if ((flags & flag) != 0)
            edges << letter;

    return edges;
}

/** Lets every change message and preset-list rebuild arrive. */
void deliver()
{
    // A fatal assertion needs a function returning void, and it leaves deliver but not the test
    // that called it. The test goes on after a failed drain, with the failure recorded.
    ASSERT_TRUE (drainPendingMessages());
}
} // namespace

// Builds a fresh editor for each row, as the flags are handed over at construction, and compares
// the names of the visible buttons as one string. The row without flags is the base; two flags
// take buttons away from it and the others add to it.
TEST (TopBar, holdsOnlyTheButtonsItsFlagsAskFor)
{
    struct Case
    {
        int flags;
        const char* visible;
    };

    // exclusivePanels is combined with the top panel flag to show that it adds no button by
    // itself. The A/B flag is the one that brings two buttons.
    const Case cases[] = {
        {0, "options prev name next"},
        {Flags::noPresetControls, "options"},
        {Flags::noOptionsButton, "prev name next"},
        {Flags::analyzerElement, "options analyser prev name next"},
        {Flags::auxSendElement, "options aux prev name next"},
        {Flags::abElements, "options A/B A=B prev name next"},
        {Flags::topPanelElement | Flags::exclusivePanels, "options top prev name next"},
        {Flags::rightPanelElement, "options right prev name next"},
        {Flags::bottomPanelElement, "options bottom prev name next"},
        {Flags::leftPanelElement, "options left prev name next"},
        {Flags::refreshShownAtOnce, "options refresh prev name next"},
        {Flags::warningShownAtOnce, "options warning prev name next"},
        {Flags::homePageElement, "options home prev name next"},
        {Flags::bypassElement, "options bypass prev name next"},
    };

    PresetProduct product;

    for (const auto& c : cases)
    {
        FramedEditor editor (product, {c.flags, false});
        EXPECT_EQ (visibleButtons (editor.topBar()).joinIntoString (" "), c.visible) << "flags " << c.flags;
    }
}

// Compares exact bounds and joined edges for four combinations of settings and width. The bar
// fills from the right: at the default settings and 1020 pixels, the options button ends at 1017,
// the three preset buttons follow after a gap of 5, and the right group begins 5 pixels before
// them, at 812.
TEST (TopBar, placesItsButtonsFromTheRightAndJoinsTheOnesThatTouch)
{
    struct Placed
    {
        const char* button;
        juce::Rectangle<int> bounds;
        // Letters as returned by edgesOf.
        const char* edges;
    };

    struct Case
    {
        const char* name;
        FrameSettings settings;
        int width;
        std::vector<Placed> placed;
        // The left end of the right-hand group, and the x where the status text has to stop. They
        // differ by the room kept for the refresh button while that is hidden: 812 - 40 = 772 at
        // the defaults, for 35 pixels of button and 5 of gap, and 702 - 35 = 667 in the editor's
        // settings, where there is no gap.
        int rightGroupLeft, statusRight;
    };

    // In the last row the refresh button is visible and takes its reserved room, so both limits
    // are 452. The buttons from "aux" at 777 down to "analyser" at 532 touch in steps of 35 and
    // share edges; A/B and A=B split one such step into two halves of 16 pixels. Warning and
    // refresh stand 5 pixels apart and join nothing. The narrow row shows that positions depend on
    // the distance to the right edge: 400 - 208 = 192, just as 1020 - 208 = 812.
    const Case cases[] = {
        {"the editor's settings",
         {0, true},
         1020,
         {{"options", {971, 4, 35, 32}, ""},
          {"next", {946, 4, 20, 32}, "L"},
          {"name", {826, 4, 120, 32}, "LR"},
          {"prev", {806, 4, 20, 32}, "R"}},
         702,
         667},
        {"defaults",
         {0, false},
         1020,
         {{"options", {982, 4, 35, 32}, ""},
          {"next", {957, 4, 20, 32}, "L"},
          {"name", {837, 4, 120, 32}, "LR"},
          {"prev", {817, 4, 20, 32}, "R"}},
         812,
         772},
        {"defaults, narrow",
         {0, false},
         400,
         {{"options", {362, 4, 35, 32}, ""}, {"prev", {197, 4, 20, 32}, "R"}},
         192,
         152},
        {"every optional button",
         {allOptionalButtons | Flags::warningShownAtOnce | Flags::refreshShownAtOnce, false},
         1020,
         {{"options", {982, 4, 35, 32}, ""},
          {"prev", {817, 4, 20, 32}, "R"},
          {"aux", {777, 4, 35, 32}, "L"},
          {"right", {742, 4, 35, 32}, "LR"},
          {"bottom", {707, 4, 35, 32}, "LR"},
          {"top", {672, 4, 35, 32}, "LR"},
          {"left", {637, 4, 35, 32}, "LR"},
          {"bypass", {602, 4, 35, 32}, "LR"},
          {"A/B", {567, 4, 35, 16}, "LRB"},
          {"A=B", {567, 20, 35, 16}, "LRT"},
          {"analyser", {532, 4, 35, 32}, "R"},
          {"warning", {492, 4, 35, 32}, ""},
          {"refresh", {452, 4, 35, 32}, ""}},
         452,
         452},
    };

    PresetProduct product;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        FramedEditor editor (product, c.settings, c.width);
        auto& bar = editor.topBar();

        // A row may list just some of the buttons, so one that is missing from it is not checked.
        for (const auto& p : c.placed)
        {
            auto& button = buttonNamed (bar, p.button);
            EXPECT_EQ (button.getBounds(), p.bounds) << p.button;
            EXPECT_EQ (edgesOf (button), p.edges) << p.button;
        }

        EXPECT_EQ (bar.getRightGroupLeft(), c.rightGroupLeft);
        EXPECT_EQ (bar.getStatusRight(), c.statusRight);
    }
}

TEST (TopBar, theHomePageButtonShowsOnlyWhereMoreThan130PixelsAreFree)
{
    // Default settings: the 120-pixel logo ends at 126, so the button starts at 131 and ends 5
    // pixels before the right group at W - 208.
    PresetProduct product;

    // The free width is W - 213 - 131 = W - 344. At 474 that is 130 and the button stays hidden;
    // at 475 it is 131 and the button appears with exactly that width.
    for (const auto& [width, shown] : {std::pair (474, false), std::pair (475, true), std::pair (1020, true)})
    {
        FramedEditor editor (product, {Flags::homePageElement, false}, width);
        auto& button = editor.topBar().homePageButton;
        EXPECT_EQ (button.isVisible(), shown) << width;

        if (shown)
        {
            EXPECT_EQ (button.getBounds(), juce::Rectangle<int> (131, 4, width - 344, 32)) << width;
        }
    }

    // At this width there is room enough, so it is the missing flag that keeps the button hidden.
    FramedEditor withoutFlag (product, {0, false});
    EXPECT_FALSE (withoutFlag.topBar().homePageButton.isVisible());
}

// Gives the skin three distinct colours and samples the painted bar in both layouts. The gradient
// runs over rows 0 to 38 and the line takes row 39, the last of the bar's 40.
TEST (TopBar, paintsItsGradientBottomLineAndLogosInTheSkinsColours)
{
    const juce::Colour top (0xff102030), bottom (0xff405060), line (0xffa0b0c0);
    SkinStore store;
    widgets::setSkinColour (store, "FlatDesign__Top_Gradient_1", top);
    widgets::setSkinColour (store, "FlatDesign__Top_Gradient_2", bottom);
    widgets::setSkinColour (store, "FlatDesign__Top_Bottom_Line", line);

    PresetProduct product;

    for (const bool editorLayout : {true, false})
    {
        FramedEditor editor (product, {0, editorLayout});
        const auto picture = takeSnapshot (editor.topBar(), editorLayout ? "editor settings" : "defaults");

        // Column 300 is clear of the logo, which ends at 132 or 126, and of the right-hand group,
        // which starts at 702 or 812. The colours may be off by 2 or 3 for rounding in the
        // gradient.
        EXPECT_TRUE (isNear (picture.getPixelAt (300, 0), top, 2));
        EXPECT_TRUE (isNear (picture.getPixelAt (300, 38), bottom, 2));
        // Row 19 is halfway, 19 / 38 = 0.5, so the expected colour is the mean of the two:
        // 0xff102030 and 0xff405060 give 0xff283848.
        EXPECT_TRUE (isNear (picture.getPixelAt (300, 19), top.interpolatedWith (bottom, 19.0f / 38.0f), 3));

        // The columns avoid the logo, which in the default layout reaches down into row 39 and
        // covers the line there.
        for (const int x : {0, 300, 1019})
            EXPECT_EQ (picture.getPixelAt (x, 39), line) << x;

        // The logo is 34 pixels high. From y = 5 it ends at 39 and fits; from y = 9 just 40 - 9 =
        // 31 rows of it are left.
        const auto logoX = editorLayout ? 12 : 6;
        const auto logoY = editorLayout ? 5 : 9;
        EXPECT_EQ (findPixels (picture, picture.getBounds(), isColour (logoColour)),
                   juce::Rectangle<int> (logoX, logoY, 120, juce::jmin (34, 40 - logoY)))
            << "drawn last, cut off by the bar's edge";

        // The second logo belongs to the editor's layout. It starts 12 pixels right of the group's
        // left end, 702 + 12 = 714. In the default layout no pixel has its colour, and the search
        // gives an empty rectangle.
        const auto extraLogo = findPixels (picture, picture.getBounds(), isColour (extraLogoColour));
        EXPECT_EQ (extraLogo, editorLayout ? juce::Rectangle<int> (714, 1, 75, 38) : juce::Rectangle<int>());
    }
}

// Checks the text after the version for four states of the product. Each row has a product of its
// own, because precision, channel limit and preparation would otherwise carry over.
TEST (TopBar, theStatusLineTellsVersionPrecisionOversamplingAndChannels)
{
    struct Case
    {
        const char* name;
        bool prepared;
        bool doublePrecision;
        int channelLimit;
        const char* status;
    };

    // The factor after "x" is -1 and the third channel number 0 until the product is prepared. The
    // fourth number repeats the channel limit, with -1 for none; a limit of 1 also brings the
    // third number from 2 down to 1.
    const Case cases[] = {
        {"before preparation", false, false, -1, " AP32 x-1 2/2/0/-1"},
        {"prepared", true, false, -1, " AP32 x1 2/2/2/-1"},
        {"double precision", true, true, -1, " AP64 x1 2/2/2/-1"},
        {"limited to one channel", true, false, 1, " AP32 x1 2/2/1/1"},
    };

    for (const auto& c : cases)
    {
        PresetProduct product;

        // Precision and channel limit are set before the preparation, so that the product is
        // prepared with them already in force.
        if (c.doublePrecision)
            product.setProcessingPrecision (juce::AudioProcessor::doublePrecision);

        if (c.channelLimit != -1)
            product.setActiveAudioChannelChoice (c.channelLimit, false);

        if (c.prepared)
            product.prepareLikeHost (48000.0, 512);

        FramedEditor editor (product);
        // The tick brings the text up to date without a wait for the bar's timer.
        editor.topBar().timerCallback();
        EXPECT_EQ (editor.topBar().getStatusText(), product.getVersionText() + c.status) << c.name;
        // The line above takes its version from the product, so it would pass with a wrong one as
        // well; this check pins the beginning to a literal.
        EXPECT_TRUE (editor.topBar().getStatusText().startsWith ("v1.1.038 R")) << c.name;
    }
}

// Follows the path from the file name of the active preset to the text on the button. Folder,
// extension and tags are dropped, and a "*" is added if the preset was modified and a name is left
// to show.
TEST (TopBar, theNameButtonShowsTheActivePresetWithoutTagsAndMarksItWhenModified)
{
    struct Case
    {
        const char* activePreset;
        bool modified;
        const char* shown;
    };

    // A tag begins at a "#" that starts the name or follows a space or tab, so "C#m Pad" stays
    // whole. If nothing precedes the tags, the button reads "Presets", without a star even when
    // modified. In "Mine/Bass__slash__Drum.tovi3preset" the real slash ends the folder, the
    // extension goes although it is in lower case, and the coded slash turns into "/", which gives
    // "Bass/Drum".
    const Case cases[] = {
        {"", false, "Presets"},
        {"", true, "Presets"},
        {"Big Hall #vocal #long.Tovi3Preset", true, "Big Hall*"},
        {"Big Hall #vocal #long.Tovi3Preset", false, "Big Hall"},
        {"Mine/Bass__slash__Drum.tovi3preset", false, "Bass/Drum"},
        {"C#m Pad.Tovi3Preset", false, "C#m Pad"},
        {"#only #tags.Tovi3Preset", true, "Presets"},
        {"Room\t#dark.Tovi3Preset", false, "Room"},
    };

    PresetProduct product;
    FramedEditor editor (product);

    for (const auto& c : cases)
    {
        // Neighbouring rows can name the same preset, so a different one is set in between to make
        // every row a real change.
        product.setActivePreset ("something else");
        deliver();
        // The flag comes first because setting it sends the bar no message. The preset change that
        // follows does, and the name is then built with the flag already in place.
        product.setActivePresetModified (c.modified);
        product.setActivePreset (c.activePreset);
        deliver();
        EXPECT_EQ (editor.topBar().presetNameButton.getButtonText(), c.shown) << c.activePreset;
    }
}

// Sets the flag in both directions with no preset change in between, so it has to be the tick that
// updates the name.
TEST (TopBar, anEditOfTheActivePresetMarksItsNameByTheNextStatusTick)
{
    // An edit sets the flag without a message to the bar, on any thread.
    PresetProduct product;
    FramedEditor editor (product);
    auto& bar = editor.topBar();
    product.setActivePreset ("Big Hall #vocal.Tovi3Preset");
    deliver();
    ASSERT_EQ (bar.presetNameButton.getButtonText(), "Big Hall");

    // No messages are delivered from here on; the bar has to read the flag itself in its timer
    // callback.
    product.markActivePresetModified (true);
    bar.timerCallback();
    EXPECT_EQ (bar.presetNameButton.getButtonText(), "Big Hall*");

    product.setActivePresetModified (false);
    bar.timerCallback();
    EXPECT_EQ (bar.presetNameButton.getButtonText(), "Big Hall");
}

//==============================================================================
TEST (TopBar, theArrowsStepThroughThePresetsAndWrapButDoNothingWhileALoadRuns)
{
    // The presets are written first and the list is refreshed explicitly, so that the box knows
    // all three before the first click.
    PresetProduct product;

    for (const auto* name : {"A", "B", "C"})
        product.writePreset (juce::String (name) + ".Tovi3Preset");

    FramedEditor editor (product);
    DesktopHost host (editor);
    auto& bar = editor.topBar();
    auto& box = editor.presetBox();
    box.refreshPresetList();

    struct Step
    {
        const char* arrow;
        const char* active;
    };

    // With no preset active, "next" starts at A. From A, "prev" wraps round to C, the last one,
    // and "next" from C wraps back to A.
    const Step steps[] = {{"next", "A.Tovi3Preset"},
                          {"next", "B.Tovi3Preset"},
                          {"prev", "A.Tovi3Preset"},
                          {"prev", "C.Tovi3Preset"},
                          {"next", "A.Tovi3Preset"}};

    for (const auto& step : steps)
    {
        host.click (editor.centreOf (buttonNamed (bar, step.arrow)));
        EXPECT_EQ (product.getActivePreset(), step.active);
        // The arrows are ignored during a load, so the next step has to wait until the box is
        // ready again.
        ASSERT_TRUE (pumpMessagesUntil ([&box] { return box.isReadyToLoad(); }, 60000));
    }

    // Keeps the next load from finishing. The wait for loadHeld makes sure that the load is under
    // way before the arrows are clicked again.
    product.holdsLoads = true;
    host.click (editor.centreOf (bar.nextPresetButton));
    ASSERT_TRUE (product.loadHeld.wait (60000));
    // The active preset is already the new one while its load is still held: the name changes at
    // the start of a load, not at its end.
    EXPECT_EQ (product.getActivePreset(), "B.Tovi3Preset");

    host.click (editor.centreOf (bar.nextPresetButton));
    host.click (editor.centreOf (bar.previousPresetButton));
    EXPECT_EQ (product.getActivePreset(), "B.Tovi3Preset") << "ignored while loading";

    // Lets the held load finish and waits for it, so that it is over before the box and the
    // product are destroyed at the end of the test.
    product.release.signal();
    ASSERT_TRUE (pumpMessagesUntil ([&box] { return box.isReadyToLoad(); }, 60000));
}

// Two clicks on the name button open and close the preset overlay. The toggle state is compared
// with the switcher after each change, which shows that the button follows what is open.
TEST (TopBar, theNameButtonTogglesThePresetOverlayAndFollowsTheSwitcher)
{
    PresetProduct product;
    FramedEditor editor (product);
    DesktopHost host (editor);
    auto& nameButton = editor.topBar().presetNameButton;

    host.click (editor.centreOf (nameButton));
    settleFrame (editor);
    EXPECT_EQ (editor.shown(), &editor.overlay());
    EXPECT_TRUE (nameButton.getToggleState());

    host.click (editor.centreOf (nameButton));
    settleFrame (editor);
    EXPECT_EQ (editor.shown(), nullptr);
    EXPECT_FALSE (nameButton.getToggleState());

    // Opened through the switcher and not by a click. The name button lights up for the preset
    // overlay, so it has to stay off for the about box.
    editor.frame->switcher.showComponent (editor.frame->aboutBox.get());
    settleFrame (editor);
    EXPECT_FALSE (nameButton.getToggleState()) << "another overlay";
}

// Sends a series of clicks to one editor, where each row starts from the overlay state that the
// row before left behind.
TEST (TopBar, aClickLeftOfTheRightHandButtonsTogglesTheAboutBox)
{
    PresetProduct product;
    FramedEditor editor (product);
    DesktopHost host (editor);
    auto* about = editor.frame->aboutBox.get();
    const auto rightGroupLeft = (float) editor.topBar().getRightGroupLeft();

    struct Click
    {
        float x;
        int button;
        juce::Component* shownAfter;
    };

    // The first click opens the box and the second, one pixel left of the group, closes it. The
    // next two must leave it closed: a right click, and a left click 2 pixels inside the group,
    // where no button lies but the area already counts as the group's. The middle button then
    // opens the box as the left one does.
    const Click clicks[] = {
        {300.0f, juce::ModifierKeys::leftButtonModifier, about},
        {rightGroupLeft - 1.0f, juce::ModifierKeys::leftButtonModifier, nullptr},
        {300.0f, juce::ModifierKeys::rightButtonModifier, nullptr},
        {rightGroupLeft + 2.0f, juce::ModifierKeys::leftButtonModifier, nullptr},
        {10.0f, juce::ModifierKeys::middleButtonModifier, about},
    };

    for (const auto& c : clicks)
    {
        // The bar is 40 pixels high, so y = 20 is its middle.
        host.click ({c.x, 20.0f}, {}, c.button);
        settleFrame (editor);
        EXPECT_EQ (editor.shown(), c.shownAfter) << c.x << " " << c.button;
    }
}

// The same button is clicked without and with Shift. The plain click must open nothing in the
// frame; the Shift click must fill the message box with the report.
TEST (TopBar, aShiftClickOnTheOptionsButtonShowsTheDiagnosticsReport)
{
    PresetProduct product;
    FramedEditor editor (product);
    DesktopHost host (editor);

    host.click (editor.centreOf (editor.topBar().optionsButton));
    settleFrame (editor);
    EXPECT_EQ (editor.shown(), nullptr) << "a plain click is the editor's";

    host.click (editor.centreOf (editor.topBar().optionsButton), juce::ModifierKeys::shiftModifier);
    settleFrame (editor);

    const auto report = editor.messageBox().getTextView().getText();
    EXPECT_EQ (editor.shown(), &editor.messageBox());
    EXPECT_TRUE (report.startsWith ("Diagnostics Report:\n===================\n")) << report;
    // The report prints the address of the VantAudioProcessor part of the product. The product is
    // converted to that type before the cast to an integer, because a base class part can lie at
    // another address than the whole object.
    EXPECT_TRUE (report.contains (
        "\n-------\nPlugin " +
        juce::String::toHexString ((juce::pointer_sized_int) (VantLib::VantAudioProcessor*) &product) +
        "\nProductID:TestProduct \n"))
        << report;
    // The box is used here as a plain notice: its first button closes it and the second is hidden.
    EXPECT_EQ (editor.messageBox().getButton1().getButtonText(), "Close");
    EXPECT_FALSE (editor.messageBox().getButton2().isVisible());
}

TEST (TopBar, theWarningButtonsTextReachesTheMessageBox)
{
    PresetProduct product;
    FramedEditor editor (product);
    DesktopHost host (editor);
    editor.frame->delayEnded();
    settleFrame (editor);

    auto& bar = editor.topBar();
    // The text holds a line break, and the comparison below expects it to arrive in the message
    // box unchanged.
    bar.warningButton.messageText =
        "Sorry! Something went wrong, the engine could not be initialized\n(Engine Error 7)";
    // Making the button visible does not lay out the bar again. The call to resized gives the
    // button its place, which centreOf needs to find the point to click.
    bar.warningButton.setVisible (true);
    bar.resized();

    host.click (editor.centreOf (bar.warningButton));
    settleFrame (editor);

    EXPECT_EQ (editor.messageBox().getTextView().getText(), bar.warningButton.messageText);
    EXPECT_EQ (editor.messageBox().getButton1().getButtonText(), "Continue");
}

// Gives the two states different gains, copies the active one over the other and switches back to
// see which value is there.
TEST (TopBar, abSwitchesTheStatesWhileAEqualsBCopiesAndFlashes)
{
    PresetProduct product;
    FramedEditor editor (product, {Flags::abElements, true});
    DesktopHost host (editor);
    auto& bar = editor.topBar();

    EXPECT_EQ (bar.abSwitchButton.getTooltip(), StandardTopComponent::abTooltip);
    EXPECT_EQ (bar.abCopyButton.getTooltip(), StandardTopComponent::abTooltip);
    EXPECT_TRUE (bar.abSwitchButton.aIsActive);

    // This value belongs to state A, which is active at the start. After the switch B gets 0.75,
    // and A=B copies from the active side, here B to A. Back in A the gain must be 0.75; finding
    // 0.25 would mean that the copy was missed or went the wrong way.
    product.gain->setValueNotifyingHost (0.25f);
    host.click (editor.centreOf (bar.abSwitchButton));
    EXPECT_FALSE (product.isStateAActive());
    EXPECT_FALSE (bar.abSwitchButton.aIsActive);
    EXPECT_FALSE (bar.abCopyButton.copiesAToB);

    product.gain->setValueNotifyingHost (0.75f);
    host.click (editor.centreOf (bar.abCopyButton));
    EXPECT_FALSE (product.isStateAActive()) << "A=B leaves the flag";
    EXPECT_TRUE (bar.abCopyButton.getToggleState()) << "flashing";
    EXPECT_TRUE (bar.abCopyButton.copyTimer.isTimerRunning());
    EXPECT_EQ (bar.abCopyButton.copyTimer.getTimerInterval(), 200);

    // Stands for the end of the 200 ms flash, so the test need not wait for the timer.
    bar.abCopyButton.copyTimer.timerCallback();
    EXPECT_FALSE (bar.abCopyButton.getToggleState());

    host.click (editor.centreOf (bar.abSwitchButton));
    EXPECT_TRUE (product.isStateAActive());
    EXPECT_NEAR (product.gain->get(), 0.75f, 1.0e-6f) << "both sides hold the copied settings";
}

// Closes the editor straight after a click on A/B and then listens to the processor alone. The
// fade has to finish without the editor, or the output would stay below its level.
TEST (TopBar, anABSwitchEndsWithTheOutputAtItsLevelThoughTheEditorClosesRightAfter)
{
    PresetProduct product;
    product.prepareLikeHost (48000.0, 512);
    // Held by a pointer so that the editor can be destroyed while the product lives on. The host
    // sits in an inner block and is gone before the editor it was built on.
    auto editor = std::make_unique<FramedEditor> (product, FrameSettings{Flags::abElements, true});

    {
        DesktopHost host (*editor);
        host.click (editor->centreOf (editor->topBar().abSwitchButton));
    }

    ASSERT_FALSE (product.isStateAActive());
    editor.reset();
    // Delivers whatever the click and the closing left in the queue before any sound is processed.
    ASSERT_TRUE (drainPendingMessages());

    // The processor's own fades of a state switch: out and in over 0.2 s each.
    playOnes (product, 0.4);
    // The result is the range of the output. Both ends at 1 mean that no part of a fade remains,
    // and the check of the target below rules out a ramp that is about to lead elsewhere.
    EXPECT_EQ (playOnes (product, 0.0), juce::Range<float> (1.0f, 1.0f)) << "back at its level";
    EXPECT_EQ (product.getOutputRamp().target, 1.0f);
}

// Uses three products: one whose bypass parameter broadcasts its changes, one with a plain bypass
// parameter, and one with none. A click must work on the first and leave the button off on the
// other two.
TEST (TopBar, bypassActsOnlyOnASwitchThatBroadcastsAndBlinksWhileBypassed)
{
    BypassProduct product;
    FramedEditor editor (product, {Flags::bypassElement, true});
    DesktopHost host (editor);
    auto& button = editor.topBar().bypassButton;

    // The odd number of clicks leaves the product bypassed, so that the host change below has
    // something to switch off.
    for (const bool bypassed : {true, false, true})
    {
        host.click (editor.centreOf (button));
        // The button takes its state from the parameter's message, not from the click, so the
        // message must arrive before the checks.
        deliver();
        EXPECT_EQ (product.bypass->get(), bypassed);
        EXPECT_EQ (button.getToggleState(), bypassed);
        EXPECT_EQ (button.blinkTimer.isTimerRunning(), bypassed);

        if (bypassed)
        {
            EXPECT_EQ (button.blinkTimer.getTimerInterval(), 500);
        }
        else
        {
            // Stopping the timer could leave the button in either half of a blink; the phase has
            // to be back at its resting value.
            EXPECT_FALSE (button.blinkPhase);
        }
    }

    product.bypass->setValueNotifyingHost (0.0f);
    deliver();
    EXPECT_FALSE (button.getToggleState()) << "a host change shows";

    struct PlainBypass : public PresetProduct
    {
        PlainBypass() { addBypassParameter(); }
    };

    PlainBypass plain;
    PresetProduct none;

    // The cast gives both pointers one type, which a braced list in a range-based for needs.
    for (auto* other : {static_cast<PresetProduct*> (&plain), &none})
    {
        FramedEditor otherEditor (*other, {Flags::bypassElement, true});
        DesktopHost otherHost (otherEditor);
        otherHost.click (otherEditor.centreOf (otherEditor.topBar().bypassButton));
        deliver();
        EXPECT_FALSE (otherEditor.topBar().bypassButton.getToggleState());

        // The product without a bypass parameter returns null here, and for it the toggle state is
        // the whole check.
        if (auto* parameter = other->getBypassParameter())
        {
            EXPECT_EQ (parameter->getValue(), 0.0f);
        }
    }
}

// Clicks two panel buttons one after the other, then the second again, and compares the product's
// stored flags with the buttons' states.
TEST (TopBar, panelSwitchesToggleTheirFlagsAndTopAndRightExcludeEachOtherOnlyWhenAsked)
{
    struct Case
    {
        bool exclusive;
        const char* first;
        const char* second;
        bool firstStaysOn;
    };

    // With exclusivePanels, top and right switch each other off in either order. The last row
    // shows that left and bottom stay independent even then, and the third that top and right can
    // be on together without the flag.
    const Case cases[] = {
        {true, "right", "top", false},
        {true, "top", "right", false},
        {false, "right", "top", true},
        {true, "left", "bottom", true},
    };

    // The names of the flags in which the product keeps each panel's state.
    const std::map<juce::String, const char*> keys{{"top", "topBarVisible"},
                                                   {"right", "rightBarVisible"},
                                                   {"bottom", "bottomBarVisible"},
                                                   {"left", "leftBarVisible"}};

    const int panels = Flags::topPanelElement | Flags::rightPanelElement | Flags::bottomPanelElement |
                       Flags::leftPanelElement;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.first) + " then " + c.second + (c.exclusive ? ", exclusive" : ""));
        PresetProduct product;
        FramedEditor editor (product, {panels | (c.exclusive ? Flags::exclusivePanels : 0), true});
        DesktopHost host (editor);
        auto& bar = editor.topBar();
        auto& first = buttonNamed (bar, c.first);
        auto& second = buttonNamed (bar, c.second);
        const juce::Identifier firstKey (keys.at (c.first)), secondKey (keys.at (c.second));

        host.click (editor.centreOf (first));
        deliver();
        // The second argument is the value returned if the flag was never stored. It is the
        // opposite of what is expected, so a click that stores nothing fails here; the last check
        // of the loop passes true for the same reason.
        EXPECT_TRUE (product.getPermanentFlag (firstKey, false));
        EXPECT_TRUE (first.getToggleState());

        host.click (editor.centreOf (second));
        deliver();
        EXPECT_TRUE (product.getPermanentFlag (secondKey, false));
        EXPECT_EQ (product.getPermanentFlag (firstKey, false), c.firstStaysOn);
        EXPECT_EQ (first.getToggleState(), c.firstStaysOn);

        host.click (editor.centreOf (second));
        deliver();
        EXPECT_FALSE (product.getPermanentFlag (secondKey, true));
    }
}

// Walks the button through one full cycle, driving the fade and the spin by hand so that no real
// time passes. The layout follows: the right group grows from 702 to 667 while the button is there
// and goes back afterwards.
TEST (TopBar, theRefreshButtonFadesInAndSpinsThenFadesOutUpright)
{
    PresetProduct product;
    FramedEditor editor (product);
    DesktopHost host (editor);
    auto& bar = editor.topBar();
    auto& refresh = bar.refreshButton;
    EXPECT_FALSE (refresh.isVisible());

    bar.showRefreshButton (true, true);
    EXPECT_TRUE (refresh.isVisible());
    EXPECT_TRUE (bar.getAnimator().isAnimating (&refresh));
    EXPECT_EQ (refresh.getAlpha(), 0.0f) << "the fade starts from nothing";
    EXPECT_TRUE (refresh.isTimerRunning());
    EXPECT_EQ (refresh.getTimerInterval(), 40);
    EXPECT_EQ (refresh.getBounds(), juce::Rectangle<int> (667, 4, 35, 32)) << "left of the product logo";
    EXPECT_EQ (bar.getRightGroupLeft(), 667);

    // Passing true puts animated components into their final state at once, so the fade ends at
    // full alpha.
    bar.getAnimator().cancelAllAnimations (true);
    EXPECT_EQ (refresh.getAlpha(), 1.0f);

    for (int tick = 0; tick < 5; ++tick)
        refresh.timerCallback();

    // A tick turns the icon by a tenth of pi, so five ticks make a quarter turn. At 40 ms a tick,
    // a full turn takes 20 ticks or 0.8 s.
    EXPECT_NEAR (refresh.angle, 5.0f * 0.31415927f, 1.0e-5f);

    // A repeated request must neither restart the fade nor set the angle back, or the icon would
    // jump in the middle of its spin.
    bar.showRefreshButton (true, true);
    EXPECT_FALSE (bar.getAnimator().isAnimating (&refresh)) << "the same call again changes nothing";
    EXPECT_NEAR (refresh.angle, 5.0f * 0.31415927f, 1.0e-5f);

    bar.showRefreshButton (false, false);
    EXPECT_FALSE (refresh.isVisible()) << "hidden at once; a proxy fades out";
    // Asked without a component, since the fade now runs on the proxy and no longer on the button.
    EXPECT_TRUE (bar.getAnimator().isAnimating());
    EXPECT_FALSE (refresh.isTimerRunning());
    // Angle and transform are reset on hiding, so the icon is upright when it is next shown.
    EXPECT_EQ (refresh.angle, 0.0f);
    EXPECT_TRUE (refresh.iconTransform.isIdentity());
    EXPECT_EQ (bar.getRightGroupLeft(), 702);
}
