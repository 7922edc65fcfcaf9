/*
 * Drives the impulse panel with simulated clicks, drags and menu choices, or by direct calls, and
 * compares the outcome with the model's parameters, the thumbnail settings and rendered pixels.
 * The fixture loads an impulse, starts the renderer and builds the panel on both; a desktop host
 * joins them once a test needs the mouse. Model changes reach the panel through the message queue,
 * so tests drain it before they read what the panel made of a change. The two tests of text
 * formatting need none of this and call static functions.
 */
#include "gui/impulse/ConvolutionIRDiagram.h"

#include "ImpulseViewTestSupport.h"

#include "gui/diagrams/DiagramTestSupport.h"

using namespace tovi::test;
using namespace tovi::test::impulse_views;
using tovi::test::diagrams::makeEnvelope;
using tovi::test::diagrams::OpenMenu;
using tovi::test::widgets::DesktopHost;
using VantLib::ConvolutionIRDiagram;
using VantLib::Envelope;
using Kind = VantLib::ConvolutionParameters::EnvelopeKind;

namespace
{
constexpr int leftButton = juce::ModifierKeys::leftButtonModifier;
// Stored as the skin's line colour by the fixture, so that waveform pixels can be told from the
// red of the markers and of the volume envelope.
const juce::Colour panelWaveformBlue (0xff1030c0);

// The position in this array is the index of the editor and of its tab, so the order matters:
// entry 4, pan, belongs to getEnvelopeEditor (4) and clickTab (4).
const std::array<Kind, 5> diagramKinds{Kind::volume, Kind::lowPass, Kind::highPass, Kind::stereoWidth,
                                       Kind::pan};

// Takes the horizontal lines with a negative id and keeps the display's own order, which runs from
// top to bottom; the tests compare whole arrays, so a changed order fails as well as a changed
// text.
juce::StringArray labelsOfTheHorizontalLines (const VantLib::DiagramDisplay& display)
{
    juce::StringArray labels;

    for (const auto* line : display.getCoordinateLines())
        if (line->horizontal && line->id < 0)
            labels.add (line->label);

    return labels;
}

/** The impulse panel at 800 x 300 over a rendered stereo impulse. */
struct ImpulseDiagram : ::testing::Test, RenderedModel
{
    // The renderer has to be started before makeDiagram(), which dereferences it, and the skin
    // colour is in place before the panel is first built.
    ImpulseDiagram()
    {
        store.setColour ("Diagram_Lines", panelWaveformBlue.getARGB());
        loadStereoNoise();
        startRenderer();
        makeDiagram();
    }

    // May be called again to replace the panel, for example after storing an envelope it should
    // start with. The new panel is built before the old one is deleted. Call it before
    // onDesktop(), because an existing host was built on the old panel.
    void makeDiagram (int width = 800, int height = 300)
    {
        diagram = std::make_unique<ConvolutionIRDiagram> (mainData, *renderer);
        diagram->setSize (width, height);
        EXPECT_TRUE (drainPendingMessages());
    }

    // The host was built on the panel, so it goes first; both are gone before the store, the
    // renderer and the model are destroyed.
    ~ImpulseDiagram() override
    {
        host.reset();
        diagram.reset();
    }

    // Makes the host at the first call and returns the same one afterwards, so a press, a drag and
    // a release in one test reach the same window.
    DesktopHost& onDesktop()
    {
        if (host == nullptr)
            host = std::make_unique<DesktopHost> (*diagram);

        return *host;
    }

    /** The centre of a child, in the panel's coordinates. */
    juce::Point<float> centreOf (juce::Component& child)
    {
        // The child may be nested deeper, as a tab button is within the switch button;
        // getLocalArea() converts through all parents in between.
        return diagram->getLocalArea (&child, child.getLocalBounds()).getCentre().toFloat();
    }

    // Clicks the tab where it lies on the panel, so the layout is exercised too, and drains the
    // queue so that the new front editor can be read on return. A failed assertion here leaves
    // this helper but not the calling test.
    void clickTab (int index)
    {
        auto* tab = diagram->getSwitchButton().getTabBar().getTabButton (index);
        ASSERT_NE (tab, nullptr);
        onDesktop().click (centreOf (*tab));
        ASSERT_TRUE (drainPendingMessages());
    }

    // Returns with the menu still open; an OpenMenu made afterwards reads its items or chooses
    // one.
    void openOptionsMenu()
    {
        diagrams::clickForMenu (onDesktop(), *diagram, centreOf (diagram->getOptionsButton()), {},
                                leftButton);
        ASSERT_TRUE (drainPendingMessages());
    }

