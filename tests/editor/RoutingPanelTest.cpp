// The "Routing" frame's panel inside the reverb editor: the patch bay over the 30-pixel box of
// the seven standard routings, which follows the stored routing and applies the user's choice.

#include "editor/ReverbEditorTestSupport.h"
#include "editor/Tovi3AudioProcessorEditorRoutingPanel.h"

#include "kernel/ChannelMixLayout.h"
#include "skins/SkinTestSupport.h"
#include "support/ComponentSnapshot.h"
#include "support/WaveFileWriter.h"

using namespace tovi::test;
using namespace tovi::test::reverbeditor;
using RoutingPanel = Tovi3AudioProcessorEditor::RoutingPanel;

namespace
{
// An open editor with its routing frame switched on. The key is set in the constructor's body,
// when the harness already exists, and setKey drains the messages through which the frames follow.
struct RoutingFixture
{
    RoutingFixture() { harness.setKey ("ShowRoutingPanel", true); }

    // Looks the panel up at every call instead of keeping a pointer, so a test gets whatever
    // content the frame holds at that moment.
    RoutingPanel& panel()
    {
        auto* content = dynamic_cast<RoutingPanel*> (harness.editor().getRoutingFrame().getContent());
        EXPECT_NE (content, nullptr);
        return *content;
    }

    juce::ComboBox& box() { return panel().getSetupPanel().getLayoutBox(); }
    VantLib::ConvolutionParameters& parameters() { return harness.processor->getMainData().getParameters(); }

    // Changes the model directly, bypassing the box, by handing over the routing in its written
    // layout form. The drain lets the box follow before the test reads it.
    void storeRouting (const VantLib::ConvolutionRouting& routing)
    {
        parameters().setInterconnectionLayout (VantLib::writeChannelMixLayout (routing));
        drainPendingMessages();
    }

    /** The user's choice of an item, as the box's popup reports it. */
    void choose (int code)
    {
        // The synchronous notification runs the box's listeners inside this call; the drain then
        // delivers whatever they posted.
        box().setSelectedId (code, juce::sendNotificationSync);
        drainPendingMessages();
    }

    EditorHarness harness;
};

/** Counts the stored routing's change messages. */
struct RoutingChanges : private juce::ChangeListener
{
    // Registers for the lifetime of this object, so the broadcaster must outlive it. The tests
    // declare it after the fixture, and it is therefore destroyed first.
    explicit RoutingChanges (juce::ChangeBroadcaster& toWatch)
        : broadcaster (toWatch)
    {
        broadcaster.addChangeListener (this);
    }

    ~RoutingChanges() override { broadcaster.removeChangeListener (this); }

    // Counts callbacks, not changes: a JUCE broadcaster merges asynchronous messages sent before
    // delivery into one, so a test has to drain after each change it wants counted.
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }

    juce::ChangeBroadcaster& broadcaster;
    int count = 0;
};

// One entry of the box; the code serves both as the item's ID and as the layout code the
// parameters report.
struct LayoutRow
{
    int code;
    const char* text;
    VantLib::ConvolutionRouting routing;
};

// Kept in the order of the box's items, and tests also pick rows by index (2 and 6), so a
// reordering affects both. Read with the names, a triple is input, impulse channel, output: {1, 0,
// 1} in the mono impulse row sends input 1 through impulse channel 0 to output 1.
const LayoutRow layoutRows[] = {
    {1000, "Mono to Mono", {{0, 0, 0}}},
    {2000, "Mono to Stereo", {{0, 0, 0}, {0, 1, 1}}},
    {2001, "Mono to Stereo (LL/RR)", {{0, 0, 0}, {0, 3, 1}}},
    {2500, "Stereo In (Mono Impulse) to Stereo", {{0, 0, 0}, {1, 0, 1}}},
    {3000, "Stereo to Stereo", {{0, 0, 0}, {1, 1, 1}}},
    {3001, "Stereo to Stereo (LL/RR)", {{0, 0, 0}, {1, 3, 1}}},
    {4000, "True Stereo", {{0, 0, 0}, {0, 1, 1}, {1, 2, 0}, {1, 3, 1}}},
};
} // namespace

