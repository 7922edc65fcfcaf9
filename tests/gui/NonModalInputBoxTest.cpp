/*
 * Opens input boxes and dialogs, answers them with keys and clicks, and compares their layout,
 * pixels and posted values with fixed numbers. Answers travel through JUCE's message queue, so a
 * test shows a dialog, acts on it and runs the queue before it reads what the target recorded. The
 * record is a vector owned by the test, which can still be read once the target is gone. Tests
 * that open a desktop window call allowDesktopWindows() first.
 */
#include "gui/widgets/NonModalInputBox.h"

#include "WidgetTestSupport.h"

#include <vector>

using namespace tovi::test;
using namespace tovi::test::widgets;
using namespace VantLib;

namespace
{
/** A command target that records what it is told. */
struct Target : public juce::Component
{
    explicit Target (std::vector<int>& receivedCommands)
        : received (receivedCommands)
    {
    }

    // JUCE calls this from the message loop for a value sent with postCommandMessage, so nothing
    // is recorded until the queue runs.
    void handleCommandMessage (int commandId) override { received.push_back (commandId); }

    // A reference, because one test deletes the target and then checks that nothing arrived.
    std::vector<int>& received;
};

/** A parent in the middle of the screen. */
struct Parent : public juce::Component
{
    // Without a parent component or a window of its own, these bounds count as screen position, so
    // the centre is (600, 450).
    Parent() { setBounds (400, 300, 400, 300); }
};

bool press (juce::TextEditor& editor, int keyCode)
{
    // Calling the editor directly needs no keyboard focus. The result tells whether the editor
    // consumed the key.
    return editor.keyPressed (juce::KeyPress (keyCode));
}

bool isAllSelected (juce::TextEditor& editor)
{
    // An empty text with an empty selection at 0 also counts as all selected, so callers that wait
    // on this need some text in the editor.
    return editor.getHighlightedRegion() == juce::Range<int> (0, editor.getTotalNumChars());
}
} // namespace

TEST (NonModalInputBox, showsAFramedEditorWithCancelAndDoneInADesktopWindow)
{
    allowDesktopWindows();
    std::vector<int> received;
    Target target (received);
    Parent parent;
    NonModalInputBox box;

    // The last two arguments are the values posted for Done and for Cancel.
    box.show ("Enter Filename:", "impulse", &parent, &target, 1, -1);

    auto* dialog = box.getDialogContainer().getDialog();
    ASSERT_NE (dialog, nullptr);
    EXPECT_TRUE (dialog->isOnDesktop());
    EXPECT_TRUE (dialog->isVisible());
    EXPECT_TRUE (dialog->isAlwaysOnTop());
    EXPECT_EQ (dialog->getWidth(), 300);
    // 20 for the title bar, 105 for the input area and 50 for the button strip, in which the 30
    // high buttons have 10 above and below.
    EXPECT_EQ (dialog->getHeight(), 175);
    EXPECT_EQ (dialog->getFirstButton().getButtonText(), "Cancel");
    EXPECT_EQ (dialog->getSecondButton().getButtonText(), "Done");
    // The two buttons mirror each other: 20 free at the left, and 300 - 200 - 80 = 20 at the
    // right.
    EXPECT_EQ (dialog->getFirstButton().getBounds(), juce::Rectangle<int> (20, 135, 80, 30));
    EXPECT_EQ (dialog->getSecondButton().getBounds(), juce::Rectangle<int> (200, 135, 80, 30));
    EXPECT_EQ (box.getInputContainer().getBounds(), juce::Rectangle<int> (0, 20, 300, 105));
    EXPECT_EQ (box.getEditor().getBounds(), juce::Rectangle<int> (30, 50, 240, 25));
    EXPECT_EQ (box.getEditor().getText(), "impulse");

    // Centred on the parent.
    EXPECT_EQ (dialog->getScreenBounds().getCentre(), parent.getScreenBounds().getCentre());

    const auto picture = takeSnapshot (*dialog, "input box");
    EXPECT_EQ (picture.getPixelAt (5, 10), juce::Colour (0xff000000)) << "a black title bar on light grey";
    EXPECT_GT (pixelsOf (picture, juce::Colours::white, {0, 0, 300, 20}), 20) << "its text in white";
    EXPECT_EQ (picture.getPixelAt (0, 100), juce::Colour (0xff000000)) << "a frame";
    // This point lies between the buttons (x from 100 to 200) and below the input area, which ends
    // at y = 125, so only the background shows there.
    EXPECT_EQ (picture.getPixelAt (150, 160), juce::Colour (0xffd3d3d3));
}

