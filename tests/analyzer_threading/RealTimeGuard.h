#pragma once

#include "support/AllocationCounter.h"

#include <memory>

namespace tovi::test
{

/** Arms the real-time guard on the calling thread until the returned object goes: every heap
    call the thread makes from here on is counted. Audio-thread tests arm it in this one place, so
    that a guard for blocking locks and waits can be armed beside the counter. */
inline std::unique_ptr<AllocationCounter> armRealTimeGuard()
{
    return std::make_unique<AllocationCounter>();
}

} // namespace tovi::test
