#pragma once

#include <cstdint>

namespace tovi::test
{
/** RawLatency.so answers the VST 2 vendor-specific call (effVendorSpecific) with this index by
    asking its host, with the opcode in the call's value (audioMasterGetVendorString or
    audioMasterGetProductString), to write its name to the call's pointer, and 1. */
struct HostNameRequest
{
    static constexpr std::int32_t index = 0x486f7374; // "Host"
};
} // namespace tovi::test
