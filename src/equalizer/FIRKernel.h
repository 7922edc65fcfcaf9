#pragma once

#include "convolution/Convolution.h"
#include "core/BasicPool.h"
#include "core/InheritablePool.h"
#include "equalizer/EqualizerCoreFilter.h"
#include "equalizer/FIRConfiguration.h"
#include "exchange/TransitionKernelProcessor.h"

#include <array>
#include <memory>

namespace VantLib::Equalizer
{

/** The linear-phase kernel of the bands in phase mode 1: the product of their magnitude
    responses on a grid of frequencies, turned into a symmetric impulse, centred at tap K/2 of its
    K = 2^order taps, windowed and run through a convolution (time-domain below 256 taps,
    partitioned from there). Its delay is K/2 samples. With no such band it is a single windowed
    tap at K/2.

    The core configures it (bands, configuration, channels, oversampling) before it is handed to
    its processor; the build then reads only the kernel's own copies. The core keeps constructed
    kernels in stock, since construction allocates.
*/
class FIRKernel final : public TransitionKernelProcessor<FIRKernel>::KernelWithThreadInit,
                        public virtual InheritablePool<FIRKernel, 30, BasicPool>
{
public:
    /** Only the first bands of a core take part. */
    static constexpr int maxBands = 50;

    FIRKernel() = default;
    ~FIRKernel() override;

    void threadInit() override;
    void processBlock (AudioView out, const AudioView* in) override;
    void reset() override;
    bool isEquivalentTo (FIRKernel* other) override;
    bool isEmpty() override { return false; }

    /** The convolution the build made; null before. */
    Convolution<float>* getConvolution() const noexcept { return fir.get(); }

    std::array<Core::Filter::FilterParameter, maxBands> bandParameters;
    int lastBandIndex = -1;
    FIRConfiguration configuration;
    int oversamplingFactor = 1;
    int numChannels = 0;

private:
    std::unique_ptr<Convolution<float>> fir;

    JUCE_DECLARE_NON_COPYABLE (FIRKernel)
};

} // namespace VantLib::Equalizer