TEST (NonModalInputBox, theInitialTextIsSelectedAndSelectedAgainAfterAHundredMilliseconds)
{
    allowDesktopWindows();
    std::vector<int> received;
    Target target (received);
    Parent parent;
    NonModalInputBox box;
    auto& editor = box.getEditor();

    box.show ("Name", "Hall", &parent, &target, 1, -1);
    EXPECT_TRUE (isAllSelected (editor));

    // Typing replaces the selection.
    editor.insertTextAtCaret ("Room");
    EXPECT_EQ (editor.getText(), "Room");
    EXPECT_FALSE (isAllSelected (editor));

    // The typed text left nothing selected, so only the delayed selection can end this wait. The
    // limit is generous for slow machines; the wait stops as soon as the condition holds.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return isAllSelected (editor); }, 20000));

    // The first dialog is still open here, so this also covers reusing the editor without an
    // answer in between.
    box.show ("Name", "", &parent, &target, 1, -1);
    EXPECT_EQ (editor.getText(), "") << "cleared for the next question";
}

TEST (NonModalInputBox, returnAndEscapePostTheirValuesToTheTargetAndHideTheDialog)
{
    allowDesktopWindows();

    struct Case
    {
        int key;
        int doneValue;
        int expected;
    };

    // The Done value varies while the Cancel value stays -1: Return with 1000 must give 1000, and
    // Escape must give -1 in both cases.
    for (const auto& c : std::vector<Case>{{juce::KeyPress::returnKey, 1, 1},
                                           {juce::KeyPress::returnKey, 1000, 1000},
                                           {juce::KeyPress::escapeKey, 1, -1},
                                           {juce::KeyPress::escapeKey, 1000, -1}})
    {
        SCOPED_TRACE (c.key);
        SCOPED_TRACE (c.doneValue);
        std::vector<int> received;
        Target target (received);
        Parent parent;
        NonModalInputBox box;
        box.show ("Enter Gain", "3.0", &parent, &target, c.doneValue, -1);
        // Differs from the initial "3.0", so the later check shows that the edited text survives
        // the answer.
        box.getEditor().setText ("4.5");

        EXPECT_TRUE (press (box.getEditor(), c.key));
        EXPECT_TRUE (received.empty()) << "answers arrive through the message queue";

        ASSERT_TRUE (drainPendingMessages());
        EXPECT_FALSE (box.getDialogContainer().getDialog()->isVisible());
        EXPECT_EQ (received, std::vector<int>{c.expected});
        EXPECT_EQ (box.getEditor().getText(), "4.5") << "the target reads the text";

        // The hidden dialog has answered: another key answers nothing.
        press (box.getEditor(), c.key);
        // Runs the queue again, since a second answer would otherwise still be waiting unseen.
        ASSERT_TRUE (drainPendingMessages());
        EXPECT_EQ (received.size(), 1u);
    }
}

TEST (NonModalInputBox, theButtonsAnswerAsTheKeysDo)
{
    allowDesktopWindows();
    std::vector<int> received;
    Target target (received);
    Parent parent;
    NonModalInputBox box;

    box.show ("Enter Gain", "3.0", &parent, &target, 1000, -1);
    // triggerClick only queues the click, so the message loop has to run before the answer can
    // exist.
    box.getDialogContainer().getDialog()->getSecondButton().triggerClick();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return received.size() == 1; }, 20000));

    // The answer has hidden the dialog, so it must be shown again before the other button can be
    // tried.
    box.show ("Enter Gain", "3.0", &parent, &target, 1000, -1);
    box.getDialogContainer().getDialog()->getFirstButton().triggerClick();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return received.size() == 2; }, 20000));

    EXPECT_EQ (received, (std::vector<int>{1000, -1}));
}