    // Reads the model at each call, so a test can set what was stored against what an editor
    // holds. After another change it has to be called again.
    Envelope storedEnvelope (Kind kind) { return Envelope (mainData.getParameters().getEnvelope (kind)); }

    SkinnedStore store;
    std::unique_ptr<ConvolutionIRDiagram> diagram;
    std::unique_ptr<DesktopHost> host;
};
} // namespace

// Seconds from 1 up get two decimals and from 10 up one; below 1 the text turns to milliseconds
// with none, one, two or three decimals as the value shrinks. The unit is picked before rounding:
// 0.9996 is below 1, so it becomes 999.6 ms and reads "1000ms", not "1.00s".
TEST (ConvolutionIRDiagramTexts, secondsAreWrittenWithTheirUnitByMagnitude)
{
    const std::vector<std::pair<double, const char*>> cases{
        {12.345, "12.3s"}, {10.0, "10.0s"},       {2.5, "2.50s"},     {1.0, "1.00s"},   {0.25, "250ms"},
        {0.1, "100ms"},    {0.9996, "1000ms"},    {0.0456, "45.6ms"}, {0.01, "10.0ms"}, {0.00456, "4.56ms"},
        {0.001, "1.00ms"}, {0.000456, "0.456ms"}, {0.0, "0.000ms"}};

    for (const auto& [seconds, text] : cases)
        EXPECT_EQ (ConvolutionIRDiagram::formatSeconds (seconds), juce::String (text)) << seconds;
}

// The number is the distance from the centre times 200, cut and not rounded: 5/6 gives 66.67 and
// reads "R66", and 0.5005 gives 0.1 and reads "R0". "C" needs exactly 0.5; 0.5 + 1e-17 passes
// because it is the same double as 0.5.
TEST (ConvolutionIRDiagramTexts, panPositionsReadFromLeftThroughCentreToRight)
{
    const std::vector<std::pair<double, const char*>> cases{
        {0.0, "L100"},  {0.25, "L50"}, {1.0 / 3.0, "L33"}, {0.5, "C"},   {0.5 + 1e-17, "C"},
        {0.5005, "R0"}, {0.75, "R50"}, {5.0 / 6.0, "R66"}, {1.0, "R100"}};

    for (const auto& [position, text] : cases)
        EXPECT_EQ (ConvolutionIRDiagram::panText (position), juce::String (text)) << position;
}

TEST_F (ImpulseDiagram, laysOutItsPartsAlongTheBottomAndTheEditorsOverTheWaveform)
{
    struct Case
    {
        int width, height;
        juce::Rectangle<int> zoomBar, switchButton, optionsButton, axesFrame, editors;
    };

    // The bounds follow from the size: the zoom bar is 375 narrower than the panel, the switch
    // button starts 340 and the options button 34 left of the right edge, and the editors lose 25
    // in width and 50 in height. At 300 wide the switch button therefore starts at 300 - 340 =
    // -40, partly outside the panel, with its width kept.
    const std::vector<Case> cases{
        {800,
         300,
         {20, 275, 425, 25},
         {460, 275, 295, 25},
         {766, 275, 25, 25},
         {0, 0, 790, 270},
         {20, 10, 775, 250}},
        // Narrower than 375: the zoom bar keeps x 20 and no width.
        {300,
         200,
         {20, 175, 0, 25},
         {-40, 175, 295, 25},
         {266, 175, 25, 25},
         {0, 0, 290, 170},
         {20, 10, 275, 150}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height));
        // The same panel is resized for each case, so the second one also shows that nothing of
        // the first layout remains.
        diagram->setSize (c.width, c.height);

        EXPECT_EQ (diagram->getZoomBar().getBounds(), c.zoomBar);
        EXPECT_EQ (diagram->getSwitchButton().getBounds(), c.switchButton);
        EXPECT_EQ (diagram->getOptionsButton().getBounds(), c.optionsButton);
        EXPECT_EQ (diagram->getAxesFrame().getBounds(), c.axesFrame);

        for (int kind = 0; kind < ConvolutionIRDiagram::numEnvelopeKinds; ++kind)
            EXPECT_EQ (diagram->getEnvelopeEditor (kind).getBounds(), c.editors) << kind;
    }
}

