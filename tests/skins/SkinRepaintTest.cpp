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

TEST (SkinRepaint, tenChangesWithinAHundredMillisecondsRepaintEachWindowOnceHalfASecondAfterTheLast)
{
    SkinStore store;
    PaintCountingWindow first, second;

    // Mapping paints the windows, perhaps more than once, and the store's construction announced
    // a change. That is behind us after a change whose repaint was the only paint of its round.
    bool quiet = false;

    for (int round = 0; round < 10 && ! quiet; ++round)
    {
        const auto paintsBefore = std::pair{first.paints, second.paints};
        store->coloursChanged();
        const auto changeMs = juce::Time::getMillisecondCounterHiRes();

        ASSERT_TRUE (pumpMessagesUntil (
            [&] { return first.lastPaintMs >= changeMs + 495.0 && second.lastPaintMs >= changeMs + 495.0; },
            5000));
        quiet = first.paints == paintsBefore.first + 1 && second.paints == paintsBefore.second + 1;
    }

    ASSERT_TRUE (quiet);

    const auto before = std::pair{first.paints, second.paints};
    double lastChangeMs = 0.0;
    double longestSpanMs = 0.0; // from a change until the next one has been taken in

    for (int i = 0; i < 10; ++i)
    {
        // Taken before the call: the delay starts inside it, however long the call takes.
        const auto changeMs = juce::Time::getMillisecondCounterHiRes();
        store->readColours (
            makeSkinDocument ({{"Diagram_Marker", juce::String::toHexString (0xff000000 + i), "1", {}}}),
            false);

        // Each change is taken in before the next, so each one starts the delay again.
        ASSERT_TRUE (drainPendingMessages());

        if (i > 0)
            longestSpanMs =
                juce::jmax (longestSpanMs, juce::Time::getMillisecondCounterHiRes() - lastChangeMs);

        lastChangeMs = changeMs;
    }

    ASSERT_TRUE (pumpMessagesUntil (
        [&] { return first.lastPaintMs >= lastChangeMs && second.lastPaintMs >= lastChangeMs; }, 5000));

    // A machine too busy to make the changes within the delay may rightly repaint between them.
    if (longestSpanMs < 500.0)
    {
        EXPECT_EQ (first.paints, before.first + 1) << longestSpanMs;
        EXPECT_EQ (second.paints, before.second + 1) << longestSpanMs;
    }

    EXPECT_GE (first.lastPaintMs - lastChangeMs, 500.0);
    EXPECT_GE (second.lastPaintMs - lastChangeMs, 500.0);

    // One more change gives the next repaint, and nothing else repaints before it.
    const auto after = std::pair{first.paints, second.paints};
    const auto nextChangeMs = juce::Time::getMillisecondCounterHiRes();
    store->coloursChanged();
    ASSERT_TRUE (pumpMessagesUntil (
        [&]
        { return first.lastPaintMs >= nextChangeMs + 500.0 && second.lastPaintMs >= nextChangeMs + 500.0; },
        5000));
    EXPECT_EQ (first.paints, after.first + 1);
    EXPECT_EQ (second.paints, after.second + 1);
}