TEST (NonModalInputBox, aTargetDeletedBeforeTheAnswerGetsNothing)
{
    allowDesktopWindows();
    std::vector<int> received;
    Parent parent;
    NonModalInputBox box;

    // Gone before the key is handled.
    {
        // Held by pointer so that the target can be deleted at an exact point between the key and
        // the queue run.
        auto target = std::make_unique<Target> (received);
        box.show ("Name", "x", &parent, target.get(), 1, -1);
        press (box.getEditor(), juce::KeyPress::returnKey);
        target.reset();
        ASSERT_TRUE (drainPendingMessages());
        // The dialog closes even though nobody is left to hear the answer.
        EXPECT_FALSE (box.getDialogContainer().getDialog()->isVisible());
    }

    // Gone after the answer was posted, before it arrives.
    {
        auto target = std::make_unique<Target> (received);
        box.show ("Name", "x", &parent, target.get(), 1, -1);
        auto* dialog = box.getDialogContainer().getDialog();
        // Unlike triggerClick, this handles the click at once, so the answer is already in the
        // queue when the target is deleted.
        dialog->buttonClicked (&dialog->getSecondButton());
        target.reset();
        ASSERT_TRUE (drainPendingMessages());
    }

    EXPECT_TRUE (received.empty());
}

TEST (NonModalInputBox, aSecondShowReplacesTheOpenDialogWithoutAnAnswer)
{
    allowDesktopWindows();
    std::vector<int> received;
    Target target (received);
    Parent parent;
    NonModalInputBox box;

    box.show ("First", "a", &parent, &target, 1, -1);
    // A SafePointer becomes null when its component is deleted, which tells a destroyed dialog
    // from one that is merely hidden.
    juce::Component::SafePointer<juce::Component> first (box.getDialogContainer().getDialog());
    box.show ("Second", "b", &parent, &target, 1, -1);

    EXPECT_EQ (first.getComponent(), nullptr);
    ASSERT_TRUE (drainPendingMessages());
    EXPECT_TRUE (received.empty());
    // The input container has outlived the first dialog and now sits in the second.
    EXPECT_EQ (box.getInputContainer().getParentComponent(), box.getDialogContainer().getDialog());
}

TEST (NonModalInputBox, keysWithoutADialogAreIgnored)
{
    NonModalInputBox box;
    // The returned flags don't matter here; the keys must simply pass without a dialog to answer
    // for.
    press (box.getEditor(), juce::KeyPress::returnKey);
    press (box.getEditor(), juce::KeyPress::escapeKey);
    EXPECT_EQ (box.getDialogContainer().getDialog(), nullptr);
}

// The static call at the end needs no window. With a 500 x 400 dialog in a 300 x 200 area, flush
// right and bottom gives x = 300 - 500 = -200 and y = 200 - 400 = -200.
TEST (NonModalDialogContainer, aDialogNearTheScreenEdgeMovesIntoTheDisplaysUserArea)
{
    allowDesktopWindows();
    const auto userArea = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    std::vector<int> received;
    Target target (received);
    NonModalInputBox box;

    struct Case
    {
        const char* what;
        juce::Rectangle<int> parent;
        juce::Rectangle<int> expected;
    };

    // getRight() and getBottom() are x + width and y + height, so a 300 wide dialog at right - 300
    // ends exactly at the edge.
    const auto right = userArea.getRight();
    const auto bottom = userArea.getBottom();

    // In the first case the parent's centre is (right - 50, 350). Centring would span right - 200
    // to right + 100, so x moves back to right - 300, while y stays at 350 - 87 = 263. In the
    // second the centre is 5 from the corner, so both coordinates would fall outside and are
    // raised to the area's origin.
    for (const auto& c : std::vector<Case>{
             {"right edge", {right - 100, 300, 100, 100}, {right - 300, 263, 300, 175}},
             {"left and top edges",
              {userArea.getX(), userArea.getY(), 10, 10},
              {userArea.getX(), userArea.getY(), 300, 175}},
             {"bottom right corner",
              {right - 50, bottom - 50, 50, 50},
              {right - 300, bottom - 175, 300, 175}},
         })
    {
        SCOPED_TRACE (c.what);
        juce::Component parent;
        parent.setBounds (c.parent);
        box.show ("Name", "x", &parent, &target, 1, -1);

        EXPECT_EQ (box.getDialogContainer().getDialog()->getScreenBounds(), c.expected);
    }

    // Larger than the area: flush with its right and bottom edges.
    EXPECT_EQ (NonModalDialogContainer<juce::Component>::fitIntoUserArea ({0, 0, 10, 10}, {500, 400},
                                                                          {0, 0, 300, 200}),
               juce::Rectangle<int> (-200, -200, 500, 400));
}

