// The generator makes the archive of factory presets, so the processor it builds on carries none.

#include "reverb/Tovi3EmbeddedFactoryPresets.h"

const void* Tovi3EmbeddedFactoryPresets::getData() noexcept
{
    return nullptr;
}

size_t Tovi3EmbeddedFactoryPresets::getSize() noexcept
{
    return 0;
}
