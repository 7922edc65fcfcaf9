#include "gui/impulse/PatchbayTestSupport.h"
#include "gui_timing/Clock.h"

#include <vector>

using namespace tovi::test;
using namespace tovi::test::impulse;
using tovi::test::widgets::DesktopHost;
using VantLib::ConvolutionLayoutPatchbay;
using VantLib::PatchBayPin;

namespace
{
/** The routing patch bay that notes when it stores the routing, and when its user changes reach
    it (its own listener, registered first, has restarted the delay by then). */
class TimedPatchbay : public ConvolutionLayoutPatchbay, private juce::ChangeListener
{
public:
    using ConvolutionLayoutPatchbay::ConvolutionLayoutPatchbay;

    ~TimedPatchbay() override { removeChangeListener (this); }

    void watchChanges() { addChangeListener (this); }

    void setRouting (const ConvolutionRouting& entries) override
    {
        commits.push_back (now());
        ConvolutionLayoutPatchbay::setRouting (entries);
    }

    /** The time from the last change before each commit to that commit. */
    std::vector<double> delaysBeforeCommits() const
    {
        std::vector<double> delays;

        for (const auto commit : commits)
        {
            double lastChange = 0.0;

            for (const auto change : changes)
                if (change <= commit)
                    lastChange = change;

            delays.push_back (commit - lastChange);
        }

        return delays;
    }

    std::vector<double> commits, changes;

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override { changes.push_back (now()); }
};
} // namespace

TEST (RoutingCommitTiming, theRoutingIsStoredAHundredMillisecondsAfterTheLastChange)
{
    RoutingProduct product;
    product.storeRouting ({{0, 0, 0}});
    TimedPatchbay bay (product.mainData);
    bay.watchChanges();
    ASSERT_TRUE (drainPendingMessages());

    // Two changes about 50 ms apart, as the ends of two cable drags make them.
    bay.addConnection ({inputItem, 1, impulseItem, 0}, true);
    ASSERT_TRUE (drainPendingMessages());
    pumpMessagesFor (50);
    bay.addConnection ({inputItem, 1, impulseItem, 1000}, true);
    ASSERT_TRUE (drainPendingMessages());

    const ConvolutionRouting both{{0, 0, 0}, {1, 0, 0}, {1, 1, -1}};
    ASSERT_TRUE (pumpMessagesUntil ([&] { return product.storedRouting() == both; }, 60000));
    ASSERT_EQ (bay.changes.size(), 2u);
    ASSERT_FALSE (bay.commits.empty());

    // A delay that were not restarted by the second change would commit less than 100 ms after it.
    for (const auto delay : bay.delaysBeforeCommits())
        EXPECT_GE (delay, ConvolutionLayoutPatchbay::commitDelayMs - 0.5);

    EXPECT_GT (bay.commits.back(), bay.changes.back());
}

TEST (RoutingCommitTiming, aCableHeldPastTheDelayIsStoredOnlyAfterItIsDropped)
{
    RoutingProduct product;
    product.storeRouting ({{0, 0, 0}, {1, 0, 1}});
    TimedPatchbay bay (product.mainData);
    DesktopHost host (bay);
    ASSERT_TRUE (drainPendingMessages());

    // Picked up by its middle (a change), held past the delay, dropped off the pins.
    const auto grip = (centreOf (bay, inputItem, 0, PatchBayPin::source) +
                       centreOf (bay, impulseItem, 0, PatchBayPin::target)) *
                      0.5f;
    host.press (grip);
    host.dragTo (grip + juce::Point<float> (0.0f, 3.0f));
    ASSERT_TRUE (pumpMessagesPastTimerInterval (2 * ConvolutionLayoutPatchbay::commitDelayMs));
    const auto dropped = now();
    host.release ({200.0f, 5.0f});

    const ConvolutionRouting rest{{1, 0, 1}};
    ASSERT_TRUE (pumpMessagesUntil ([&] { return product.storedRouting() == rest; }, 60000));
    ASSERT_EQ (bay.commits.size(), 1u);
    EXPECT_GE (bay.commits[0], dropped);
}
