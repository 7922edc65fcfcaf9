/*
 * Clicks the aux-send button of a framed editor, answers the name box it opens and checks the
 * product's active and inactive send. The first "Done" creates a send whose name is unique among
 * the living instances. Switching off moves that send to the inactive slot, and the next "Done"
 * brings the same object back under the name typed then. How long the fixtures live is therefore
 * part of what is tested. The last test checks the label's area and its pixels.
 */
#include "FrameTestSupport.h"

using namespace tovi::test;
using namespace tovi::test::frame;
using tovi::test::widgets::DesktopHost;
using Flags = VantLib::StandardTopComponent::ElementFlags;

namespace
{
/** An editor with the aux-send button on a product of its own. */
struct AuxEditor
{
    explicit AuxEditor (int width = 1020)
        : editor (product, {Flags::auxSendElement, true}, width)
    {
    }

    VantLib::StandardTopComponent& bar() { return editor.topBar(); }

    /** A click on the aux-send button, as the user makes it. */
    void clickAuxButton()
    {
        // The window lives for the click alone. Draining the messages afterwards lets the name box
        // open before the caller looks for it.
        DesktopHost host (editor);
        host.click (editor.centreOf (bar().auxSendButton));
        ASSERT_TRUE (drainPendingMessages());
    }

    /** The name box's proposal after a click, answered with the typed name and "Done" (or
        "Cancel"). */
    juce::String answer (const juce::String& typed, bool done = true)
    {
        // The proposal is read before setText replaces it. Messages are drained after the button,
        // so the answer has been applied when this returns and callers can look at the send at
        // once. Without a dialog the test is marked failed and an empty string comes back.
        clickAuxButton();
        auto& box = bar().getAuxNameInputBox();
        auto* dialog = box.getDialogContainer().getDialog();

        if (dialog == nullptr)
        {
            ADD_FAILURE() << "no name box";
            return {};
        }

        const auto proposal = box.getEditor().getText();
        box.getEditor().setText (typed);
        dialog->buttonClicked (done ? &dialog->getSecondButton() : &dialog->getFirstButton());
        EXPECT_TRUE (drainPendingMessages());
        return proposal;
    }

    // "(none)" sets a missing send apart from one with an empty name, which a kept send can have.
    juce::String activeName()
    {
        const auto send = product.getActiveAuxSend();
        return send != nullptr ? send->getDisplayName() : "(none)";
    }

    PresetProduct product;
    FramedEditor editor;
};
} // namespace

TEST (AuxSendNaming, aNameInUseAnywhereInTheProcessGetsTheNextNumberInAnyCase)
{
    struct Case
    {
        const char* typed;
        const char* named;
    };

    const Case cases[] = {
        {"Aux Send", "Aux Send"}, {"aux send", "aux send (1)"}, {"AUX SEND", "AUX SEND (2)"},
        {"", "no name"},          {"", "no name (1)"},          {"Vocals", "Vocals"},
    };

    // The instances stay alive together, since a name is free again once its instance is gone. The
    // order of the cases matters: "AUX SEND" gets (2) because "aux send (1)" is already held. The
    // letters keep the case in which they were typed.
    std::vector<std::unique_ptr<AuxEditor>> instances;

    for (const auto& c : cases)
    {
        instances.push_back (std::make_unique<AuxEditor>());
        auto& instance = *instances.back();

        EXPECT_EQ (instance.answer (c.typed), "Aux Send") << "the proposal without a name or track";
        EXPECT_EQ (instance.activeName(), c.named);
        EXPECT_TRUE (instance.bar().auxSendButton.getToggleState()) << c.named;
    }

    instances.front().reset();
    AuxEditor after;
    after.answer ("Aux Send");
    EXPECT_EQ (after.activeName(), "Aux Send") << "the name of a gone instance is free again";
}

TEST (AuxSendNaming, aNewSendTakesTheInputChannelsAndThreeBlocksOfAtLeast512Samples)
{
    struct Case
    {
        int blockSize;
        int channels, capacity;
    };

    // Three blocks of 100 are 300 samples, raised to 512; 171 is the smallest block whose triple,
    // 513, exceeds that minimum.
    const Case cases[] = {{100, 2, 512}, {1024, 2, 3072}, {171, 2, 513}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.blockSize);
        AuxEditor instance;
        instance.product.prepareLikeHost (48000.0, c.blockSize);
        instance.answer ("Send");
        const auto send = instance.product.getActiveAuxSend();
        ASSERT_NE (send, nullptr);
        EXPECT_EQ (send->getNumChannels(), c.channels);
        EXPECT_EQ (send->getCapacity(), c.capacity);
    }
}

