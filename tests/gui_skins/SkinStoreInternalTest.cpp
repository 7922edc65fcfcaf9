/*
 * Checks that shared holders of the skin store get one instance, which is freed when the last of
 * them goes.
 */
#include "gui/skins/SkinStoreInternal.h"

#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <optional>

using VantLib::SkinDb::SkinStoreInternal;
using Holder = juce::SharedResourcePointer<SkinStoreInternal>;

TEST (SkinStoreInternal, holdersShareOneInstanceAndTheLastOneDeletesIt)
{
    // Optionals let each holder be dropped at a chosen moment inside the counted block.
    std::optional<Holder> first, second;
    first.emplace();
    second.emplace();

    EXPECT_EQ (&first->get(), &second->get());
    EXPECT_EQ (first->getReferenceCount(), 2);

    {
        tovi::test::AllocationCounter counter;
        first.reset();
        EXPECT_EQ (counter.getDeallocations(), 0) << "deleted while still held";

        second.reset();
        EXPECT_EQ (counter.getDeallocations(), 1) << "not deleted by its last holder";
    }

    Holder fresh;
    EXPECT_EQ (fresh.getReferenceCount(), 1);
}
