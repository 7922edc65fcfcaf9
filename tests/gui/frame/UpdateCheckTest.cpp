/*
 * Checks the update check from the click to the window with the answer, without a network.
 * CheckFixture sets up a product, the checker that belongs to it, and a parent window; FakeServer
 * takes the place of the fetcher and a recording function that of the desktop launcher. A check
 * first shows a progress window, asks on a thread of its own after a short delay, and handles the
 * answer on the message thread, so the tests must pump messages to see it. By holding the fake, a
 * test can act while a request is running, for instance close the editor or destroy the processor.
 */
#include "OverlayTestSupport.h"

#include "gui/WidgetTestSupport.h"
#include "gui/frame/VersionCheckerNonModal.h"

#include "core/DelayTimer.h"

#include <atomic>

using namespace tovi::test;
using namespace tovi::test::frame;
using tovi::test::widgets::DesktopHost;
using VantLib::HttpsFetcher;
using VantLib::VersionCheckerNonModal;

namespace
{
const juce::String updateServer = "https://127.0.0.1:9/";
// The version is 1.1.038 with its dots removed. The platform is fixed to linux, so the expected
// address fits a build for that system.
const juce::String updateRequest = updateServer + "check.php?app=Tovi3&version=11038&add=&platform=linux";

/** Answers with a fixed reply and records what it was asked; while held it waits, on the request
    thread, until released or asked to exit. */
struct FakeServer
{
    // Runs on the checker's request thread while the test runs on the message thread, which is why
    // the list of requests has a lock and the flags are atomic.
    HttpsFetcher::Reply fetch (const juce::String& address, int timeoutMs, int maxBytes)
    {
        {
            // The lock covers the recording and nothing more. Kept during the wait below, it would
            // block a test that calls getRequests while the fake is held.
            const juce::ScopedLock sl (lock);
            requests.add (address + " " + juce::String (timeoutMs) + " " + juce::String (maxBytes));
        }

        if (juce::MessageManager::getInstance()->isThisTheMessageThread())
            askedOnMessageThread = true;

        // Signalled after the request is recorded and before the wait, so a test that has waited
        // for it knows that the request is running and can be found in the list.
        entered.signal();

        // Waits in slices of 5 ms to notice a request to exit soon. One signal ends the loop, even
        // though held stays true.
        while (held && ! release.wait (5))
        {
            if (juce::Thread::currentThreadShouldExit())
            {
                cancelled = true;
                return {};
            }
        }

        return reply;
    }

    VersionCheckerNonModal::Fetcher fetcher()
    {
        // The function keeps a plain pointer to this object, so no request may start or go on once
        // the fake is gone.
        return [this] (const juce::String& address, int timeoutMs, int maxBytes)
        { return fetch (address, timeoutMs, maxBytes); };
    }

    juce::StringArray getRequests() const
    {
        const juce::ScopedLock sl (lock);
        return requests;
    }

    HttpsFetcher::Reply reply{200, "noUpdate", false};
    std::atomic<bool> held{false}, cancelled{false}, askedOnMessageThread{false};
    juce::WaitableEvent entered, release;

private:
    juce::CriticalSection lock;
    juce::StringArray requests;
};

/** A product whose checker asks the fake and records what it opens, and the window the user
    started the check from. */
struct CheckFixture
{
    CheckFixture()
    {
        parent->setSize (300, 200);
        // Address, fetcher and launcher are replaced before a check starts, so no test reaches a
        // server or opens a browser.
        checker.setServerAddress (updateServer);
        checker.setFetcher (fake.fetcher());
        checker.setDesktopLauncher (VantLib::Platform::DesktopLauncher (
            [this] (const juce::StringArray& command)
            {
                launched.add (command.joinIntoString (" "));
                return true;
            }));
    }

    // Closes windows that a test left open, as the next test counts the alert windows it finds.
    ~CheckFixture() { dismissAlertWindows(); }

    /** A click on "Check For Updates" and the end of the 100 ms after it. */
    void startCheck()
    {
        checker.checkForUpdates (parent.get());
        // Calls the timer's callback directly, which starts the request without the wait.
        checker.timerCallback();
    }

    void closeEditor()
    {
        // The host is built on the parent, so it has to go first.
        host.reset();
        parent.reset();
    }

    bool waitForAnswer()
    {
        // Pumps messages while it waits, because the answer is handled on this thread. It expects
        // a request to have been started: without one the condition may hold at once.
        return pumpMessagesUntil ([this] { return ! checker.isRequestRunning(); }, 20000);
    }

    // Held by a pointer so that a test can destroy it early. The checker belongs to the product,
    // so the reference below must not be used after that.
    std::unique_ptr<FrameProduct> product = std::make_unique<FrameProduct>();
    FakeServer fake;
    VersionCheckerNonModal& checker = VersionCheckerNonModal::forProcessor (*product);
    std::unique_ptr<juce::Component> parent = std::make_unique<juce::Component>();
    std::unique_ptr<DesktopHost> host = std::make_unique<DesktopHost> (*parent);
    juce::StringArray launched;
};
} // namespace

