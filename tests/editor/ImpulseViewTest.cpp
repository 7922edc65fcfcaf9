/*
 * Runs the reverb editor's impulse and early-reflections diagrams inside a live editor and checks
 * what they draw, store and report. Each test builds its own harness, which holds the processor
 * and the editor's wrapper, so state lives in the processor while the wrapper can be destroyed and
 * opened again. Changes go in through the skin store, the widgets or the processor's parameters.
 * Many take effect through queued messages, so tests drain or pump the message loop before they
 * look at the result.
 */
#include "editor/PanelTestSupport.h"

#include "skins/SkinTestSupport.h"
#include "support/ComponentSnapshot.h"

#include <optional>

using namespace tovi::test::reverbeditor;
using tovi::test::widgets::DesktopHost;
using Kind = VantLib::ConvolutionParameters::EnvelopeKind;

namespace
{
// A V-shaped curve with points at 0, 0.5 and 1: level 0.3 gives 0.3, 0.15, 0.3. Different levels
// give envelopes that differ at every point, so a comparison can tell which one arrived.
VantLib::Envelope impulseViewEnvelope (double level)
{
    VantLib::Envelope envelope;
    envelope.addPoint (true, false, 0.0, level);
    envelope.addPoint (false, false, 0.5, level * 0.5);
    envelope.addPoint (false, true, 1.0, level);
    return envelope;
}

/** The labels' band of an axes frame: its area left of and below the display. */
int impulseViewLabelPixels (const juce::Image& picture, juce::Component& frame, juce::Component& display,
                            juce::Component& root, juce::Colour colour)
{
    // Both areas are converted to root's coordinates because the picture is a snapshot of root,
    // not of the frame.
    const auto frameArea = root.getLocalArea (&frame, frame.getLocalBounds());
    const auto displayArea = root.getLocalArea (&display, display.getLocalBounds());
    // The two bands overlap in the frame's bottom left corner, so a label pixel there counts
    // twice. The sum therefore only serves to tell none from some.
    const auto left = frameArea.withRight (displayArea.getX());
    const auto bottom = frameArea.withTop (displayArea.getBottom());
    return tovi::test::widgets::pixelsOf (picture, colour, left, 40) +
           tovi::test::widgets::pixelsOf (picture, colour, bottom, 40);
}
} // namespace

TEST (ImpulseView, axisLabelsAndTheZoomKnobTakeTheSurfaceColoursAndFollowASkinSwitch)
{
    EditorHarness harness;
    auto& editor = harness.editor();
    auto& early = editor.getEarlyReflectionsDiagram();
    auto& impulse = editor.getImpulseDiagram();
    tovi::test::SkinStore store;

    // In each look, text and button are the colours that must appear; labels and knob are set as
    // well to show that they stay out of the axis bands and the zoom bar.
    struct Look
    {
        juce::Colour text, labels, button, knob;
    };

    // The second look shares no colour with the first, so a diagram that kept its old colours
    // after the switch would fail the second pass.
    const Look looks[] = {{juce::Colour (0xff20c040), juce::Colour (0xffc02040), juce::Colour (0xff2040c0),
                           juce::Colour (0xffc0c020)},
                          {juce::Colour (0xff00ffff), juce::Colour (0xffff00ff), juce::Colour (0xffff8000),
                           juce::Colour (0xff8000ff)}};

    int switchCount = 0;

    for (const auto& look : looks)
    {
        tovi::test::widgets::setSkinColour (store, "FlatDesign__Surface_Text", look.text);
        tovi::test::widgets::setSkinColour (store, "Diagram_Labels", look.labels);
        tovi::test::widgets::setSkinColour (store, "FlatDesign__Surface_Button_2", look.button);
        tovi::test::widgets::setSkinColour (store, "ZoomBarKnobColour", look.knob);

        EXPECT_EQ (impulse.getWaveformDisplay().getLabelsColour(), look.text);
        EXPECT_EQ (early.getView().getLabelsColour(), look.text);
        EXPECT_EQ (early.getZoomBar().getKnobColour(), look.button);

        // The count goes up here, before the pixel checks, so that their failure messages carry
        // the same number as the snapshot, 1 or 2.
        const auto picture =
            tovi::test::takeSnapshot (editor, "impulse view skin " + juce::String (++switchCount));

        for (auto* diagram :
             {static_cast<juce::Component*> (&early), static_cast<juce::Component*> (&impulse)})
        {
            auto& frame = diagram == &early ? early.getAxesFrame() : impulse.getAxesFrame();
            auto& display = diagram == &early ? static_cast<juce::Component&> (early.getView())
                                              : static_cast<juce::Component&> (impulse.getWaveformDisplay());
            EXPECT_GT (impulseViewLabelPixels (picture, frame, display, editor, look.text), 0) << switchCount;
            EXPECT_EQ (impulseViewLabelPixels (picture, frame, display, editor, look.labels), 0)
                << switchCount;
        }

        const auto zoomArea = editor.getLocalArea (&early.getZoomBar(), early.getZoomBar().getLocalBounds());
        EXPECT_GT (tovi::test::widgets::pixelsOf (picture, look.button, zoomArea), 0) << switchCount;
        EXPECT_EQ (tovi::test::widgets::pixelsOf (picture, look.knob, zoomArea), 0) << switchCount;
    }
}

