#pragma once

#include <cstdint>

/** The VST 2 vendor-specific call (effVendorSpecific, with this index and value) with which a host
    asks whether the open editor's impulse view has built its display: 1 once it has, 0 while it
    builds or when no editor is open. The headless host's private query (the README's host section):
    before it takes the editor's picture it waits on it, as far as its time-out allows. */
struct EditorReadyQuery
{
    static constexpr std::int32_t index = 0x4b6c766e; // "Klvn", the manufacturer code
    static constexpr std::int32_t value = 0x496d7056; // "ImpV"
};
