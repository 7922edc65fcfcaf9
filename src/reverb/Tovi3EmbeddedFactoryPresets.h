#pragma once

#include <cstddef>

/** The archive of factory presets compiled into the plug-in (Tovi3FactoryPresetArchive's form).
    The preset generator, which makes the archive, builds on the processor without it and sees no
    bytes here.
*/
struct Tovi3EmbeddedFactoryPresets
{
    static const void* getData() noexcept;
    static size_t getSize() noexcept;
};
