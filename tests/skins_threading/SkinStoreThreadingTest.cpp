/*
 * Runs store holders, colour references and the client sequence of set-up, change and save on
 * worker threads, and checks what is left in the store or the property set. Most workers make
 * their own SkinStore, which shares the one process-wide store, while the test's thread may pump
 * messages so that changes and repaints are delivered. Results are checked after the workers have
 * been joined.
 */
#include "skins/SkinClientSetUp.h"
#include "skins/SkinColourReference.h"
#include "skins/SkinTestSupport.h"

#include "support/AllocationCounter.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <thread>
#include <vector>

using namespace tovi::test;
using VantLib::SkinColourReference;
namespace Ids = VantLib::SkinColourIds;
namespace SkinDb = VantLib::SkinDb;

namespace
{
/** A processor instance's life as far as skins go, with a few colour references of its editor. */
void runInstance (int iteration, juce::PropertySet& properties)
{
    const auto client = productSkinClient();
    SkinStore store;
    SkinColourReference background (Ids::Diagram_Background);
    SkinDb::setUpSkinClient (*store, client, &properties);

    const SkinColourReference copy (background);
    const SkinColourReference unknown ("ZoomBarKnobColour");
    const char* const presets[] = {"Earth Yellow", "Light Blue", "Shades Of Gray"};
    // Iteration 4, for example, selects index 4 % 3 = 1, "Light Blue", and the next line passes 4
    // % 6 = 4, so both workers keep moving the shared store between states.
    store->selectPreset (client, presets[iteration % 3], false);
    store->transformColours (iteration % 6, client);
    store->addPreset (store->getClient (client.clientId), store->writeColours (client), "Mine");
    juce::ignoreUnused (store->getColour (Ids::FlatDesign__Text, {}, true), background.getColour(),
                        copy.getColour());

    SkinDb::saveSkinClientState (*store, client, &properties);
}

struct RepaintedWindow : public juce::Component
{
    RepaintedWindow()
    {
        setSize (64, 64);
        addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        setVisible (true);
    }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (colour.getColour());
        ++paints;
    }

    SkinColourReference colour{VantLib::SkinColourIds::Diagram_Background};
    int paints = 0;
};
} // namespace

TEST (SkinStoreThreading, holdersReferencesAndTheProductSequenceRunOnTwoThreadsWhileTheMessageThreadRepaints)
{
    constexpr int iterations = 40;
    juce::PropertySet properties;
    std::atomic<int> finished{0};

    const auto work = [&]
    {
        for (int i = 0; i < iterations; ++i)
            runInstance (i, properties);

        // Counted once after the whole loop, so the pumping predicate sees 2 only when both
        // workers are through.
        ++finished;
    };

    // Held in an optional so that the window, and the colour reference in it, can be destroyed
    // before the last drain of messages.
    std::optional<RepaintedWindow> window;
    window.emplace();
    std::thread first (work), second (work);

    // The message thread delivers the changes and repaints, and has references of its own come and go.
    const auto allDone = pumpMessagesUntil (
        [&]
        {
            const SkinColourReference reference (Ids::Diagram_Lines);
            juce::ignoreUnused (reference.getColour());
            return finished == 2;
        },
        300000);

    // Joined ahead of the assertion: a failed ASSERT_TRUE returns from the test, and destroying a
    // std::thread that is still joinable terminates the process.
    first.join();
    second.join();
    ASSERT_TRUE (allDone);
    EXPECT_GT (window->paints, 0);
    window.reset();
    ASSERT_TRUE (deliverPendingMessages());

    // What the last instance saved restores into a fresh store.
    SkinStore store;
    const auto client = productSkinClient();
    SkinDb::setUpSkinClient (*store, client, &properties);
    EXPECT_TRUE (presetNamesOf (*store, client).contains ("Mine"));
}

TEST (SkinStoreThreading, aLastHolderReleasedOffTheMessageThreadLeavesTheStoreToTheMessageThread)
{
    int64_t releasedOnWorker = -1;

    std::thread worker (
        [&]
        {
            std::optional<SkinStore> store;
            store.emplace();
            std::optional<SkinColourReference> reference;
            reference.emplace (Ids::Diagram_Marker);
            // Gone before the counter is armed, so that its own releases are not counted with
            // those of the store.
            reference.reset();

            AllocationCounter counter;
            store.reset();
            releasedOnWorker = counter.getDeallocations();
        });
    worker.join();

    // Made on the test's thread after the worker has ended, so it counts the releases that happen
    // while messages are pumped here.
    AllocationCounter onMessageThread;
    EXPECT_TRUE (pumpMessagesUntil ([&] { return onMessageThread.getDeallocations() > 127; }, 10000))
        << "the entries were not freed on the message thread";
    EXPECT_LE (releasedOnWorker, 2) << "the store's contents were freed on the releasing thread";
}

TEST (SkinStoreThreading, checkingAndAddingARestoredClientIsOneStep)
{
    SkinStore store;
    std::atomic<int> added{0};
    std::vector<std::thread> threads;

    for (int i = 0; i < 8; ++i)
        threads.emplace_back (
            [&]
            {
                // All eight threads offer the same id; checking and inserting must be one step for
                // exactly one call to return true.
                if (store->addRestoredClient ("Tovi3SKIN"))
                    ++added;
            });

    for (auto& thread : threads)
        thread.join();

    EXPECT_EQ (added, 1);
    EXPECT_EQ (store->getRestoredClients(), juce::StringArray{"Tovi3SKIN"});
}

TEST (SkinStoreThreading, twoInstancesBuiltAtOnceRestoreTheSavedStateOnce)
{
    const auto client = productSkinClient();
    juce::PropertySet properties;

    {
        SkinStore store;
        SkinDb::setUpSkinClient (*store, client, nullptr);
        store->addPreset (store->getClient (client.clientId), makeSkinDocument ({}), "Mine");
        SkinDb::saveSkinClientState (*store, client, &properties);
    }

    // This holder outlives both workers, so their own holders reach the same store and its
    // contents can be read after the joins.
    SkinStore store;
    std::thread first (
        [&]
        {
            SkinStore own;
            SkinDb::setUpSkinClient (*own, client, &properties);
        });
    std::thread second (
        [&]
        {
            SkinStore own;
            SkinDb::setUpSkinClient (*own, client, &properties);
        });
    first.join();
    second.join();

    auto names = presetNamesOf (*store, client);
    // Sorted so that the comparison does not depend on the order of the presets; a second "Mine"
    // would show as a fifth name.
    names.sort (false);
    EXPECT_EQ (names, (juce::StringArray{"Earth Yellow", "Light Blue", "Mine", "Shades Of Gray"}));
    EXPECT_EQ (store->getRestoredClients(), juce::StringArray{"Tovi3SKIN"});
}
