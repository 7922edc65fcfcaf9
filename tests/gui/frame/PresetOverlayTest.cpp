/*
 * Checks the preset overlay inside a complete editor: its layout at several sizes, its colours,
 * which points it claims from the mouse, and when a click closes it. The tests open it through the
 * frame's switcher and let the frame settle before they read bounds, pixels or visibility. Fixed
 * coordinates in the tests without an explicit size belong to the 1020 x 768 layout, where the
 * panel starts at x = 505. The hit test can be asked without opening the overlay, while the click
 * test sends clicks through a host window.
 */
#include "FrameTestSupport.h"

using namespace tovi::test;
using namespace tovi::test::frame;
using tovi::test::widgets::DesktopHost;

namespace
{
/** The editor with the preset overlay open and at rest. */
void openOverlay (FramedEditor& editor)
{
    // The frame must settle before the check and before callers measure or click. A failed
    // assertion here leaves only this helper, so the calling test goes on.
    editor.frame->switcher.showComponent (&editor.overlay());
    settleFrame (editor);
    ASSERT_EQ (editor.shown(), &editor.overlay());
}
} // namespace

TEST (PresetOverlay, putsThePanelAtTheRightBelowTheTopBarAndTheDescriptionInTheMiddleOfTheRest)
{
    struct Case
    {
        int width, height;
        juce::Rectangle<int> panel, description;
    };

    // The panel takes half the width but at least 200, ends 5 short of the right edge, and is 60
    // less than the editor's height. For 300 x 900, half would be 150, so it gets 200 and starts
    // at 300 - 5 - 200 = 95. The description is at most 300 x 400, keeps 20 free on either side,
    // and is centred in the rest: at 1020 x 768, x is (505 - 300) / 2 = 102 and y is 40 + (708 -
    // 400) / 2 = 194. At 30 x 50 nothing fits and both sizes become 0 instead of negative.
    const Case cases[] = {
        {1020, 768, {505, 40, 510, 708}, {102, 194, 300, 400}},
        {400, 300, {195, 40, 200, 240}, {20, 40, 155, 240}},
        {300, 900, {95, 40, 200, 840}, {20, 260, 55, 400}},
        {30, 50, {25, 40, 0, 0}, {20, 40, 0, 0}},
    };

    PresetProduct product;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height));
        FramedEditor editor (product, {}, c.width, c.height);
        openOverlay (editor);

        EXPECT_EQ (editor.overlay().getBounds(), juce::Rectangle<int> (0, 0, c.width, c.height));
        EXPECT_EQ (editor.overlay().getPanel().getBounds(), c.panel);
        EXPECT_EQ (editor.overlay().getDescription().getBounds(), c.description);

        // The box sits 10 inside the panel on each side. An empty panel is left out because the
        // expected size would be 0 - 20.
        if (! c.panel.isEmpty())
        {
            EXPECT_EQ (editor.presetBox().getBounds(),
                       juce::Rectangle<int> (10, 10, c.panel.getWidth() - 20, c.panel.getHeight() - 20));
        }
    }
}

TEST (PresetOverlay, thePanelIsTranslucentWithAFrameThatContrastsWithItsBackground)
{
    struct Case
    {
        juce::Colour background, frame;
    };

    // A light background calls for a black frame and a dark one for a white frame.
    const Case cases[] = {{juce::Colour (0xfff0f0e0), juce::Colours::black},
                          {juce::Colour (0xff203040), juce::Colours::white}};

    SkinStore store;
    PresetProduct product;
    product.writePreset ("Hall #big.Tovi3Preset");

    for (const auto& c : cases)
    {
        // The colour is set before the editor is built, and the second pass replaces the first
        // one's value in the same store.
        widgets::setSkinColour (store, "FlatDesign__Default_Background", c.background);
        FramedEditor editor (product);
        openOverlay (editor);

        const auto picture =
            takeSnapshot (editor.overlay().getPanel(), c.frame == juce::Colours::black ? "bright" : "dark");
        // x = 5 lies between the frame and the box, which starts at 10, so this pixel shows the
        // bare panel. The tolerance of 3 absorbs rounding from the translucent alpha.
        EXPECT_TRUE (isNear (picture.getPixelAt (5, 400), c.background.withAlpha ((juce::uint8) 0xe6), 3));

        // One point on each side of the 510 x 708 panel; 509 and 707 are its last column and row.
        for (const auto& edge : {juce::Point<int> (0, 300), juce::Point<int> (509, 300),
                                 juce::Point<int> (200, 0), juce::Point<int> (200, 707)})
            EXPECT_EQ (picture.getPixelAt (edge.x, edge.y), c.frame) << edge.toString();
    }
}

