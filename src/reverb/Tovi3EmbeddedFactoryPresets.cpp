/*
 * Supplies the address and the byte count of the built-in preset archive, which
 * getFactoryPresetNames passes on as a pair.
 */
#include "reverb/Tovi3EmbeddedFactoryPresets.h"

#include "Tovi3FactoryPresetData.h"

const void* Tovi3EmbeddedFactoryPresets::getData() noexcept
{
    return Tovi3FactoryPresetData::FactoryPresets_bin;
}

size_t Tovi3EmbeddedFactoryPresets::getSize() noexcept
{
    return static_cast<size_t> (Tovi3FactoryPresetData::FactoryPresets_binSize);
}
