#pragma once

#include "oversampling/FrequencyDomainFIRFilter.h"
#include "oversampling/ZeroStuffingOversamplingManager.h"

#include <memory>

namespace VantLib
{

/** Second generation: one linear-phase windowed-sinc low-pass per direction, run by a
    frequency-domain filter that adds no block delay, up to factor 256. With cut-off 1.0 at factor
    2 the kernel is a half-band filter.

    There is no minimum-phase design in this generation: with useMinimumPhase set it runs the same
    linear-phase filters and reports their latency.
*/
template <typename SampleType>
class OversamplingManagerGen2FIR : public ZeroStuffingOversamplingManager<SampleType>
{
public:
    using Filter = FrequencyDomainFIRFilter<SampleType>;
    using ZeroStuffingOversamplingManager<SampleType>::ZeroStuffingOversamplingManager;

    int getAlgorithm() const override { return OverSamplingConfiguration::GenerationV2FIR; }
    void reset() override;
    juce::String getName() const override { return "GenerationV2 Oversampling FIR"; }
    bool supportsFilterSettings() const override { return true; }
    int getMaxFactorExponent() const override { return 8; }

    /** Builds a new filter for each direction the configuration switches on (the others keep
        theirs, unused) and returns their delay in host samples: factor x bandlimitFilterSize taps
        delay by half that many raised-rate samples each. A kernel of fewer than 3 taps designs
        nothing: both directions then run unfiltered, without latency. */
    int prepare (int numChannelsToUse, int maxBlockSize, double sampleRate) override;

    const Filter* getUpFilter() const noexcept { return upFilter.get(); }
    const Filter* getDownFilter() const noexcept { return downFilter.get(); }

protected:
    void filterUp (SampleType* const* channels, int numChannelsToUse, int numSamples) noexcept override;
    void filterDown (SampleType* const* channels, int numChannelsToUse, int numSamples) noexcept override;

private:
    std::unique_ptr<Filter> upFilter, downFilter;
};

} // namespace VantLib
