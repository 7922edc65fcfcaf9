/*
 * Follows colour references through changes of the skin store. A reference is built from an id
 * alone, yet reads the store that the test's SkinStore holds, and keeps the colour it read. Later
 * changes reach it when pending messages are delivered or when refresh() is called. Building one
 * from an id counts a use of that colour, whereas copying, re-reading and destroying do not.
 */
#include "skins/SkinColourReference.h"
#include "skins/ExpectedSkinTables.h"
#include "skins/SkinClientSetUp.h"
#include "skins/SkinTestSupport.h"

#include <gtest/gtest.h>

#include <optional>

using namespace tovi::test;
using VantLib::SkinColourReference;
namespace Ids = VantLib::SkinColourIds;

TEST (SkinColourReference, anIdTheStoreDoesNotHoldShowsLightGreyOrTheGivenFallback)
{
    const SkinColourReference plain ("ZoomBarKnobColour");
    const SkinColourReference withFallback ("InternalSkinWindowBackground", juce::Colour (0xff102030));

    EXPECT_EQ (plain.getColour().getARGB(), 0xffd3d3d3u);
    EXPECT_EQ (withFallback.getColour().getARGB(), 0xff102030u);
}

TEST (SkinColourReference, onlyConstructionCountsAUse)
{
    SkinStore store;
    // The entry is fetched again on each call, so the checks see the current count and not an
    // earlier copy.
    const auto uses = [&] { return entryOf (*store, Ids::Diagram_Lines).useCount; };

    // The optionals let the test end each reference at a chosen point and check the count after
    // that.
    std::optional<SkinColourReference> first;
    first.emplace (Ids::Diagram_Lines);
    EXPECT_EQ (uses(), 1) << "construction";

    std::optional<SkinColourReference> copy;
    copy.emplace (*first);
    EXPECT_EQ (uses(), 1) << "copy";

    store->readColours (makeSkinDocument ({{"Diagram_Lines", "ff010203", "1", {}}}), false);
    ASSERT_TRUE (deliverPendingMessages());
    // This must hold first: without a re-read that really happened, the unchanged count below
    // would prove nothing.
    ASSERT_EQ (copy->getColour().getARGB(), 0xff010203u);
    EXPECT_EQ (uses(), 1) << "re-read after a change";

    first.reset();
    copy.reset();
    EXPECT_EQ (uses(), 1) << "destruction";
}

TEST (SkinColourReference, referencesMadeBeforeAndAfterAPresetChangeAgreeOnceMessagesAreDelivered)
{
    SkinStore store;
    const auto client = productSkinClient();
    VantLib::SkinDb::setUpSkinClient (*store, client, nullptr);

    const SkinColourReference before (Ids::FlatDesign__Default_Background);
    const SkinColourReference copiedBefore (before);
    ASSERT_EQ (before.getColour().getARGB(), 0xff000000u) << "the Standard default";

    store->selectPreset (client, "Light Blue", false);
    // A reference built after the change reads the new colour at once, before any message is
    // delivered. The older ones are compared only after delivery.
    const SkinColourReference after (Ids::FlatDesign__Default_Background);
    EXPECT_EQ (after.getColour().getARGB(), 0xffc5cfeau);

    ASSERT_TRUE (deliverPendingMessages());
    EXPECT_EQ (before.getColour(), after.getColour());
    EXPECT_EQ (copiedBefore.getColour(), after.getColour());
}

TEST (SkinColourReference, anIdTheStoreDoesNotHoldKeepsItsColourThroughSkinChanges)
{
    SkinStore store;
    const auto client = productSkinClient();
    VantLib::SkinDb::setUpSkinClient (*store, client, nullptr);

    const SkinColourReference unknown ("VuMeterArrayComponentLabelColour", juce::Colour (0xff445566));
    const SkinColourReference known (Ids::Diagram_Background);

    store->selectPreset (client, "Earth Yellow", false);
    store->transformColours (VantLib::SkinDb::SkinStoreInternal::invert, client);
    // The document offers a colour for the very id the store does not hold. It must neither reach
    // the reference nor create an entry, which the null identifier at the end confirms.
    store->readColours (makeSkinDocument ({{"VuMeterArrayComponentLabelColour", "ff000000", "1", {}}}),
                        false);
    ASSERT_TRUE (deliverPendingMessages());

    // Inversion takes each channel from ff and keeps the alpha: f6 gives 09, fa gives 05 and e1
    // gives 1e. It also proves that the changes were delivered before the unknown reference is
    // checked.
    ASSERT_EQ (known.getColour().getARGB(), 0xff09051eu) << "the inverted Earth Yellow colour fff6fae1";
    EXPECT_EQ (unknown.getColour().getARGB(), 0xff445566u);
    EXPECT_EQ (entryOf (*store, "VuMeterArrayComponentLabelColour").colourId, juce::Identifier());
}

TEST (SkinColourReference, aNewHolderAfterTheLastReleaseSeesOnlyTheRegistrations)
{
    const auto client = productSkinClient();

    {
        // The inner scope releases the store and the reference before the next holder is made.
        // Everything changed here, including the use counted by the reference, must be gone
        // afterwards.
        SkinStore store;
        VantLib::SkinDb::setUpSkinClient (*store, client, nullptr);
        store->selectPreset (client, "Shades Of Gray", false);
        store->addRestoredClient (client.clientId);
        const SkinColourReference used (Ids::Diagram_Labels);
    }

    SkinStore fresh;
    const auto entries = fresh->getColourEntries();
    ASSERT_EQ (entries.size(), std::size (expectedRegistrations));

    for (size_t i = 0; i < entries.size(); ++i)
    {
        SCOPED_TRACE (expectedRegistrations[i].id);
        // The default is again the registered colour, not the Standard colour that the set-up
        // above had put in its place.
        EXPECT_EQ (entries[i].codeDefault.getARGB(), expectedRegistrations[i].colour);
        EXPECT_FALSE (entries[i].colourInitialized);
        EXPECT_EQ (entries[i].useCount, 0);
    }

    EXPECT_TRUE (fresh->getRestoredClients().isEmpty());
    EXPECT_TRUE (presetNamesOf (*fresh, client).isEmpty());
    EXPECT_EQ (fresh->getLastPresetSelected (fresh->getClient (client.clientId)), juce::String());
}

TEST (SkinColourReference, refreshingReadsTheStoreAtOnceWithoutCountingAUse)
{
    SkinStore store;
    const auto uses = [&] { return entryOf (*store, Ids::Diagram_Lines).useCount; };
    SkinColourReference known (Ids::Diagram_Lines);
    SkinColourReference unknown ("VuMeterArrayComponentLabelColour", juce::Colour (0xff445566));
    ASSERT_EQ (uses(), 1);

    // No messages are delivered in this test, so only the two refresh() calls can bring in the new
    // colour.
    store->readColours (makeSkinDocument ({{"Diagram_Lines", "ff010203", "1", {}}}), false);
    known.refresh();
    unknown.refresh();

    EXPECT_EQ (known.getColour().getARGB(), 0xff010203u) << "before any message is delivered";
    EXPECT_EQ (unknown.getColour().getARGB(), 0xff445566u);
    EXPECT_EQ (uses(), 1);
}
