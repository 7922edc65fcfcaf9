#pragma once

#include "equalizer/EqualizerCoreFilter.h"

namespace VantLib::Equalizer
{

/** The band's side of its kernel processor: when a setter on the audio thread asks, the
    processor's thread "ThreadStarter" calls kernelNeeded, and the band realises its record there
    (designs from the pools, the new kernel handed over) and moves a parked kernel in. The band
    queues what it makes itself, so nothing is returned. */
class Core::Filter::DeferredWork final : public TransitionKernelProcessorCallback<IIRKernel>
{
public:
    explicit DeferredWork (Filter& bandToServe) noexcept
        : band (bandToServe)
    {
    }

    IIRKernel* kernelNeeded() override
    {
        band.runDeferredWork();
        return nullptr;
    }

    void syncKernel (IIRKernel*) override {}

private:
    Filter& band;
};

} // namespace VantLib::Equalizer