TEST (AuxSendNaming, offAndOnKeepsTheSendsIdentifierAndRenamesItForItsReceivers)
{
    AuxEditor instance;
    instance.answer ("First");
    const auto send = instance.product.getActiveAuxSend();
    ASSERT_NE (send, nullptr);
    const auto id = send->getId();

    auto& registry = instance.bar().getAuxManager().get();
    VantLib::AuxEndpoint::Ptr receiver = new VantLib::AuxEndpoint (id);

    {
        // The receiver carries the send's identifier, and rebuilding the connections pairs the two
        // by it; that is how the receiver comes to show "First".
        const juce::ScopedLock sl (registry.lock);
        registry.endpoints.add (receiver);
        registry.rebuildConnections();
    }

    EXPECT_EQ (receiver->getDisplayName(), "First");

    // With a send active, a click needs no answer: it moves the send to the inactive slot, and the
    // bar still knows its name.
    instance.clickAuxButton();
    EXPECT_EQ (instance.product.getActiveAuxSend(), nullptr);
    EXPECT_EQ (instance.product.getInactiveAuxSend(), send);
    EXPECT_FALSE (instance.bar().auxSendButton.getToggleState());
    EXPECT_EQ (instance.bar().getAuxSendName(), "First");

    EXPECT_EQ (instance.answer ("Second"), "First") << "the kept send's name is proposed";
    EXPECT_EQ (instance.product.getActiveAuxSend(), send);
    EXPECT_EQ (instance.product.getInactiveAuxSend(), nullptr);
    EXPECT_EQ (send->getId(), id);
    EXPECT_EQ (send->getDisplayName(), "Second");
    EXPECT_EQ (receiver->getDisplayName(), "Second");
    EXPECT_TRUE (instance.bar().auxSendButton.getToggleState());

    // A new send would turn the empty name into "no name"; this one is switched off and on again,
    // so the default does not apply.
    instance.clickAuxButton();
    instance.answer ("");
    EXPECT_EQ (send->getDisplayName(), "") << "a kept send takes the name as typed";
    EXPECT_EQ (instance.bar().getAuxSendName(), "");
}

TEST (AuxSendNaming, theProposalIsTheTrackNameAndCancelChangesNothing)
{
    AuxEditor instance;
    juce::AudioProcessor::TrackProperties track;
    track.name = "Lead Vocal";
    instance.product.updateTrackProperties (track);

    EXPECT_EQ (instance.answer ("Ignored", false), "Lead Vocal");
    EXPECT_EQ (instance.product.getActiveAuxSend(), nullptr);
    EXPECT_EQ (instance.product.getInactiveAuxSend(), nullptr);

    instance.bar().handleCommandMessage (7);
    EXPECT_EQ (instance.product.getActiveAuxSend(), nullptr) << "only the box's Done counts";
}

TEST (AuxSendNaming, anIdentifierTakenMeanwhileLeavesTheInstanceAsItWas)
{
    AuxEditor first, second;
    first.answer ("Taken");
    const auto takenId = first.product.getActiveAuxSend()->getId();

    // Reuses the identifier that the first instance holds. The call returns false and leaves both
    // slots of the second empty, so no half-made send remains, and the first keeps its name.
    EXPECT_FALSE (second.bar().activateNewAuxSend ("Other", takenId));
    EXPECT_EQ (second.product.getActiveAuxSend(), nullptr);
    EXPECT_EQ (second.product.getInactiveAuxSend(), nullptr);
    EXPECT_EQ (first.product.getActiveAuxSend()->getDisplayName(), "Taken");
}

TEST (AuxSendNaming, theLabelShowsOnlyWhereTheRightHandButtonsLeaveRoom)
{
    struct Case
    {
        int width;
        juce::Rectangle<int> area;
    };

    // The editor's settings and the aux-send button: the right-hand group starts at W - 353; the
    // label ends 8 pixels before it and begins at 260 at most.
    const Case cases[] = {{1020, {260, 6, 399, 34}}, {622, {260, 6, 1, 34}}, {621, {}}, {500, {}}};

    // For a width of 1020 the label ends at 1020 - 353 - 8 = 659, which leaves 659 - 260 = 399
    // pixels. At 622 one pixel is left, at 621 none, and at 500 the end would lie before the
    // start.
    for (const auto& c : cases)
    {
        AuxEditor instance (c.width);
        instance.answer ("Drums");
        auto& bar = instance.bar();
        EXPECT_EQ (bar.getAuxSendLabelArea().isEmpty(), c.area.isEmpty()) << c.width;

        if (! c.area.isEmpty())
        {
            EXPECT_EQ (bar.getAuxSendLabelArea(), c.area) << c.width;
        }
    }

    // Both gradient colours are set to the same black before the editor is made, so the bar is
    // flat there and a pixel that differs by more than the tolerance of 8 counts as text.
    const juce::Colour background (0xff000000);
    SkinStore store;
    widgets::setSkinColour (store, "FlatDesign__Top_Gradient_1", background);
    widgets::setSkinColour (store, "FlatDesign__Top_Gradient_2", background);

    AuxEditor instance;
    // Above the status line, which starts 13 pixels above the bar's bottom.
    const auto area = juce::Rectangle<int> (260, 6, 399, 21);
    const auto isText = [background] (juce::Colour p) { return ! isNear (p, background, 8); };
    EXPECT_EQ (countPixels (takeSnapshot (instance.bar(), "no send"), area, isText), 0);

    instance.answer ("Drums");
    const auto picture = takeSnapshot (instance.bar(), "Drums");
    const auto text = findPixels (picture, area, isText);
    EXPECT_FALSE (text.isEmpty());
    EXPECT_GE (text.getRight(), 655) << "justified right";
    EXPECT_LE (text.getRight(), 659);

    // The bar still holds the name after switching off, so this checks that the drawn label
    // depends on an active send.
    instance.clickAuxButton();
    EXPECT_EQ (countPixels (takeSnapshot (instance.bar(), "switched off"), area, isText), 0);
}
