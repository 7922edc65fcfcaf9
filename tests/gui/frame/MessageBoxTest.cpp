#include "OverlayTestSupport.h"

#include "gui/WidgetTestSupport.h"

using namespace tovi::test;
using namespace tovi::test::frame;
using tovi::test::widgets::DesktopHost;
using VantLib::MessageBox;

namespace
{
/** A message whose buttons log "<text> 1" and "<text> 2". */
MessageBox::Message loggingMessage (const juce::String& text, juce::StringArray& log,
                                    const juce::String& secondButton = {})
{
    MessageBox::Message message;
    message.text = text;
    message.onButton1 = [&log, text] { log.add (text + " 1"); };
    message.buttonText2 = secondButton;
    message.onButton2 = [&log, text] { log.add (text + " 2"); };
    return message;
}

MessageBox::Message plainMessage (const juce::String& text)
{
    MessageBox::Message message;
    message.text = text;
    return message;
}

bool isShown (Overlays& overlays)
{
    return overlays.switcher.getCurrentComponent() == &overlays.messageBox;
}

/** The box shows the text, settled where the frame puts it. */
void expectShowing (Overlays& overlays, const juce::String& text)
{
    settle (overlays.switcher);
    EXPECT_TRUE (isShown (overlays));
    EXPECT_TRUE (overlays.messageBox.isVisible());
    EXPECT_EQ (overlays.messageBox.getBounds(), MessageBox::getAreaWithin (1020, 768));
    EXPECT_EQ (overlays.messageBox.getTextView().getText(), text);
}

void expectHidden (Overlays& overlays)
{
    EXPECT_FALSE (isShown (overlays));
    settle (overlays.switcher);
    EXPECT_FALSE (overlays.messageBox.isVisible());
}
} // namespace

TEST (MessageBox, takesItsSizeFromTheOwnersWidthAndStaysCentred)
{
    struct Case
    {
        int ownerWidth, ownerHeight;
        juce::Rectangle<int> box, strip;
    };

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
        juce::Rectangle<int> button1, button2;
    };

    // 500 x 300: r = (300 / 4) x 3 = 225.
    const Case cases[] = {
        {"one button", "", {166, 225, 166, 50}, {}},
        {"two buttons", "Reactivate", {50, 225, 125, 50}, {300, 225, 125, 50}},
    };

    for (const auto& c : cases)
    {
        Overlays overlays;
        DesktopHost host (overlays);
        auto message =
            plainMessage ("There was a problem with the OpenGL initialization, so OpenGL was disabled.");
        message.buttonText1 = c.secondButton[0] == 0 ? "Continue" : "Continue without";
        message.buttonText2 = c.secondButton;

        overlays.messageBox.showMessage (message);
        expectShowing (overlays, message.text);

        auto& box = overlays.messageBox;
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
        EXPECT_TRUE (coloursNear (picture.getPixelAt (4, 150), juce::Colour (0xe6ffffff), 2)) << c.name;
        EXPECT_TRUE (coloursNear (picture.getPixelAt (250, 290), juce::Colour (0xe6ffffff), 2)) << c.name;

        for (const auto& edge : {juce::Point<int> (0, 150), juce::Point<int> (499, 150),
                                 juce::Point<int> (250, 0), juce::Point<int> (250, 299)})
            EXPECT_EQ (picture.getPixelAt (edge.x, edge.y), juce::Colours::black)
                << c.name << " " << edge.toString();
    }
}

TEST (MessageBox, threeQueuedMessagesComeOneAfterTheOtherWithAPauseAfterEachClick)
{
    Overlays overlays;
    DesktopHost host (overlays);
    juce::StringArray log;
    const juce::StringArray texts ("first", "second", "third");
    juce::StringArray answered;

    for (const auto& text : texts)
        overlays.messageBox.showMessage (loggingMessage (text, log));

    for (int i = 0; i < texts.size(); ++i)
    {
        expectShowing (overlays, texts[i]);
        EXPECT_EQ (overlays.messageBox.getButton1().getButtonText(), "Continue");
        EXPECT_FALSE (overlays.messageBox.getButton2().isVisible());

        host.click (overlays.centreOf (overlays.messageBox.getButton1()));
        answered.add (texts[i] + " 1");
        EXPECT_EQ (log, answered) << "its own callback, once";

        expectHidden (overlays);
        const bool isLast = i == texts.size() - 1;
        EXPECT_EQ (overlays.messageBox.isPausing(), ! isLast);
        EXPECT_EQ (overlays.messageBox.isIdle(), isLast);

        if (! isLast)
            overlays.messageBox.delayEnded();
    }

    EXPECT_EQ (overlays.messageBox.getTextView().getText(), "");
    EXPECT_EQ (overlays.messageBox.getButton1().getButtonText(), "Continue");
}

