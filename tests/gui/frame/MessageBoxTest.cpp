/*
 * Exercises the message box that shows queued messages one at a time: where it sits, how it is
 * painted, and how clicks move it through its queue. BoxOnScreen hosts the overlays in a desktop
 * window, posts messages whose buttons write to a log, and clicks the real buttons. A click
 * answers the shown message and hides the box; if more messages wait, the box pauses until
 * delayEnded. The tests call delayEnded themselves instead of waiting, so each step between two
 * messages can be checked.
 */
#include "OverlayTestSupport.h"

#include "gui/WidgetTestSupport.h"

using namespace tovi::test;
using namespace tovi::test::frame;
using tovi::test::widgets::DesktopHost;
using VantLib::MessageBox;

namespace
{
// Leaves callbacks and button texts at their defaults, so a test sets just what it is about.
MessageBox::Message plainMessage (const juce::String& text)
{
    MessageBox::Message message;
    message.text = text;
    return message;
}

/** The overlays in a window of their own, and a log of the buttons' callbacks. */
struct BoxOnScreen
{
    /** Queues a message whose buttons log "<text> 1" and "<text> 2". */
    void post (const juce::String& text, const juce::String& secondButton = {})
    {
        auto message = plainMessage (text);
        // The text is captured by value, as the callback runs long after post has returned.
        message.onButton1 = [this, text] { log.add (text + " 1"); };
        message.buttonText2 = secondButton;
        message.onButton2 = [this, text] { log.add (text + " 2"); };
        box.showMessage (message);
    }

    // Clicks through the window at the button's centre, so a button that is covered or misplaced
    // fails the test too.
    void click (juce::Button& button) { host.click (overlays.centreOf (button)); }
    void clickFirst() { click (box.getButton1()); }

    // Being the switcher's current component is not the same as being visible: after a click the
    // first ends at once, the second when the switcher has settled.
    bool isShown() { return overlays.switcher.getCurrentComponent() == &box; }

    /** The box shows the text, settled where the frame puts it. */
    void expectShowing (const juce::String& text)
    {
        settle (overlays.switcher);
        EXPECT_TRUE (isShown());
        EXPECT_TRUE (box.isVisible());
        // 1020 x 768 is the size of the owner here, which puts the box at (260, 234) with 500 x
        // 300.
        EXPECT_EQ (box.getBounds(), MessageBox::getAreaWithin (1020, 768));
        EXPECT_EQ (box.getTextView().getText(), text);
    }

    void expectHidden()
    {
        // Checked before settling, so the box has to give up its place during the click itself and
        // not at some later message.
        EXPECT_FALSE (isShown());
        settle (overlays.switcher);
        EXPECT_FALSE (box.isVisible());
    }

    // Has to stay the first member: box refers into it and host is built on it, and being first it
    // is also destroyed last.
    Overlays overlays;
    MessageBox& box = overlays.messageBox;
    DesktopHost host{overlays};
    juce::StringArray log;
};
} // namespace

TEST (MessageBox, takesItsSizeFromTheOwnersWidthAndStaysCentred)
{
    struct Case
    {
        int ownerWidth, ownerHeight;
        juce::Rectangle<int> box, strip;
    };

    // The box is the owner's width less 100, kept within 0 to 500, and as high as it is wide up to
    // 300, then centred. For 360 x 900 that gives 260 x 260 at x = 50, y = (900 - 260) / 2 = 320.
    // The strip shares x and width, is 50 high and starts 100 above the owner's bottom edge, which
    // for a height of 80 is -20.
    const Case cases[] = {
        {300, 500, {50, 150, 200, 200}, {50, 400, 200, 50}},
        {1200, 400, {350, 50, 500, 300}, {350, 300, 500, 50}},
        {1020, 768, {260, 234, 500, 300}, {260, 668, 500, 50}},
        {360, 900, {50, 320, 260, 260}, {50, 800, 260, 50}},
        {60, 80, {30, 40, 0, 0}, {30, -20, 0, 50}},
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (MessageBox::getAreaWithin (c.ownerWidth, c.ownerHeight), c.box) << c.ownerWidth;
        EXPECT_EQ (VantLib::AdHocMessageBox::getAreaWithin (c.ownerWidth, c.ownerHeight), c.strip)
            << c.ownerWidth;
    }
}