TEST (ImpulseView, aStoredGainEnvelopeWaitsWhileAPointIsHeldAndComesInAfterTheRelease)
{
    EditorHarness harness;
    // Declared after the harness, so it is destroyed first, while the wrapper it refers to still
    // exists.
    std::optional<DesktopHost> host;
    host.emplace (*harness.wrapper);
    auto& parameters = harness.processor->getMainData().getParameters();
    auto& gain = harness.editor().getEarlyReflectionsDiagram().getGainEnvelopeEditor();

    const auto start = centreInWindow (harness, gain);
    host->press (start);
    host->dragTo (start.translated (0.0f, -10.0f));
    tovi::test::drainPendingMessages();
    // An id of -1 means no point is held. Without a held point the checks below would prove
    // nothing, so the test stops here.
    ASSERT_NE (gain.getDraggedPointId(), -1);

    // Copied after the drag, so it includes the moved point and stays fixed whatever the editor
    // does next.
    const VantLib::Envelope held (gain.envelope);
    const auto arriving = impulseViewEnvelope (0.3);
    parameters.setEnvelope (Kind::earlyReflectionsGain, arriving.toValueTree());
    tovi::test::drainPendingMessages();
    EXPECT_TRUE (gain.envelope.equals (held));

    // Released where the drag ended, so letting go adds no further movement.
    host->release (start.translated (0.0f, -10.0f));
    tovi::test::drainPendingMessages();
    EXPECT_EQ (gain.getDraggedPointId(), -1);

    const auto next = impulseViewEnvelope (0.8);
    parameters.setEnvelope (Kind::earlyReflectionsGain, next.toValueTree());
    tovi::test::drainPendingMessages();
    EXPECT_TRUE (gain.envelope.equals (next));
}

TEST (ImpulseView, zoomPositionsSurviveReopeningAndARefreshQueuedAtClosingDoesNothing)
{
    EditorHarness harness;
    auto& zoomBar = harness.editor().getEarlyReflectionsDiagram().getZoomBar();
    zoomBar.start = 0.25;
    zoomBar.end = 0.75;

    // The change's refreshes are queued when the editor goes.
    harness.wrapper.reset();
    // Runs what was queued for the editor after it has been destroyed; a callback that still
    // reached for it would fail here.
    EXPECT_TRUE (tovi::test::drainPendingMessages());

    harness.open();
    // Fetched anew, since zoomBar refers to a component that went with the first editor. Both
    // positions, 0.25 and 0.75, are exact in binary, so they can be compared for equality.
    auto& reopened = harness.editor().getEarlyReflectionsDiagram().getZoomBar();
    EXPECT_EQ ((double) reopened.start.getValue(), 0.25);
    EXPECT_EQ ((double) reopened.end.getValue(), 0.75);

    // The renderer's broadcast and a zoom change both pending at closing.
    harness.processor->getMainData().getEarlyReflectionsZoom().setDouble ("ZoomStartPosition", 0.1);
    harness.processor->getMainData().getParameters().setEnvelope (Kind::earlyReflectionsGain,
                                                                  impulseViewEnvelope (0.6).toValueTree());
    harness.wrapper.reset();
    EXPECT_TRUE (tovi::test::drainPendingMessages());
}