TEST (UpdateCheck, theProcessorOwnsOneCheckerThatAsksForItsNameVersionAndPlatform)
{
    CheckFixture fixture;
    EXPECT_EQ (&VersionCheckerNonModal::forProcessor (*fixture.product), &fixture.checker);
    EXPECT_EQ (fixture.product->getVersionCheckerHolder().get(), &fixture.checker);
    EXPECT_EQ (fixture.checker.getRequestAddress(), updateRequest);

    fixture.startCheck();
    ASSERT_TRUE (fixture.waitForAnswer());
    // After the address come the limits passed to the fetcher: 10000 ms of waiting and 65536 bytes
    // of reply.
    EXPECT_EQ (fixture.fake.getRequests(), juce::StringArray (updateRequest + " 10000 65536"));
    EXPECT_FALSE (fixture.fake.askedOnMessageThread) << "the request has a thread of its own";
}

TEST (UpdateCheck, queryValuesAreUrlEncoded)
{
    // The name contains "&" and "=", which would split the query if they were not encoded. The
    // version loses its dots first and is then encoded: "1.1.038 beta/2" becomes
    // "11038%20beta%2F2".
    VersionCheckerNonModal checker ("Tovi 3&x=y", "1.1.038 beta/2");
    checker.setServerAddress (updateServer);
    EXPECT_EQ (checker.getRequestAddress(),
               updateServer + "check.php?app=Tovi%203%26x%3Dy&version=11038%20beta%2F2&add=&platform=linux");
}

TEST (UpdateCheck, theReplyDecidesWhichWindowTheUserSees)
{
    struct Case
    {
        HttpsFetcher::Reply reply;
        const char* title; // empty: no window
        const char* message;
        juce::StringArray buttons;
    };

    const juce::StringArray ok ("OK");
    const juce::StringArray yesNo ("Yes", "No");
    const char* upToDate = "No updates available. Your software is up-to-date.";
    const char* noConnection = "Could not connect to server.";

    // An answer counts if its status is 200 and it has text. "newUpdate" is looked for anywhere in
    // it and wins over "noUpdate", whichever comes first. Case matters, so "NEWUPDATE noupdate"
    // matches neither word, and text without a match ends the check with no window.
    const Case cases[] = {
        {{200, "newUpdate", false}, "New Update available.", "Download now?", yesNo},
        {{200, "noUpdate", false}, "Update Check", upToDate, ok},
        {{200, "status: noUpdate; newUpdate", false}, "New Update available.", "Download now?", yesNo},
        {{200, "noUpdate\nnewUpdate", false}, "New Update available.", "Download now?", yesNo},
        {{0, {}, false}, "Update Check", noConnection, ok},
        {{404, "newUpdate", false}, "Update Check", noConnection, ok},
        {{302, {}, false}, "Update Check", noConnection, ok},
        {{200, {}, false}, "Update Check", noConnection, ok},
        {{200, {}, true}, "Update Check", noConnection, ok},
        {{200, "<html>Service unavailable</html>", false}, "", "", {}},
        {{200, "NEWUPDATE noupdate", false}, "", "", {}},
    };

    for (const auto& c : cases)
    {
        CheckFixture fixture;
        fixture.fake.reply = c.reply;
        fixture.startCheck();
        ASSERT_TRUE (fixture.waitForAnswer());

        // The progress window has to be gone for every kind of reply, even where no other window
        // takes its place.
        EXPECT_EQ (findAlertWindow ("Check for Updates..."), nullptr) << c.reply.text;
        const auto windows = findAlertWindows();

        if (juce::String (c.title).isEmpty())
        {
            EXPECT_TRUE (windows.empty()) << c.reply.text;
            continue;
        }

        ASSERT_EQ (windows.size(), 1u) << c.reply.text;
        EXPECT_EQ (windows[0]->getName(), c.title) << c.reply.text;
        // The description joins title and message with ". ", so a title that ends in a full stop
        // gets a second one: "New Update available.. Download now?".
        EXPECT_EQ (windows[0]->getDescription(), juce::String (c.title) + ". " + c.message) << c.reply.text;
        EXPECT_EQ (buttonTextsOf (*windows[0]), c.buttons) << c.reply.text;
        EXPECT_TRUE (windows[0]->isCurrentlyModal()) << "the editor waits for the answer, the host does not";
    }
}

