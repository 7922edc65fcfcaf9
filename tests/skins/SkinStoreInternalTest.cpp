#include "skins/SkinStoreInternal.h"

#include <gtest/gtest.h>

#include <type_traits>

using VantLib::SkinDb::SkinStoreInternal;

// The store holds no colours yet; what the class itself settles is that there is one store per
// process: its holders make it themselves, and nobody can make a second one by copying it.
TEST (SkinStoreInternal, theProcessWideStoreCanBeMadeByItsHoldersButNeverCopied)
{
    static_assert (std::is_default_constructible_v<SkinStoreInternal>);
    static_assert (std::is_nothrow_destructible_v<SkinStoreInternal>);
    static_assert (! std::is_copy_constructible_v<SkinStoreInternal>);
    static_assert (! std::is_copy_assignable_v<SkinStoreInternal>);
    static_assert (! std::is_move_constructible_v<SkinStoreInternal>);
    static_assert (! std::is_move_assignable_v<SkinStoreInternal>);
}
