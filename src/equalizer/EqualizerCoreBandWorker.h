#pragma once

#include "core/WakeUpSignal.h"
#include "equalizer/EqualizerCore.h"

namespace VantLib::Equalizer
{

/** The core's one thread "ThreadStarter": realises what setters on the audio thread left to it,
    for every band of the core (new designs from the pools, the new kernel handed over, a parked
    kernel moved in). A band asks by setting its flag and waking the thread, which neither locks
    nor allocates nor waits; requests that come while the thread is busy count as one. The thread
    sleeps until woken, and the core stops it before it destroys the bands. */
class Core::BandWorker final : public juce::Thread
{
public:
    explicit BandWorker (Core& coreToServe);
    ~BandWorker() override;

    /** Any thread, the audio thread included. */
    void wake() noexcept { wakeUp.signal(); }

    void run() override;

private:
    Core& core;
    WakeUpSignal wakeUp{this};

    JUCE_DECLARE_NON_COPYABLE (BandWorker)
};

} // namespace VantLib::Equalizer