TEST (RoutingPanel, thePatchBayTakesTheFrameAboveAThirtyPixelLayoutBox)
{
    RoutingFixture fixture;
    auto& panel = fixture.panel();
    auto& setup = panel.getSetupPanel();
    // The box takes 30 pixels, so a height above 60 leaves the patch bay more than 30 and the
    // bounds below are not degenerate.
    ASSERT_GT (panel.getHeight(), 60);

    EXPECT_EQ (setup.getBounds(), panel.getLocalBounds());
    EXPECT_EQ (fixture.box().getBounds(),
               juce::Rectangle<int> (0, setup.getHeight() - 30, setup.getWidth(), 30));
    EXPECT_EQ (setup.getPatchBay().getBounds(),
               juce::Rectangle<int> (0, 0, setup.getWidth(), setup.getHeight() - 30));

    ASSERT_EQ (fixture.box().getNumItems(), 7);

    for (int i = 0; i < 7; ++i)
    {
        EXPECT_EQ (fixture.box().getItemId (i), layoutRows[i].code);
        EXPECT_EQ (fixture.box().getItemText (i), layoutRows[i].text);
    }

    takeSnapshot (fixture.harness.editor().getRoutingFrame(), "routing");
}

TEST (RoutingPanel, theBoxShowsTheLayoutTheStoredRoutingEqualsOrNone)
{
    RoutingFixture fixture;
    RoutingChanges changes (fixture.parameters().routingBroadcaster);

    for (const auto& row : layoutRows)
    {
        SCOPED_TRACE (row.text);
        // All rows go through one fixture, so the selection has to move from layout to layout and
        // not merely be right once.
        fixture.storeRouting (row.routing);
        EXPECT_EQ (fixture.box().getSelectedId(), row.code);
        EXPECT_EQ (fixture.box().getText(), row.text);
    }

    // Taken after the loop, so exactly one more message may come from the next store; a write back
    // from the box would add another.
    const auto storedBefore = changes.count;
    // Crosses the impulse channels of plain stereo, which equals none of the seven rows. The box
    // then reports ID 0, JUCE's value for no selection, and an empty text.
    fixture.storeRouting ({{0, 1, 0}, {1, 0, 1}});
    EXPECT_EQ (fixture.box().getSelectedId(), 0);
    EXPECT_EQ (fixture.box().getText(), "");
    // Following the model never writes it back.
    EXPECT_EQ (changes.count, storedBefore + 1);
    EXPECT_EQ (fixture.parameters().getRouting(), (VantLib::ConvolutionRouting{{0, 1, 0}, {1, 0, 1}}));

    // Choosing from the empty selection must still reach the model: 2001 is the row at index 2.
    fixture.choose (2001);
    EXPECT_EQ (fixture.parameters().getRouting(), layoutRows[2].routing);
}

TEST (RoutingPanel, choosingTheSelectedItemAgainChangesNothing)
{
    RoutingFixture fixture;
    fixture.choose (3000);
    // Makes sure the first choice took effect; otherwise the second would not be a repeat.
    ASSERT_EQ (fixture.parameters().getChannelLayoutCode(), 3000);

    // The watcher and the count both start after the first choice, so they see the repeated one
    // alone.
    RoutingChanges changes (fixture.parameters().routingBroadcaster);
    const auto count = fixture.parameters().changeCount.load();
    fixture.choose (3000);
    EXPECT_EQ (changes.count, 0);
    EXPECT_EQ (fixture.parameters().changeCount.load(), count);
}

