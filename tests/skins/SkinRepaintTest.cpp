#include "skins/SkinTestSupport.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

using namespace tovi::test;

namespace
{
/** A top-level window that notes when it was painted. */
struct PaintCountingWindow : public juce::Component
{
    PaintCountingWindow()
    {
        setOpaque (true);
        // Off the screen: other tests share the display, and a window of theirs closing over this
        // one would have it repainted for the display's sake.
        setBounds (-1000, -1000, 120, 80);
        addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        setVisible (true);
    }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colours::white);
        ++paints;
        lastPaintMs = juce::Time::getMillisecondCounterHiRes();
    }

    int paints = 0;
    double lastPaintMs = 0.0;
};
} // namespace

TEST (SkinRepaint, tenChangesRepaintEveryWindowOnceHalfASecondAfterTheLast)
{
    SkinStore store;
    PaintCountingWindow first, second;

    // The store's delay runs on a clock the test steps: however slow the machine, the ten
    // changes come within 90 ms of it.
    double now = 0.0;
    store->setRepaintClock ([&] { return now; });

    // What the store's construction announced is repainted first.
    store->coloursChanged();
    ASSERT_TRUE (drainPendingMessages());
    now += 500.0;
    ASSERT_TRUE (pumpMessagesUntil ([&] { return store->getRepaintRequestCount() > 0; }, 5000));

    const int before = store->getRepaintRequestCount();
    const auto paintsBefore = std::pair{first.paints, second.paints};

    for (int i = 0; i < 10; ++i)
    {
        now += 10.0;
        store->readColours (
            makeSkinDocument ({{"Diagram_Marker", juce::String::toHexString (0xff000000 + i), "1", {}}}),
            false);

        // Each change is taken in before the next, so each one starts the delay again.
        ASSERT_TRUE (drainPendingMessages());
    }

    const double lastChange = now;

    // A millisecond short of the delay, the store's timer has looked (it was due within the
    // delay of real time) and found it running still: no repaint.
    now = lastChange + 499.0;
    ASSERT_TRUE (pumpMessagesPastTimerInterval (500));
    EXPECT_EQ (store->getRepaintRequestCount(), before);

    now = lastChange + 500.0;
    ASSERT_TRUE (pumpMessagesUntil ([&] { return store->getRepaintRequestCount() > before; }, 5000));
    ASSERT_TRUE (pumpMessagesPastTimerInterval (10));
    EXPECT_EQ (store->getRepaintRequestCount(), before + 1) << "one repaint for the ten changes";

    // The request reaches every window.
    EXPECT_TRUE (pumpMessagesUntil (
        [&] { return first.paints > paintsBefore.first && second.paints > paintsBefore.second; }, 5000));

    // One more change gives the next repaint, half a second after it.
    now += 10.0;
    store->coloursChanged();
    ASSERT_TRUE (drainPendingMessages());
    EXPECT_EQ (store->getRepaintRequestCount(), before + 1);
    now += 500.0;
    ASSERT_TRUE (pumpMessagesUntil ([&] { return store->getRepaintRequestCount() == before + 2; }, 5000));
}