TEST (UpdateCheck, yesOpensTheRequestAddressAndNoOpensNothing)
{
    struct Case
    {
        const char* button;
        juce::StringArray launched;
    };

    for (const auto& c : {Case{"Yes", juce::StringArray ("xdg-open " + updateRequest)}, Case{"No", {}}})
    {
        CheckFixture fixture;
        // The reply brings an address of its own, but the expected command opens the address that
        // was requested.
        fixture.fake.reply = {200, "newUpdate https://elsewhere.example/run.sh", false};
        fixture.startCheck();
        ASSERT_TRUE (fixture.waitForAnswer());

        auto* question = findAlertWindow ("New Update available.");
        ASSERT_NE (question, nullptr);
        ASSERT_TRUE (clickAlertButton (*question, c.button));

        EXPECT_EQ (fixture.launched, c.launched) << c.button;
        EXPECT_EQ (findAlertWindow ("New Update available."), nullptr) << c.button;
    }
}

// Here the delay runs by itself, and the second click falls into it. It must lead to a new
// progress window but not to a second request.
TEST (UpdateCheck, twoClicksWithinTheDelayMakeOneRequest)
{
    CheckFixture fixture;
    fixture.checker.checkForUpdates (fixture.parent.get());
    fixture.checker.checkForUpdates (fixture.parent.get());

    EXPECT_EQ (findAlertWindows().size(), 1u) << "the second progress window replaces the first";
    EXPECT_TRUE (fixture.checker.isTimerRunning());

    // Waits for the request to be recorded before waiting for its end, since waitForAnswer could
    // return before the delay has run out.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! fixture.fake.getRequests().isEmpty(); }, 20000));
    ASSERT_TRUE (fixture.waitForAnswer());
    EXPECT_FALSE (fixture.checker.isTimerRunning());
    EXPECT_EQ (fixture.fake.getRequests().size(), 1);
}

TEST (UpdateCheck, aSlowServerLeavesTheMessageThreadServingItsTimers)
{
    CheckFixture fixture;
    fixture.fake.held = true;
    fixture.startCheck();
    ASSERT_TRUE (fixture.fake.entered.wait (20000));

    // A 10 ms timer that needs the message loop. If the checker blocked the message thread while
    // the server is held, this tick would not come and the wait below would time out.
    struct Tick : public VantLib::DelayTimer
    {
        void delayEnded() override { ticked = true; }
        bool ticked = false;
    } tick;

    tick.startDelay (10);
    EXPECT_TRUE (pumpMessagesUntil ([&] { return tick.ticked; }, 20000));
    EXPECT_TRUE (fixture.checker.isRequestRunning());
    ASSERT_NE (findAlertWindow ("Check for Updates..."), nullptr);
    EXPECT_TRUE (findAlertWindow ("Check for Updates...")->isVisible());

    // A click meanwhile waits for the same answer instead of asking again.
    fixture.checker.checkForUpdates (fixture.parent.get());
    EXPECT_FALSE (fixture.checker.isTimerRunning());

    fixture.fake.release.signal();
    ASSERT_TRUE (fixture.waitForAnswer());
    EXPECT_EQ (fixture.fake.getRequests().size(), 1);
    EXPECT_EQ (findAlertWindow ("Check for Updates..."), nullptr);
    EXPECT_NE (findAlertWindow ("Update Check"), nullptr);
}

TEST (UpdateCheck, anEditorClosedMeanwhileGetsWindowsWithoutAParentAndYesThenOpensNothing)
{
    CheckFixture fixture;
    fixture.fake.held = true;
    fixture.fake.reply = {200, "newUpdate", false};
    fixture.startCheck();
    ASSERT_TRUE (fixture.fake.entered.wait (20000));

    // The parent goes while the request is held, so the answer arrives with no window to attach
    // to. The question must still appear, but its "Yes" must launch nothing.
    fixture.closeEditor();
    fixture.fake.release.signal();
    ASSERT_TRUE (fixture.waitForAnswer());

    auto* question = findAlertWindow ("New Update available.");
    ASSERT_NE (question, nullptr);
    ASSERT_TRUE (clickAlertButton (*question, "Yes"));
    EXPECT_TRUE (fixture.launched.isEmpty());
}

TEST (UpdateCheck, destroyingTheProcessorEndsARunningRequest)
{
    CheckFixture fixture;
    fixture.fake.held = true;
    fixture.startCheck();
    ASSERT_TRUE (fixture.fake.entered.wait (20000));

    // Destroys the checker with the product while its request waits in the fake. The flag is
    // checked right afterwards without pumping messages, so the destruction itself must tell the
    // thread to exit and wait for it.
    fixture.product.reset();

    EXPECT_TRUE (fixture.fake.cancelled);
    EXPECT_EQ (findAlertWindow ("Check for Updates..."), nullptr);
    // An answer that was queued before the checker went would show its window now, so the queue is
    // emptied before the last check.
    ASSERT_TRUE (drainPendingMessages());
    EXPECT_TRUE (findAlertWindows().empty()) << "no answer reaches the user";
}
