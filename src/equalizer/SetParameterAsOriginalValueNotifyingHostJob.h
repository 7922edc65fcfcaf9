#pragma once

#include "core/BasicPool.h"
#include "core/InheritablePool.h"
#include "equalizer/EqualizerCore.h"
#include "framework/VantAudioProcessor.h"

namespace VantLib::Equalizer
{

/** Writes a band field's value once more where the processor runs its jobs (the audio thread, or
    its control thread while no blocks arrive), and tells the host again (Core::tellHost): the
    slope chooser leaves one behind so that the order it wrote is written again dueSamples later.

    Jobs come from a pool of 5, so creating, running and deleting one reaches the heap only while
    the pool warms up; execute neither allocates nor takes a lock of its own. */
class Core::SetParameterAsOriginalValueNotifyingHostJob final
    : public VantAudioProcessor::Job,
      public virtual InheritablePool<SetParameterAsOriginalValueNotifyingHostJob, 5, BasicPool>
{
public:
    /** value is in the field's own unit (an order, a frequency ...), as toControlValue takes it. */
    SetParameterAsOriginalValueNotifyingHostJob (VantAudioProcessor& processor, int parameterIndex,
                                                 float value, Core& core, int dueSamples) noexcept;

    void execute() override;

    VantAudioProcessor& processor;
    const int parameterIndex;
    const float value;
    Core& core;
};

} // namespace VantLib::Equalizer
