#pragma once

#include "core/BasicPool.h"
#include "core/InheritablePool.h"
#include "equalizer/EqualizerCore.h"
#include "framework/VantAudioProcessor.h"

namespace VantLib::Equalizer
{

/** Lays the core out with one of its default layouts where the processor runs its jobs (the
    audio thread), then resets every band through its host parameters so that the host hears of
    the new values (from the message thread, see Core::tellHost). Deleted jobs go back to a pool
    of 5: running and deleting one reaches the heap only while the pool warms up. */
class EQResetJob final : public VantAudioProcessor::Job,
                         public virtual InheritablePool<EQResetJob, 5, BasicPool>
{
public:
    EQResetJob (int layout, Core& core) noexcept;

    void execute() override;

    const int layout;
    Core& core;
};

} // namespace VantLib::Equalizer
