/*
 * Checks how processors share one registry of aux sends and endpoints, and how input audio travels
 * from a send into the endpoints that carry its id. A send is registered under an id,
 * rebuildConnections links the endpoints with the same id to it, and an active send then copies
 * each float input block into their FIFOs. Sends and endpoints are reference counted, so several
 * tests depend on who still holds one when the registry is asked to purge or replace it.
 */
#include "framework/AuxManager.h"
#include "support/RealtimeGuard.h"
#include "support/TestProcessor.h"

#include <gtest/gtest.h>

using tovi::test::TestProcessor;
using VantLib::AuxEndpoint;
using Send = VantLib::AuxSend<float>;
using Registry = VantLib::AuxManagerIntern<float>;

namespace
{
// Two channels and a capacity of 512 are the values a connected endpoint takes over before any
// processor is prepared.
Send::Ptr makeSend (juce::int64 id, const juce::String& name = "Send")
{
    return new Send (id, name, 2, 512, {"L", "R"});
}

AuxEndpoint::Ptr addEndpoint (Registry& registry, juce::int64 sendId)
{
    AuxEndpoint::Ptr endpoint = new AuxEndpoint (sendId);
    // The lock covers both steps, so code that takes the same lock cannot find the endpoint listed
    // but not yet connected.
    const juce::ScopedLock sl (registry.lock);
    registry.endpoints.add (endpoint);
    registry.rebuildConnections();
    return endpoint;
}

/** Gives the processor a registered send, as the top bar does. */
Send::Ptr giveSend (TestProcessor& processor, juce::int64 id, const juce::String& name, bool active)
{
    // addSend gives back nullptr when a held send already has this id. Callers therefore pick an
    // id that is free among all processors alive at that moment, since they share the registry.
    auto send = processor.getAuxManager()->addSend (makeSend (id, name));
    processor.setAuxSend (send, active);
    return send;
}

// Each sample tells where it came from: channel 1, index 511 with offset 0.5 gives 10511.5. The
// offsets in use (0, 0.25, 0.5) are exact in float at this size, so the results can be compared
// for equality.
juce::AudioBuffer<float> rampBlock (int numSamples, float offset)
{
    juce::AudioBuffer<float> block (2, numSamples);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < numSamples; ++i)
            block.setSample (c, i, offset + (float) (c * 10000 + i));

    return block;
}
} // namespace

TEST (AuxRegistry, isSharedByAllInstancesAndGoneWithTheLast)
{
    {
        TestProcessor first, second;
        EXPECT_EQ (&first.getAuxManager().get(), &second.getAuxManager().get());
        EXPECT_EQ (first.getAuxManager().getReferenceCount(), 2);

        giveSend (first, 7, "Kept", true);
    }

    // Both processors are gone here, so this handle has to create a new registry. A count of 1 and
    // an empty list show that "Kept" did not outlive the old one.
    VantLib::AuxManager<float> later;
    EXPECT_EQ (later.getReferenceCount(), 1);
    EXPECT_TRUE (later->sends.isEmpty());
}

TEST (AuxRegistry, sendWithTheIdentifierOfAHeldSendIsRefused)
{
    VantLib::AuxManager<float> handle;
    auto& registry = handle.get();
    // This local reference is what makes the send count as held; without it the second send would
    // take over the id.
    const auto first = makeSend (100, "First");

    ASSERT_EQ (registry.addSend (first), first);
    EXPECT_EQ (registry.addSend (makeSend (100, "Second")), nullptr);

    ASSERT_EQ (registry.sends.size(), 1);
    EXPECT_EQ (registry.sends[0], first);
}

TEST (AuxRegistry, identifierOfASendNobodyHoldsAnyMoreCanBeRegisteredAgain)
{
    // A deleted track brought back by the host's undo restores its send under the old identifier.
    VantLib::AuxManager<float> handle;
    auto& registry = handle.get();
    // The returned pointer is dropped, which leaves the registry as the only holder. The next
    // addSend with id 100 may then replace the entry, and the list stays at one send.
    registry.addSend (makeSend (100, "Gone"));

    const auto again = makeSend (100, "Back");
    EXPECT_EQ (registry.addSend (again), again);
    ASSERT_EQ (registry.sends.size(), 1);
    EXPECT_EQ (registry.sends[0]->getDisplayName(), "Back");
}