TEST (MessageBox, showsOneButtonCentredOrTwoAtATenthAndSixTenthsOnTranslucentWhiteWithABlackFrame)
{
    struct Case
    {
        const char* name;
        const char* secondButton;
        // With a width of 500, a single button takes a third, 166, starting at 166. Two buttons
        // take a quarter each, 125, starting at 500 / 10 = 50 and 6 x 50 = 300. An empty button2
        // means that the second button is hidden.
        juce::Rectangle<int> button1, button2;
    };

    // 500 x 300: r = (300 / 4) x 3 = 225.
    const Case cases[] = {
        {"one button", "", {166, 225, 166, 50}, {}},
        {"two buttons", "Reactivate", {50, 225, 125, 50}, {300, 225, 125, 50}},
    };

    for (const auto& c : cases)
    {
        BoxOnScreen screen;
        auto message =
            plainMessage ("There was a problem with the OpenGL initialization, so OpenGL was disabled.");
        message.buttonText1 = c.secondButton[0] == 0 ? "Continue" : "Continue without";
        message.buttonText2 = c.secondButton;

        screen.box.showMessage (message);
        screen.expectShowing (message.text);

        auto& box = screen.box;
        // A margin of 10 all round: 500 - 20 = 480 wide, and 10 + 205 = 215 ends 10 above the
        // buttons at 225.
        EXPECT_EQ (box.getTextView().getBounds(), juce::Rectangle<int> (10, 10, 480, 205)) << c.name;
        EXPECT_TRUE (box.getTextView().isReadOnly());
        EXPECT_TRUE (box.getTextView().isMultiLine());
        EXPECT_EQ (box.getButton1().getButtonText(), message.buttonText1);
        EXPECT_EQ (box.getButton1().getBounds(), c.button1) << c.name;
        EXPECT_EQ (box.getButton2().isVisible(), ! c.button2.isEmpty()) << c.name;

        if (box.getButton2().isVisible())
        {
            EXPECT_EQ (box.getButton2().getButtonText(), "Reactivate");
            EXPECT_EQ (box.getButton2().getBounds(), c.button2);
        }

        const auto picture = takeSnapshot (box, c.name);
        // Both points show bare background: x = 4 lies left of the text, which starts at 10, and y
        // = 290 lies below the buttons, which end at 275. Alpha 0xe6 is 230 of 255, about 90
        // percent white.
        EXPECT_TRUE (coloursNear (picture.getPixelAt (4, 150), juce::Colour (0xe6ffffff), 2)) << c.name;
        EXPECT_TRUE (coloursNear (picture.getPixelAt (250, 290), juce::Colour (0xe6ffffff), 2)) << c.name;

        // One pixel in the middle of each side; 499 and 299 are the last column and row of 500 x
        // 300.
        for (const auto& edge : {juce::Point<int> (0, 150), juce::Point<int> (499, 150),
                                 juce::Point<int> (250, 0), juce::Point<int> (250, 299)})
            EXPECT_EQ (picture.getPixelAt (edge.x, edge.y), juce::Colours::black)
                << c.name << " " << edge.toString();
    }
}

TEST (MessageBox, threeQueuedMessagesComeOneAfterTheOtherWithAPauseAfterEachClick)
{
    BoxOnScreen screen;
    const juce::StringArray texts ("first", "second", "third");
    juce::StringArray answered;

    // All three are queued before the first is looked at, so the later ones must not replace it.
    for (const auto& text : texts)
        screen.post (text);

    for (int i = 0; i < texts.size(); ++i)
    {
        screen.expectShowing (texts[i]);
        EXPECT_EQ (screen.box.getButton1().getButtonText(), "Continue");
        EXPECT_FALSE (screen.box.getButton2().isVisible());

        screen.clickFirst();
        answered.add (texts[i] + " 1");
        // The whole log is compared, so a callback that runs twice or belongs to another message
        // fails here.
        EXPECT_EQ (screen.log, answered) << "its own callback, once";

        screen.expectHidden();
        const bool isLast = i == texts.size() - 1;
        // A pause follows only while messages remain; after the last click the box goes straight
        // to idle.
        EXPECT_EQ (screen.box.isPausing(), ! isLast);
        EXPECT_EQ (screen.box.isIdle(), isLast);

        if (! isLast)
            screen.box.delayEnded();
    }

    // Once the queue is empty the box has dropped the last text and is back at its default button.
    EXPECT_EQ (screen.box.getTextView().getText(), "");
    EXPECT_EQ (screen.box.getButton1().getButtonText(), "Continue");
}