TEST (RoutingPanel, aChoiceKeepsTheImpulseFamilyAndReportsTheSwitch)
{
    RoutingFixture fixture;
    const auto folder = makeTemporaryFolder ("routing");
    // The two names differ only in the word for the channels, and the files hold 2 and 1 channels
    // to match, which lets the mono layout find its counterpart in the same folder.
    const auto stereo = folder.getChildFile ("Hall stereo.wav");
    const auto mono = folder.getChildFile ("Hall mono.wav");
    const auto sample = [] (int, int i) { return (float) i / 64.0f; };
    ASSERT_TRUE (writeFloatWave (stereo, 2, 64, 48000.0, sample));
    ASSERT_TRUE (writeFloatWave (mono, 1, 64, 48000.0, sample));

    auto& mainData = fixture.harness.processor->getMainData();
    mainData.loadImpulseFiles ({stereo.getFullPathName()});
    fixture.choose (3000);
    // Drops the lines from loading and from the stereo choice, so the list compared below holds
    // only what the switch to mono reports.
    fixture.harness.processor->getMessages().clear();

    fixture.choose (1000);

    EXPECT_EQ (mainData.getArrangement().getDistinctFilePaths(), juce::StringArray (mono.getFullPathName()));
    EXPECT_EQ (fixture.parameters().getChannelLayoutCode(), 1000);
    EXPECT_EQ (fixture.harness.processor->getMessages().getLines(),
               juce::StringArray ("Replaced Hall stereo.wav with Hall mono.wav "));
    EXPECT_EQ (fixture.box().getSelectedId(), 1000);
    folder.deleteRecursively();
}

TEST (RoutingPanel, restoringATrueStereoStateSelectsItWithoutApplyingALayout)
{
    RoutingFixture fixture;
    fixture.choose (1000);

    juce::MemoryBlock saved;
    {
        // A second instance without an editor serves only to produce the chunk and is gone before
        // the restore, so nothing but the saved bytes links the two.
        EditorHarness other (false);
        auto& parameters = other.processor->getMainData().getParameters();
        parameters.setInterconnectionLayout (VantLib::writeChannelMixLayout (layoutRows[6].routing));
        other.processor->getStateInformation (saved);
    }

    // Noted before the restore because choosing a layout can swap impulse files, as the test above
    // shows; equal paths afterwards mean no such swap happened.
    const auto paths = fixture.harness.processor->getMainData().getArrangement().getDistinctFilePaths();
    fixture.harness.processor->getMessages().clear();
    fixture.harness.processor->setStateInformation (saved.getData(), (int) saved.getSize());
    drainPendingMessages();

    EXPECT_EQ (fixture.box().getSelectedId(), 4000);
    EXPECT_EQ (fixture.box().getText(), "True Stereo");
    EXPECT_EQ (fixture.parameters().getRouting(), layoutRows[6].routing);
    EXPECT_EQ (fixture.harness.processor->getMainData().getArrangement().getDistinctFilePaths(), paths);
}

TEST (RoutingPanel, aSkinChangeRecoloursTheBox)
{
    RoutingFixture fixture;
    juce::SharedResourcePointer<VantLib::SkinDb::SkinStoreInternal> store;
    const auto id = VantLib::SkinColourIds::FlatDesign_Combo_Box_Background;

    EXPECT_EQ (fixture.box().findColour (juce::ComboBox::backgroundColourId).getARGB(),
               shownColour (*store, id));

    // The text is hexadecimal in alpha, red, green, blue order, so "ff123456" must come out as the
    // opaque colour 0xff123456.
    store->readColours (makeSkinDocument ({{id.toString(), "ff123456", "1", {}}}), false);
    // Listeners run within this call; the drain after it handles anything they post before the
    // colour is read.
    store->getChangeBroadcaster().sendSynchronousChangeMessage();
    drainPendingMessages();
    EXPECT_EQ (fixture.box().findColour (juce::ComboBox::backgroundColourId), juce::Colour (0xff123456));
}

TEST (RoutingPanel, showReferencedFilesBringsTheViewUnlessItIsShown)
{
    RoutingFixture fixture;
    auto& editor = fixture.harness.editor();
    auto& switcher = editor.getFrame().switcher;
    auto& setup = fixture.panel().getSetupPanel();
    // Asserted before the call because an empty callback cannot be invoked.
    ASSERT_TRUE (setup.getPatchBay().showReferencedFiles != nullptr);

    setup.getPatchBay().showReferencedFiles();
    EXPECT_EQ (switcher.getCurrentComponent(), &editor.getReferencedFilesView());

    // A second request leaves it shown rather than switching it off.
    setup.getPatchBay().showReferencedFiles();
    EXPECT_EQ (switcher.getCurrentComponent(), &editor.getReferencedFilesView());
}