TEST_F (ImpulseDiagram, startsWithTheStoredEnvelopesAndTheVolumeInFront)
{
    const auto pan = makeEnvelope (0.2, {{0.4, 0.9}}, 0.6);
    mainData.getParameters().setPanEnvelope (pan.toValueTree());
    // Built anew after the envelope was stored, so the panel has to read it at construction and
    // cannot rely on a change message.
    makeDiagram();

    EXPECT_EQ (diagram->getTopEnvelope(), 0);
    // The last child is the one painted last and hit first, which is what "in front" means for
    // JUCE components.
    EXPECT_EQ (diagram->getChildren().indexOf (&diagram->getEnvelopeEditor (0)),
               diagram->getNumChildComponents() - 1);

    for (int kind = 0; kind < ConvolutionIRDiagram::numEnvelopeKinds; ++kind)
    {
        auto& editor = diagram->getEnvelopeEditor (kind);
        EXPECT_EQ (editor.inBackground, kind != 0);
        EXPECT_TRUE (editor.envelope.equals (storedEnvelope (diagramKinds[(size_t) kind]))) << kind;
        EXPECT_TRUE (editor.defaultEnvelope.equals (
            mainData.getParameters().getDefaultEnvelope (diagramKinds[(size_t) kind])));
        // A full turn of the hue is 1.0, so steps of 0.2 give five evenly spaced colours, starting
        // with red for the volume.
        EXPECT_EQ (editor.envelopeColour, juce::Colour (0xffff0000).withRotatedHue (kind * 0.2f));
    }

    EXPECT_TRUE (diagram->getEnvelopeEditor (4).envelope.equals (pan));
}

TEST_F (ImpulseDiagram, aTabBringsItsEditorToTheFrontAndLabelsTheLinesWithItsScale)
{
    struct Case
    {
        int tab;
        juce::StringArray labels;
    };

    // The lines lie at sixths of the height, counted from the top. Pan at 5/6 reads R66, and the
    // width, 5/6 of 200 %, is cut to 166%. The filter labels differ by a constant ratio of about
    // 3.38, as a logarithmic scale from 20 to 30000 gives: the lowest is 20 * 1500^(1/6) = 67.7,
    // the middle one sqrt (20 * 30000) = 774.597.
    const std::vector<Case> cases{
        {4, {"R66", "R33", "C", "L33", "L66"}},
        {1, {"8.9k", "2.6k", "774.597", "228.943", "67.7"}},
        {2, {"8.9k", "2.6k", "774.597", "228.943", "67.7"}},
        {3, {"166%", "133%", "100%", "66%", "33%"}},
    };

    auto& display = diagram->getWaveformDisplay();
    // Read before any tab is clicked, while the volume is in front, as the reference for the lines
    // that have to return.
    const auto ownLines = labelsOfTheHorizontalLines (display);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.tab);
        clickTab (c.tab);

        EXPECT_EQ (diagram->getTopEnvelope(), c.tab);
        EXPECT_EQ (labelsOfTheHorizontalLines (display), c.labels);
        EXPECT_FALSE (diagram->getEnvelopeEditor (c.tab).inBackground);
        EXPECT_TRUE (diagram->getEnvelopeEditor (0).inBackground);
        EXPECT_EQ (diagram->getChildren().getLast(), &diagram->getEnvelopeEditor (c.tab));

        // "Volume" removes them: the waveform's own decibel lines come back.
        clickTab (0);
        // Going back to the volume after each case also means that every tab is entered from the
        // same state.
        EXPECT_EQ (labelsOfTheHorizontalLines (display), ownLines);
    }
}