TEST (MessageBox, theSecondButtonRunsOnlyItsOwnCallback)
{
    BoxOnScreen screen;
    screen.post ("choose", "Reactivate");
    screen.expectShowing ("choose");
    screen.click (screen.box.getButton2());

    EXPECT_EQ (screen.log, juce::StringArray ("choose 2"));
    screen.expectHidden();
    // The second button advances the queue just as the first does, and is hidden again afterwards.
    EXPECT_TRUE (screen.box.isIdle());
    EXPECT_FALSE (screen.box.getButton2().isVisible());
}

TEST (MessageBox, aDoubleClickAnswersOnce)
{
    BoxOnScreen screen;
    screen.post ("once");
    screen.post ("next");
    screen.expectShowing ("once");
    // The second press comes when "once" is already answered. It must neither log "once 1" again
    // nor answer "next", which is still waiting for the pause to end.
    screen.host.doubleClick (screen.overlays.centreOf (screen.box.getButton1()));

    EXPECT_EQ (screen.log, juce::StringArray ("once 1"));
    EXPECT_TRUE (screen.box.isPausing());
    screen.expectHidden();
}

// Calling an empty std::function throws, so the box has to get past a click without a callback and
// still move on.
TEST (MessageBox, messagesWithoutCallbacksOnlyAdvanceTheQueue)
{
    BoxOnScreen screen;
    screen.box.showMessage (plainMessage ("plain"));
    screen.box.showMessage (plainMessage ("after"));
    screen.expectShowing ("plain");
    screen.clickFirst();
    screen.expectHidden();

    screen.box.delayEnded();
    screen.expectShowing ("after");
}

TEST (MessageBox, aMessagePostedDuringThePauseWaitsItsTurn)
{
    BoxOnScreen screen;
    screen.post ("A");
    screen.post ("B");
    screen.expectShowing ("A");
    screen.clickFirst();

    // Posted while nothing is shown, yet it must not cut the pause short or overtake B.
    screen.post ("C");
    screen.expectHidden();
    // B and C: the answered A has already left the queue.
    EXPECT_EQ (screen.box.getNumQueuedMessages(), 2);

    screen.box.delayEnded();
    screen.expectShowing ("B");
    screen.clickFirst();
    screen.box.delayEnded();
    screen.expectShowing ("C");

    EXPECT_EQ (screen.log, juce::StringArray ("A 1", "B 1")) << "A is never shown or answered again";
}

// Clears the queue once while a message is on screen and once during the pause after it. Either
// way the shown message gets its answer and the two waiting ones are dropped.
TEST (MessageBox, clearedMessagesNeverRunTheirCallbacks)
{
    for (const bool clearDuringPause : {false, true})
    {
        BoxOnScreen screen;

        for (const auto* text : {"shown", "dropped 1", "dropped 2"})
            screen.post (text);

        screen.expectShowing ("shown");

        // Clearing leaves the message on screen answerable. The click then finds nothing waiting,
        // so no pause begins.
        if (! clearDuringPause)
            screen.box.clearMessages();

        screen.clickFirst();

        if (clearDuringPause)
        {
            screen.box.clearMessages();
            // The pause may still end after the clearing; with nothing queued it must bring no box
            // back.
            screen.box.delayEnded();
        }

        EXPECT_EQ (screen.log, juce::StringArray ("shown 1")) << clearDuringPause;
        EXPECT_TRUE (screen.box.isIdle()) << clearDuringPause;
        EXPECT_FALSE (screen.box.isPausing()) << clearDuringPause;
        screen.expectHidden();
    }
}

TEST (MessageBox, aCallbackThatQueuesAMessageSeesItNext)
{
    BoxOnScreen screen;
    auto message = plainMessage ("Save failed.");
    // Queues from inside the box's own click handling. Capturing screen by reference works because
    // the box, and the message it holds, live inside screen.
    message.onButton1 = [&screen] { screen.box.showMessage (plainMessage ("Try another folder.")); };

    screen.box.showMessage (message);
    screen.expectShowing ("Save failed.");
    screen.clickFirst();

    screen.expectHidden();
    // Pausing rather than idle shows that the new message was already counted when the click
    // decided how to go on.
    EXPECT_TRUE (screen.box.isPausing());
    screen.box.delayEnded();
    screen.expectShowing ("Try another folder.");
}
