#pragma once

#include "exchange/TransitionKernelProcessor.h"

namespace VantLib::Equalizer
{

/** The linear-phase kernel of the bands in phase mode 1. The core keeps constructed ones in
    stock; one that was given no bands builds nothing and passes audio through. */
class FIRKernel final : public TransitionKernelProcessor<FIRKernel>::KernelWithThreadInit
{
public:
    FIRKernel() = default;
    ~FIRKernel() override { stopBuild(); }

    void threadInit() override {}
    void processBlock (AudioView, const AudioView*) override {}
    void reset() override {}
    bool isEquivalentTo (FIRKernel* other) override { return other != nullptr; }
    bool isEmpty() override { return true; }
};

} // namespace VantLib::Equalizer