TEST_F (ImpulseDiagram, theVolumeEditorsLevelScaleFollowsTheLogResolution)
{
    // Editor inner area at 800 x 300: x 5 .. 770, y 5 .. 245 (240 pixels high).
    mainData.getParameters().setVolumeEnvelope (makeEnvelope (0.7, {{0.5, 0.7}}, 0.7).toValueTree());
    ASSERT_TRUE (drainPendingMessages());
    auto& volume = diagram->getEnvelopeEditor (0);
    const double middleX = 5.0 + 0.5 * 765.0;

    struct Case
    {
        float resolution;
        double pixelY; // where -60 dB (y = 0.7) lies: the bottom edge, the middle
    };

    // The envelope spans 200 dB, so y 0.7 is -0.3 * 200 = -60 dB. With 60 dB of range that is the
    // bottom edge, 5 + 240 = 245; with 120 dB it is half way down, 5 + 120 = 125. The plain
    // mapping would put it at 5 + 0.3 * 240 = 77, where nothing may be found.
    for (const auto c : {Case{60.0f, 245.0}, Case{120.0f, 125.0}})
    {
        SCOPED_TRACE (c.resolution);
        mainData.getThumbnailSettings().setLogResolution (c.resolution);
        ASSERT_TRUE (drainPendingMessages());

        EXPECT_EQ (volume.findPointAt (middleX, c.pixelY), 2);
        EXPECT_EQ (volume.findPointAt (middleX, 5.0 + 0.3 * 240.0), -1)
            << "not where the plain mapping puts it";
    }

    // The other editors keep the plain mapping: y 0.7 lies at 30 % of the height.
    mainData.getParameters().setPanEnvelope (makeEnvelope (0.7, {{0.5, 0.7}}, 0.7).toValueTree());
    ASSERT_TRUE (drainPendingMessages());
    EXPECT_EQ (diagram->getEnvelopeEditor (4).findPointAt (middleX, 5.0 + 0.3 * 240.0), 2);
}

TEST_F (ImpulseDiagram, theEditorsFollowTheTimeZoomAndAClickAddsThePointUnderTheMouse)
{
    auto& zoom = mainData.getImpulseZoom();
    zoom.setDouble ("ZoomStartPosition", 0.5);
    zoom.setDouble ("ZoomEndPosition", 1.0);
    ASSERT_TRUE (drainPendingMessages());

    // The zoom bar is bound to the same settings.
    EXPECT_DOUBLE_EQ ((double) diagram->getZoomBar().start.getValue(), 0.5);

    // The middle of the waveform is three quarters into the impulse.
    auto& pan = diagram->getEnvelopeEditor (4);
    // The pan editor starts out behind the volume editor, which has the same bounds and would
    // receive the click.
    clickTab (4);
    // The editor starts at (20, 10) and its inner area 5 further in. Half of the width is 0.5 +
    // 0.5 * 0.5 = 0.75 of the impulse under this zoom; a quarter down from the top is y 0.75.
    onDesktop().click ({20.0f + 5.0f + 0.5f * 765.0f, 10.0f + 5.0f + 0.25f * 240.0f});
    ASSERT_TRUE (drainPendingMessages());

    const auto stored = storedEnvelope (Kind::pan);
    ASSERT_EQ (stored.getNumPoints(), 3);
    // At this zoom one pixel is 0.5 / 765, about 0.00065 of the impulse, so the tolerance covers a
    // click between two pixels.
    EXPECT_NEAR (stored.getPoint (1).x, 0.75, 1e-3);
    EXPECT_NEAR (stored.getPoint (1).y, 0.75, 1e-3);
    EXPECT_TRUE (pan.envelope.equals (stored));
}

TEST_F (ImpulseDiagram, aDragStoresTheVolumeEnvelopeIgnoresStoredTreesMeanwhileAndStoresTheFinalOneOnRelease)
{
    auto& volume = diagram->getEnvelopeEditor (0);
    auto& mouse = onDesktop();

    // At 120 dB of range the editor's middle height is y 0.7; the point added there is id 3.
    const juce::Point<float> start (20.0f + 5.0f + 0.5f * 765.0f, 10.0f + 125.0f);
    mouse.press (start);
    mouse.dragTo (start.translated (0.0f, -40.0f));
    ASSERT_TRUE (drainPendingMessages());

    auto stored = storedEnvelope (Kind::volume);
    ASSERT_EQ (stored.getNumPoints(), 3);
    // The drag has reached the model while the button is still down; storing does not wait for the
    // release.
    EXPECT_TRUE (stored.equals (volume.envelope));

    // Another tree arrives mid-drag (as from automation or another view): the editor keeps its own.
    const auto other = makeEnvelope (0.2, {}, 0.2);
    mainData.getParameters().setVolumeEnvelope (other.toValueTree());
    ASSERT_TRUE (drainPendingMessages());
    EXPECT_EQ (volume.envelope.getNumPoints(), 3);
    EXPECT_TRUE (storedEnvelope (Kind::volume).equals (other));

    // Continuing the drag makes the editor's envelope the stored one again, in place of the tree
    // that came in between. The expected y works out as 1 - 0.1667 * 0.6 = 0.9.
    mouse.dragTo (start.translated (0.0f, -80.0f));
    mouse.release (start.translated (0.0f, -80.0f));
    ASSERT_TRUE (drainPendingMessages());

    stored = storedEnvelope (Kind::volume);
    EXPECT_TRUE (stored.equals (volume.envelope));
    ASSERT_EQ (stored.getNumPoints(), 3);

    // 80 pixels above the middle: v = 1 - 40 / 240, y = 1 - (1 - v) * 120 / 200.
    EXPECT_NEAR (stored.getPoint (1).y, 1.0 - (40.0 / 240.0) * 0.6, 1e-6);
    EXPECT_NEAR (stored.getPoint (1).x, 0.5, 1.0 / 765.0) << "a drag moves by whole pixels";
}