TEST (AuxRegistry, allocatedIdentifiersSkipThoseInUse)
{
    VantLib::AuxManager<float> handle;
    auto& registry = handle.get();
    const auto base = registry.nextSendId;
    // The locals keep both sends held, so their ids stay in use. With base + 1 and base + 2 taken,
    // the first allocated id is base + 3.
    const auto restored1 = registry.addSend (makeSend (base + 1));
    const auto restored2 = registry.addSend (makeSend (base + 2));

    EXPECT_EQ (registry.allocateSendId(), base + 3);
    EXPECT_EQ (registry.allocateSendId(), base + 4);
}

TEST (AuxRegistry, endpointsAreConnectedToTheSendTheyName)
{
    VantLib::AuxManager<float> handle;
    auto& registry = handle.get();
    const auto send = registry.addSend (makeSend (5, "Room"));

    const auto a = addEndpoint (registry, 5);
    const auto b = addEndpoint (registry, 5);
    // No send has id 6, so this endpoint stays unconnected and has no FIFO at all. Code that reads
    // an endpoint must allow for a null FIFO.
    const auto stray = addEndpoint (registry, 6);

    EXPECT_TRUE (a->connected);
    EXPECT_TRUE (b->connected);
    EXPECT_FALSE (stray->connected);
    EXPECT_EQ (a->getDisplayName(), "Room");
    EXPECT_EQ (b->getDisplayName(), "Room");

    const auto fed = send->getEndpoints();
    ASSERT_EQ (fed.size(), 2);
    EXPECT_EQ (fed[0], a);
    EXPECT_EQ (fed[1], b);

    // Connected endpoints are prepared with the send's values.
    ASSERT_NE (a->getFifo(), nullptr);
    EXPECT_EQ (a->getFifo()->getNumChannels(), 2);
    EXPECT_EQ (a->getFifo()->getCapacity(), 512);
    EXPECT_EQ (a->getChannelNames(), juce::StringArray ("L", "R"));
    EXPECT_EQ (stray->getFifo(), nullptr);
}

TEST (AuxRegistry, sendHeldOnlyByTheRegistryIsPurgedAndItsEndpointsFallSilent)
{
    VantLib::AuxManager<float> handle;
    auto& registry = handle.get();
    auto send = registry.addSend (makeSend (9));
    const auto endpoint = addEndpoint (registry, 9);
    ASSERT_TRUE (endpoint->connected);

    // The local reference has to go first, or the purge would keep the send.
    send = nullptr;
    registry.purgeUnreferenced();
    EXPECT_TRUE (registry.sends.isEmpty());

    // The endpoint's flag is checked only after this call, which looks for send 9 again and no
    // longer finds it.
    registry.rebuildConnections();
    EXPECT_FALSE (endpoint->connected);
}

TEST (AuxRegistry, endpointNobodyHoldsIsPurged)
{
    VantLib::AuxManager<float> handle;
    auto& registry = handle.get();
    addEndpoint (registry, 1);

    registry.purgeUnreferenced();
    EXPECT_TRUE (registry.endpoints.isEmpty());
}

//==============================================================================
TEST (AuxSendProcessor, endpointFifosHoldThreeBlocksAndAtLeast512Samples)
{
    TestProcessor processor;
    const auto send = giveSend (processor, 11, "Bus", true);
    const auto endpoint = addEndpoint (processor.getAuxManager().get(), 11);

    processor.prepareLikeHost (48000.0, 512);
    // Three blocks of 512 make 1536. With blocks of 100 the product is 300, so the minimum of 512
    // applies below.
    EXPECT_EQ (endpoint->getFifo()->getCapacity(), 1536);
    EXPECT_EQ (endpoint->getFifo()->getNumChannels(), 2);
    EXPECT_EQ (endpoint->getChannelNames(), juce::StringArray ("L", "R"));

    processor.prepareLikeHost (48000.0, 100);
    EXPECT_EQ (endpoint->getFifo()->getCapacity(), 512);
    EXPECT_EQ (send->getCapacity(), 512);
}