TEST (NonModalDialogContainer, anEmptyTitleGivesNoTitleBarAndAnInsideDialogIsCentredInItsParent)
{
    std::vector<int> received;
    Target target (received);
    juce::Component parent;
    parent.setSize (500, 400);
    juce::Component content;
    content.setSize (200, 100);
    NonModalDialogContainer<juce::Component> container;

    // Each braced group gives a button's visibility, caption, answer value and width. The closing
    // false keeps the dialog inside the parent instead of on the desktop.
    container.showDialog (&content, false, &target, {true, "No", 2, 60}, {true, "Yes", 3, 90},
                          juce::Colour (0xff202020), {}, &parent, false);

    auto* dialog = container.getDialog();
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getParentComponent(), &parent);
    EXPECT_FALSE (dialog->isOnDesktop());
    EXPECT_EQ (content.getPosition(), juce::Point<int> (0, 0));
    // The height is 100 for the content plus 50 for the buttons, so the position is (500 - 200) /
    // 2 = 150 and (400 - 150) / 2 = 125.
    EXPECT_EQ (dialog->getBounds(), juce::Rectangle<int> (150, 125, 200, 150));
    // 100 is the middle of the dialog. The first button starts 125 to its left, at x = -25, and
    // the second 50 to its right; both are 10 below the content.
    EXPECT_EQ (dialog->getFirstButton().getBounds(), juce::Rectangle<int> (100 - 125, 110, 60, 30));
    EXPECT_EQ (dialog->getSecondButton().getBounds(), juce::Rectangle<int> (150, 110, 90, 30));

    const auto picture = takeSnapshot (*dialog, "dark, untitled");
    EXPECT_EQ (picture.getPixelAt (100, 0), juce::Colour (0xffffffff)) << "a white frame on a dark dialog";
    // Between the first button, which ends at x = 35, and the second, which starts at 150.
    EXPECT_EQ (picture.getPixelAt (100, 130), juce::Colour (0xff202020));

    // A resized content lays the dialog out again.
    content.setSize (300, 60);
    // Dropping the origin compares the size alone: 60 + 50 = 110 high, with no second showDialog
    // call.
    EXPECT_EQ (dialog->getBounds().withZeroOrigin(), juce::Rectangle<int> (0, 0, 300, 110));

    dialog->getSecondButton().triggerClick();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! received.empty(); }, 20000));
    EXPECT_EQ (received, std::vector<int>{3});
    EXPECT_FALSE (dialog->isVisible());
}

TEST (NonModalDialogContainer, aLoneButtonSitsCentredBelowTheContent)
{
    juce::Component content;
    content.setSize (200, 100);

    for (const auto firstShown : {true, false})
    {
        SCOPED_TRACE (firstShown);
        // Built directly, without a container or a target, because only the layout is checked.
        VantDialogContentComponent<juce::Component> dialog (
            &content, false, nullptr, {firstShown, "OK", 1, 80}, {! firstShown, "OK", 1, 80}, false, true,
            juce::Colours::white, "Note");
        auto& button = firstShown ? dialog.getFirstButton() : dialog.getSecondButton();

        // The title takes 20 here, so the height is 20 + 100 + 50 = 170, and the button sits at y
        // = 20 + 100 + 10 = 130 and x = (200 - 80) / 2 = 60.
        EXPECT_EQ (dialog.getBounds(), juce::Rectangle<int> (0, 0, 200, 170));
        EXPECT_EQ (button.getBounds(), juce::Rectangle<int> (60, 130, 80, 30));
        EXPECT_EQ (button.getParentComponent(), &dialog);
        // The unused button is not a child at all, rather than an invisible one.
        EXPECT_EQ ((firstShown ? dialog.getSecondButton() : dialog.getFirstButton()).getParentComponent(),
                   nullptr);
    }
}