//==============================================================================
TEST_F (ImpulseDiagram, theOptionsMenuOffersTheEnvelopeAndDisplayChoicesWithTheCurrentOnesTicked)
{
    openOptionsMenu();
    OpenMenu menu;

    // The section headers are read out as items too.
    EXPECT_EQ (
        menu.getTexts(),
        juce::StringArray ({"Envelopes", "Reset All Envelopes", "Display", "Show All Channels",
                            "Show Channel 1", "Show Channel 2", "Scale", "Linear", "Logarithmic",
                            "Log. Resolution", "20dB", "40dB", "60dB", "80dB", "100dB", "120dB", "140dB"}));
    // One tick per group on fresh settings: the channel, the scale and the resolution. The
    // envelope command has no state to tick.
    EXPECT_EQ (menu.getTickedTexts(), juce::StringArray ({"Show Channel 1", "Logarithmic", "120dB"}));
}

TEST_F (ImpulseDiagram, eachMenuChoiceWritesItsSetting)
{
    auto& settings = mainData.getThumbnailSettings();

    struct Case
    {
        const char* item;
        int result;
        std::function<bool()> written;
    };

    // The result encodes the choice: 100400 plus the channel's index, so "Show Channel 2" is
    // 100401, and 105000 plus the decibels, so "20dB" is 105020. In the settings, -1 stands for
    // all channels.
    const std::vector<Case> cases{
        {"Show All Channels", 100300, [&] { return settings.getShowSingleChannel() == -1; }},
        {"Show Channel 2", 100401, [&] { return settings.getShowSingleChannel() == 1; }},
        {"Show Channel 1", 100400, [&] { return settings.getShowSingleChannel() == 0; }},
        {"Linear", 100100, [&] { return ! settings.getLogarithmic(); }},
        {"Logarithmic", 100200, [&] { return settings.getLogarithmic(); }},
        {"20dB", 105020, [&] { return settings.getLogResolution() == 20.0f; }},
        {"140dB", 105140, [&] { return settings.getLogResolution() == 140.0f; }},
    };

    // Chosen in the menu, and handed over as a result: the same effect.
    for (const bool throughTheMenu : {true, false})
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.item) + (throughTheMenu ? " (menu)" : " (result)"));
            // An empty state brings the defaults back, so a value left by the case before cannot
            // satisfy this one.
            settings.replaceState ({});

            if (throughTheMenu)
            {
                openOptionsMenu();
                OpenMenu().choose (c.item);
            }
            else
            {
                // The setting is checked straight after this call, without draining the queue, so
                // it has to be written before the call returns.
                diagram->applyOptionsMenuResult (c.result);
            }

            EXPECT_TRUE (c.written());
        }
    }
}

TEST_F (ImpulseDiagram, resetAllEnvelopesStoresTheFiveDefaults)
{
    auto& parameters = mainData.getParameters();

    // All five get the same envelope away from their defaults, so one that the reset leaves out is
    // noticed below.
    for (const auto kind : diagramKinds)
        parameters.setEnvelope (kind, makeEnvelope (0.3, {{0.5, 0.9}}, 0.1).toValueTree());

    ASSERT_TRUE (drainPendingMessages());
    openOptionsMenu();
    OpenMenu().choose ("Reset All Envelopes");
    ASSERT_TRUE (drainPendingMessages());

    for (const auto kind : diagramKinds)
        EXPECT_TRUE (storedEnvelope (kind).equals (parameters.getDefaultEnvelope (kind))) << (int) kind;

    // Back at their defaults: no background editor draws anything.
    const auto image = takeSnapshot (*diagram, "reset");
    // The front editor is hidden for the second picture, so that its curve is neither counted nor
    // covers what a background editor might draw. The picture with all editors was taken before.
    diagram->getEnvelopeEditor (0).setVisible (false);
    const auto withoutFront =
        render (800, 300, [&] (juce::Graphics& g) { diagram->paintEntireComponent (g, false); });
    diagram->getEnvelopeEditor (0).setVisible (true);

    for (int kind = 1; kind < ConvolutionIRDiagram::numEnvelopeKinds; ++kind)
        EXPECT_EQ (countPixels (withoutFront, diagram->getEnvelopeEditor (kind).getBounds(),
                                isColour (ConvolutionIRDiagram::getKindColour (kind), 30)),
                   0)
            << kind;

    EXPECT_GT (countPixels (image, diagram->getEnvelopeEditor (0).getBounds(),
                            isColour (ConvolutionIRDiagram::getKindColour (0), 0)),
               0);
}

