/*
 * Makes a listener that holds the store drop its own hold while the store is calling it back, then
 * drains the message queue so that work left pending by the release also runs inside the test.
 */
#include "skins/SkinColourReference.h"
#include "skins/SkinTestSupport.h"

#include <gtest/gtest.h>

#include <optional>

using namespace tovi::test;

namespace
{
/** Lets go of the only holder of the store from inside the store's own change callback. */
struct LastHolder : public juce::ChangeListener
{
    LastHolder() { (*store)->addChangeListener (this); }

    void changeListenerCallback (juce::ChangeBroadcaster*) override
    {
        (*store)->removeChangeListener (this);
        // Unregistering comes first because it reaches the store through the pointer that is
        // emptied here.
        store.reset();
        ++calls;
    }

    std::optional<SkinStore> store{std::in_place};
    int calls = 0;
};
} // namespace

TEST (SkinStoreLifetime, theLastHolderMayLetGoInsideTheStoresOwnChangeCallback)
{
    LastHolder holder;
    std::optional<VantLib::SkinColourReference> reference;
    reference.emplace ("Diagram_Marker");
    reference.reset();

    ASSERT_TRUE (pumpMessagesUntil ([&] { return holder.calls > 0; }, 5000));
    ASSERT_TRUE (deliverPendingMessages());

    EXPECT_EQ (holder.calls, 1);
    EXPECT_FALSE (holder.store.has_value());
}