TEST (AuxSendProcessor, inactiveSendIsPreparedToo)
{
    TestProcessor processor;
    const auto send = giveSend (processor, 12, "Bus", false);
    processor.prepareLikeHost (48000.0, 1000);

    // Three blocks of 1000 samples, the same rule as for an active send. The capacity of 512 given
    // by makeSend is replaced.
    EXPECT_EQ (send->getCapacity(), 3000);
    EXPECT_EQ (send->getNumChannels(), 2);
}

TEST (AuxSendProcessor, activeSendCopiesEachInputBlockIntoItsEndpointsWithoutAllocating)
{
    TestProcessor processor;
    processor.writesWet = true; // the product's output must not reach the send
    giveSend (processor, 13, "Bus", true);
    const auto endpoint = addEndpoint (processor.getAuxManager().get(), 13);
    processor.prepareLikeHost (48000.0, 512);

    // The blocks are built before the guard starts, because creating an AudioBuffer allocates
    // memory.
    auto first = rampBlock (512, 0.0f);
    auto second = rampBlock (512, 0.5f);
    auto third = rampBlock (512, 0.25f);

    {
        tovi::test::RealtimeGuard guard;
        processor.runBlock (first);
        processor.runBlock (second);
        processor.runBlock (third); // no room left: skipped whole

        const tovi::test::RealtimeGuard::ScopedPause pause;
        EXPECT_TRUE (tovi::test::isRealtimeSafe (guard));
    }

    // The reset leaves the FIFO alone: the 1024 samples of the first two blocks can still be read.
    // The third would have brought the total to exactly 1536, the full capacity, and none of it
    // was written.
    processor.reset();

    auto& fifo = *endpoint->getFifo();
    ASSERT_EQ (fifo.getNumReady(), 1024);
    juce::AudioBuffer<float> received (2, 1024);
    fifo.read (juce::dsp::AudioBlock<float> (received));

    for (int c = 0; c < 2; ++c)
    {
        // Samples 0 to 511 come from the first block and 512 to 1023 from the second, told apart
        // by the fraction 0.5. Wet output or part of the third block would show up as other values
        // or a larger count.
        EXPECT_EQ (received.getSample (c, 0), (float) (c * 10000));
        EXPECT_EQ (received.getSample (c, 511), (float) (c * 10000 + 511));
        EXPECT_EQ (received.getSample (c, 512), 0.5f + (float) (c * 10000));
        EXPECT_EQ (received.getSample (c, 1023), 0.5f + (float) (c * 10000 + 511));
    }
}

TEST (AuxSendProcessor, inactiveSendAndDoublePrecisionFeedNothing)
{
    TestProcessor inactive;
    giveSend (inactive, 14, "Kept", false);
    const auto idle = addEndpoint (inactive.getAuxManager().get(), 14);
    inactive.prepareLikeHost (48000.0, 256);
    auto block = rampBlock (256, 0.0f);
    inactive.runBlock (block);
    // The FIFO exists although the send is inactive, so zero means that nothing was written, not
    // that the endpoint was left unprepared.
    EXPECT_EQ (idle->getFifo()->getNumReady(), 0);

    TestProcessor doublePrecision;
    doublePrecision.setProcessingPrecision (juce::AudioProcessor::doublePrecision);
    // The first processor is still alive and shares the registry, so this send needs an id other
    // than 14.
    giveSend (doublePrecision, 15, "Bus", true);
    const auto endpoint = addEndpoint (doublePrecision.getAuxManager().get(), 15);
    doublePrecision.prepareLikeHost (48000.0, 256);
    juce::AudioBuffer<double> doubleBlock (2, 256);
    // Silence is enough here, as the check counts samples and does not look at their values.
    doubleBlock.clear();
    doublePrecision.runBlock (doubleBlock);
    EXPECT_EQ (endpoint->getFifo()->getNumReady(), 0);
}