TEST_F (ImpulseDiagram, resultsOutsideTheOfferedIdsADismissedMenuAndALateResultDoNothing)
{
    auto& settings = mainData.getThumbnailSettings();
    auto& parameters = mainData.getParameters();
    // A volume envelope away from its default makes a reset triggered by mistake visible in the
    // comparison.
    parameters.setVolumeEnvelope (makeEnvelope (0.3, {}, 0.1).toValueTree());
    ASSERT_TRUE (drainPendingMessages());

    const auto settingsBefore = settings.getStateCopy();
    const auto parametersBefore = parameters.getStateCopy();
    // Compares the whole trees with copies taken beforehand, so any property that is added,
    // removed or changed counts, not just those the menu writes.
    const auto unchanged = [&]
    {
        return settings.getStateCopy().isEquivalentTo (settingsBefore) &&
               parameters.getStateCopy().isEquivalentTo (parametersBefore);
    };

    // 0 is what a JUCE menu reports when it is dismissed. Others sit beside or between the offered
    // ids: 100099 is one below "Linear", and 100499 would be channel index 99 of a two-channel
    // impulse.
    for (const int result : {0, -1, 49, 51, 99999, 100000, 100099, 100499, 100500, 104999, 106000})
    {
        diagram->applyOptionsMenuResult (result);
        ASSERT_TRUE (drainPendingMessages());
        EXPECT_TRUE (unchanged()) << result;
    }

    openOptionsMenu();
    juce::PopupMenu::dismissAllActiveMenus();
    ASSERT_TRUE (drainPendingMessages());
    EXPECT_TRUE (unchanged()) << "dismissed";

    // The panel goes while its menu is open; the choice arrives afterwards.
    openOptionsMenu();
    // Taken while the panel still exists, because the menu has to outlive it here. The choice then
    // reaches a callback whose panel is gone and which must leave the model alone.
    OpenMenu menu;
    host.reset();
    diagram.reset();
    menu.choose ("Linear");
    EXPECT_TRUE (unchanged()) << "late";
}

TEST_F (ImpulseDiagram, snapshotsOfTheLogarithmicAndLinearViewsOfAllChannelsAndOne)
{
    auto& settings = mainData.getThumbnailSettings();
    // Moves both markers away from the edges, so that their handles lie fully within the strip
    // counted below.
    mainData.getParameters().setDouble ("BeginPosition", 0.1);
    mainData.getParameters().setDouble ("EndPosition", 0.8);
    mainData.getParameters().setVolumeEnvelope (makeEnvelope (1.0, {{0.3, 0.8}}, 0.6).toValueTree());

    struct View
    {
        const char* name;
        bool logarithmic;
        int channel;
    };

    for (const auto& view : {View{"log-all", true, -1}, View{"log-one", true, 1},
                             View{"linear-all", false, -1}, View{"linear-one", false, 0}})
    {
        SCOPED_TRACE (view.name);
        // The picture is taken after a renderer pass that follows the new settings, so it does not
        // show the previous view.
        ASSERT_TRUE (afterPass (
            [&]
            {
                settings.setLogarithmic (view.logarithmic);
                settings.setShowSingleChannel (view.channel);
            }));

        const auto image = takeSnapshot (*diagram, view.name);
        const auto waveformArea = diagram->getWaveformDisplay().getBounds();

        EXPECT_GT (countPixels (image, waveformArea, isColour (panelWaveformBlue, 2)), 1000)
            << "the waveform";
        // The strip's 15 rows end where the volume editor's inner area begins, at 10 + 5, since
        // that envelope is red as well.
        EXPECT_GT (countPixels (image, {0, 0, 790, 15}, isColour (juce::Colour (0xffff0000), 0)), 40)
            << "the marker handles";
    }
}