TEST (ImpulseView, snapshotsOfEachEnvelopeTab)
{
    EditorHarness harness;
    auto& impulse = harness.editor().getImpulseDiagram();

    for (int kind = 0; kind < VantLib::ConvolutionIRDiagram::numEnvelopeKinds; ++kind)
    {
        impulse.setEnvelopeToTheTop (kind);
        EXPECT_EQ (impulse.getTopEnvelope(), kind);
        tovi::test::takeSnapshot (impulse, "Impulse " + VantLib::ConvolutionIRDiagram::getKindName (kind));
    }
}

TEST (ImpulseView, anEditorOpenedBeforeTheHostPreparesShowsTheImpulseOnceItDoesAndTellsAVst2HostSo)
{
    // Opened as a host opens it, so that the processor knows it as its active editor.
    EditorHarness harness (false);
    // The wrapper takes ownership of the created editor. A failed cast leaves it null, which the
    // assertion catches.
    harness.wrapper.reset (
        dynamic_cast<Tovi3AudioProcessorEditorScaleWrapper*> (harness.processor->createEditorIfNeeded()));
    ASSERT_NE (harness.wrapper, nullptr);
    std::optional<DesktopHost> host;
    host.emplace (*harness.wrapper);
    auto& editor = harness.editor();
    auto& renderer = editor.getImpulseRenderer();

    // A VST 2 host asks whether the impulse view is ready; any other vendor call gets no answer.
    const auto askReady = [&] (juce::int32 index, juce::pointer_sized_int value)
    { return harness.processor->handleVstManufacturerSpecific (index, value, nullptr, 0.0f); };
    constexpr juce::int32 manufacturer = 0x4b6c766e;                 // "Klvn"
    constexpr juce::pointer_sized_int impulseViewReady = 0x496d7056; // "ImpV"

    // Without the host's rate the first build has nothing to show.
    ASSERT_TRUE (tovi::test::pumpMessagesUntil ([&] { return renderer.getNumPasses() >= 1; }, 60000));
    EXPECT_EQ (renderer.getPublished().numSamples, 0);
    EXPECT_EQ (askReady (manufacturer, impulseViewReady), 0);

    // Sets the rate the processor reports; in JUCE, prepareToPlay does not do that by itself.
    harness.processor->setRateAndBufferSizeDetails (48000.0, 512);
    harness.processor->prepareToPlay (48000.0, 512);

    // Ticks by hand at least once, until the count is a multiple of ten: from 13 it runs on to 20,
    // and from 10 also to 20.
    do
        editor.timerCallback();
    while (editor.getTickCount() % 10 != 0);

    // "Church true stereo": four channels, several seconds long.
    ASSERT_TRUE (
        tovi::test::pumpMessagesUntil ([&] { return renderer.getPublished().numSamples > 0; }, 60000));
    const auto published = renderer.getPublished();
    EXPECT_EQ (published.numChannels, 4);
    EXPECT_GT (published.lengthSeconds, 1.0);
    EXPECT_EQ (askReady (manufacturer, impulseViewReady), 1);
    // Being off by one in either argument gives 0, so both must match.
    EXPECT_EQ (askReady (manufacturer + 1, impulseViewReady), 0);
    EXPECT_EQ (askReady (manufacturer, impulseViewReady + 1), 0);

    // Without an editor there is no view to be ready.
    host.reset();
    harness.wrapper.reset();
    EXPECT_EQ (askReady (manufacturer, impulseViewReady), 0);
    harness.processor->releaseResources();
}
