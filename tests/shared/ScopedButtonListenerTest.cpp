/*
 * Checks that callbacks added per button run in the order they were added, only for the clicked
 * button, and no longer once the listener was emptied or destroyed. triggerClick() merely posts
 * the click, so a test has to pump or drain the message loop before its counter means anything.
 * The buttons are declared before the listener and so outlive it.
 */
#include "shared/ScopedButtonListener.h"

#include "support/MessageLoop.h"

#include <gtest/gtest.h>

using VantLib::ScopedButtonListener;

namespace
{

// Gives up after 2000 ms without reporting it, so the caller must check the counter itself.
void clickAndWait (juce::Button& button, const int& counter, int expected)
{
    button.triggerClick();
    tovi::test::pumpMessagesUntil ([&] { return counter >= expected; }, 2000);
}

} // namespace

TEST (ScopedButtonListener, runsOnlyTheClickedButtonsCallbacksInOrder)
{
    juce::TextButton a ("a"), b ("b");
    juce::StringArray calls;
    int clicks = 0;
    ScopedButtonListener listener;

    listener.add (&a, [&] { calls.add ("a1"); });
    listener.add (&b, [&] { calls.add ("b"); });
    listener.add (&a, [&] { calls.add ("a2"); });
    // Added last for a, so once clicks is 1 both a1 and a2 have had their turn.
    listener.add (&a, [&] { ++clicks; });

    clickAndWait (a, clicks, 1);

    EXPECT_EQ (calls, juce::StringArray ({"a1", "a2"}));
}

TEST (ScopedButtonListener, callbackMayRemoveAllWhileBeingDispatched)
{
    juce::TextButton button ("b");
    int calls = 0;
    ScopedButtonListener listener;

    listener.add (&button,
                  [&]
                  {
                      ++calls;
                      listener.removeAll();
                  });
    listener.add (&button, [&] { ++calls; });

    clickAndWait (button, calls, 1);
    // The wait ends as soon as calls is 1; draining lets anything still queued show up as a higher
    // count.
    ASSERT_TRUE (tovi::test::drainPendingMessages());
    EXPECT_EQ (calls, 1);

    button.triggerClick();
    ASSERT_TRUE (tovi::test::drainPendingMessages());
    EXPECT_EQ (calls, 1);
}

TEST (ScopedButtonListener, ignoresAnEmptyCallbackAndDetachesWhenDestroyed)
{
    juce::TextButton button ("b");
    int calls = 0;

    {
        ScopedButtonListener listener;
        listener.add (&button, {});
        listener.add (nullptr, [&] { ++calls; });
        listener.add (&button, [&] { ++calls; });

        EXPECT_NO_THROW (clickAndWait (button, calls, 1));
        EXPECT_EQ (calls, 1);
    }

    button.triggerClick();
    ASSERT_TRUE (tovi::test::drainPendingMessages());
    EXPECT_EQ (calls, 1);
}