TEST (MessageBox, theSecondButtonRunsOnlyItsOwnCallback)
{
    Overlays overlays;
    DesktopHost host (overlays);
    juce::StringArray log;

    overlays.messageBox.showMessage (loggingMessage ("choose", log, "Reactivate"));
    expectShowing (overlays, "choose");
    host.click (overlays.centreOf (overlays.messageBox.getButton2()));

    EXPECT_EQ (log, juce::StringArray ("choose 2"));
    expectHidden (overlays);
    EXPECT_TRUE (overlays.messageBox.isIdle());
    EXPECT_FALSE (overlays.messageBox.getButton2().isVisible());
}

TEST (MessageBox, aDoubleClickAnswersOnce)
{
    Overlays overlays;
    DesktopHost host (overlays);
    juce::StringArray log;

    overlays.messageBox.showMessage (loggingMessage ("once", log));
    overlays.messageBox.showMessage (loggingMessage ("next", log));
    expectShowing (overlays, "once");
    host.doubleClick (overlays.centreOf (overlays.messageBox.getButton1()));

    EXPECT_EQ (log, juce::StringArray ("once 1"));
    EXPECT_TRUE (overlays.messageBox.isPausing());
    expectHidden (overlays);
}

TEST (MessageBox, messagesWithoutCallbacksOnlyAdvanceTheQueue)
{
    Overlays overlays;
    DesktopHost host (overlays);

    overlays.messageBox.showMessage (plainMessage ("plain"));
    overlays.messageBox.showMessage (plainMessage ("after"));
    expectShowing (overlays, "plain");
    host.click (overlays.centreOf (overlays.messageBox.getButton1()));
    expectHidden (overlays);

    overlays.messageBox.delayEnded();
    expectShowing (overlays, "after");
}

TEST (MessageBox, aMessagePostedDuringThePauseWaitsItsTurn)
{
    Overlays overlays;
    DesktopHost host (overlays);
    juce::StringArray log;

    overlays.messageBox.showMessage (loggingMessage ("A", log));
    overlays.messageBox.showMessage (loggingMessage ("B", log));
    expectShowing (overlays, "A");
    host.click (overlays.centreOf (overlays.messageBox.getButton1()));

    overlays.messageBox.showMessage (loggingMessage ("C", log));
    expectHidden (overlays);
    EXPECT_EQ (overlays.messageBox.getNumQueuedMessages(), 2);

    overlays.messageBox.delayEnded();
    expectShowing (overlays, "B");
    host.click (overlays.centreOf (overlays.messageBox.getButton1()));
    overlays.messageBox.delayEnded();
    expectShowing (overlays, "C");

    EXPECT_EQ (log, juce::StringArray ("A 1", "B 1")) << "A is never shown or answered again";
}

TEST (MessageBox, clearedMessagesNeverRunTheirCallbacks)
{
    struct Case
    {
        const char* name;
        bool clearDuringPause;
    };

    for (const auto c : {Case{"cleared while showing", false}, Case{"cleared in the pause", true}})
    {
        Overlays overlays;
        DesktopHost host (overlays);
        juce::StringArray log;

        for (const auto* text : {"shown", "dropped 1", "dropped 2"})
            overlays.messageBox.showMessage (loggingMessage (text, log));

        expectShowing (overlays, "shown");

        if (! c.clearDuringPause)
            overlays.messageBox.clearMessages();

        host.click (overlays.centreOf (overlays.messageBox.getButton1()));

        if (c.clearDuringPause)
        {
            overlays.messageBox.clearMessages();
            overlays.messageBox.delayEnded();
        }

        EXPECT_EQ (log, juce::StringArray ("shown 1")) << c.name;
        EXPECT_TRUE (overlays.messageBox.isIdle()) << c.name;
        EXPECT_FALSE (overlays.messageBox.isPausing()) << c.name;
        expectHidden (overlays);
    }
}

TEST (MessageBox, aCallbackThatQueuesAMessageSeesItNext)
{
    Overlays overlays;
    DesktopHost host (overlays);
    auto message = plainMessage ("Save failed.");
    message.onButton1 = [&overlays]
    { overlays.messageBox.showMessage (plainMessage ("Try another folder.")); };

    overlays.messageBox.showMessage (message);
    expectShowing (overlays, "Save failed.");
    host.click (overlays.centreOf (overlays.messageBox.getButton1()));

    expectHidden (overlays);
    EXPECT_TRUE (overlays.messageBox.isPausing());
    overlays.messageBox.delayEnded();
    expectShowing (overlays, "Try another folder.");
}