TEST (PresetOverlay, takesClicksOnThePanelAndBesideItButLetsThePresetControlsAndTheEditorsAreaThrough)
{
    PresetProduct product;
    FramedEditor editor (product);
    // Marks a square at the lower left as an area where clicks belong to the editor.
    editor.frame->clickThroughTest = [] (int x, int y)
    { return juce::Rectangle<int> (0, 600, 100, 100).contains (x, y); };
    auto& overlay = editor.overlay();
    auto& bar = editor.topBar();

    struct Case
    {
        juce::Point<int> point;
        bool taken;
    };

    // The button bounds are passed on unconverted, which holds only while the top bar and the
    // overlay share an origin. getRight() is one past the last column, so getRight() - 1 still
    // belongs to the button and getRight() no longer does. Of the last three points, only (50,
    // 650) is inside the click-through square.
    const Case cases[] = {
        {{600, 300}, true},
        {{300, 300}, true},
        {{990, 10}, true},
        {bar.previousPresetButton.getBounds().getCentre(), false},
        {bar.presetNameButton.getBounds().getCentre(), false},
        {bar.nextPresetButton.getBounds().getCentre(), false},
        {{bar.previousPresetButton.getX(), 4}, false},
        {{bar.nextPresetButton.getRight() - 1, 35}, false},
        {{bar.nextPresetButton.getRight(), 20}, true},
        {{50, 650}, false},
        {{150, 650}, true},
        {{700, 650}, true},
    };

    for (const auto& c : cases)
        EXPECT_EQ (overlay.hitTest (c.point.x, c.point.y), c.taken) << c.point.toString();
}

TEST (PresetOverlay, aClickBesideThePanelClosesItWhileTheTopBarsPresetControlsStillWork)
{
    PresetProduct product;

    for (const auto* name : {"A", "B"})
        product.writePreset (juce::String (name) + ".Tovi3Preset");

    FramedEditor editor (product);
    DesktopHost host (editor);
    openOverlay (editor);

    host.click (editor.centreOf (editor.topBar().nextPresetButton));
    // Loading goes on after the click returns, so messages are pumped until the box is ready
    // again; before that the active preset may not have changed.
    ASSERT_TRUE (pumpMessagesUntil ([&editor] { return editor.presetBox().isReadyToLoad(); }, 60000));
    settleFrame (editor);
    EXPECT_EQ (product.getActivePreset(), "A.Tovi3Preset");
    EXPECT_EQ (editor.shown(), &editor.overlay()) << "still open";

    host.click ({600.0f, 500.0f});
    settleFrame (editor);
    EXPECT_EQ (editor.shown(), &editor.overlay()) << "a click on the panel keeps it";

    // x = 300 is left of the panel's edge at 505, while the click before at 600 was inside it.
    host.click ({300.0f, 500.0f});
    settleFrame (editor);
    EXPECT_EQ (editor.shown(), nullptr);
    EXPECT_FALSE (editor.overlay().isVisible());
}

TEST (PresetOverlay, aSnapshotShowsTheListAndTheDescription)
{
    PresetProduct product;
    VantLib::PluginPresetBox::setPresetDescription (product.state, "A large hall with a long, dark tail.");
    product.writePreset ("Big Hall #vocal #long.Tovi3Preset");
    product.writePreset ("Choir #vocal.Tovi3Preset");
    product.writePreset ("Factory Presets/Room.Tovi3Preset");
    product.setActivePreset ("Big Hall #vocal #long.Tovi3Preset");

    FramedEditor editor (product);
    openOverlay (editor);
    editor.presetBox().toggleTag ("vocal");
    settleFrame (editor);

    ASSERT_TRUE (editor.overlay().getDescription().isVisible());
    const auto picture = takeSnapshot (editor.overlay(), "overlay");
    // The description area has 300 * 400 = 120000 pixels, of which more than 113100 must be drawn.
    // The strip checked next ends at x = 90, short of the description's left edge at 102, and must
    // stay fully transparent.
    EXPECT_GT (countPixels (picture, {102, 194, 300, 400}, widgets::isVisible()), 290 * 390);
    EXPECT_EQ (countPixels (picture, {0, 0, 90, 768}, widgets::isVisible()), 0) << "the editor shows through";
}
