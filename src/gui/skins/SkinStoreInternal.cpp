/*
 * Defines the store's constructor and destructor out of line, both defaulted.
 */
#include "gui/skins/SkinStoreInternal.h"

namespace VantLib::SkinDb
{

SkinStoreInternal::SkinStoreInternal() = default;

SkinStoreInternal::~SkinStoreInternal() = default;

} // namespace VantLib::SkinDb
