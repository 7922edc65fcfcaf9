#pragma once

#include <cstdint>

namespace VantLib
{

/** The VST 2 vendor-specific call (effVendorSpecific, with this index and value) with which a test
    host asks whether the report of state changes is at rest (StateChangeReport::isAtRest): 1 when
    no look at the state is owed, 0 while one is. Asked after the host has had the plug-in's
    messages delivered (effEditIdle), a 1 means that every report of the changes made so far has
    reached the host. No other host asks it. */
struct StateReportQuery
{
    static constexpr std::int32_t index = 0x4b6c766e; // "Klvn", the manufacturer code
    static constexpr std::int32_t value = 0x53745270; // "StRp"
};

} // namespace VantLib
