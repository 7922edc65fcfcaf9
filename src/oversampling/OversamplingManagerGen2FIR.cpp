/*
 * Runs the raised signal through one frequency-domain FIR per direction, working in place on the
 * base class's buffer. The prepare step designs a single windowed-sinc kernel and builds both
 * directions' filters from it, so up and down share the same response and delay. The processing
 * hooks only forward to those filters, and a direction without a filter passes its samples
 * unchanged.
 */
#include "oversampling/OversamplingManagerGen2FIR.h"

#include "oversampling/WindowedSinc.h"

#include <vector>

namespace VantLib
{
namespace
{
template <typename Filter, typename SampleType>
void filterInPlace (Filter* filter, SampleType* const* channels, int numChannels, int numSamples) noexcept
{
    if (filter == nullptr)
        return;

    // The block only refers to the channel memory, and passing it as input and output makes the
    // filter overwrite the samples.
    const juce::dsp::AudioBlock<SampleType> block (channels, (size_t) numChannels, (size_t) numSamples);
    filter->process (block, block);
}
} // namespace

template <typename SampleType>
void OversamplingManagerGen2FIR<SampleType>::reset()
{
    if (upFilter != nullptr)
        upFilter->reset();

    if (downFilter != nullptr)
        downFilter->reset();
}

template <typename SampleType>
int OversamplingManagerGen2FIR<SampleType>::prepare (int numChannelsToUse, int maxBlockSize, double)
{
    this->prepareRaisedBuffer (numChannelsToUse, maxBlockSize);

    const int currentFactor = this->factor;
    const int length = getStageKernelLength (currentFactor, this->bandlimitFilterSize);

    // Both filters have to go here; one left from an earlier prepare would keep running with a
    // kernel for other settings.
    if (length == 0)
    {
        upFilter.reset();
        downFilter.reset();
        return 0;
    }

    std::vector<SampleType> kernel ((size_t) length);
    // Factor 2 with filter size 64 gives 128 taps and a delay of 64 raised samples, so 32 host
    // samples per direction.
    const int delay = designStageKernel (kernel.data(), length, currentFactor, this->cutOffNyquist);
    // Scaling with the factor keeps each filter block at 64 host samples, for instance 256 raised
    // samples at factor 4.
    const int blockSize = 64 * currentFactor;
    int totalLatency = 0;

    if (this->configuration->filterUpsampled)
    {
        upFilter = std::make_unique<Filter> (kernel.data(), length, blockSize, numChannelsToUse);
        totalLatency += delay / currentFactor;
    }

    if (this->configuration->filterDownsampled)
    {
        downFilter = std::make_unique<Filter> (kernel.data(), length, blockSize, numChannelsToUse);
        totalLatency += delay / currentFactor;
    }

    return totalLatency;
}

template <typename SampleType>
void OversamplingManagerGen2FIR<SampleType>::filterUp (SampleType* const* channels, int numChannelsToUse,
                                                       int numSamples) noexcept
{
    filterInPlace (upFilter.get(), channels, numChannelsToUse, numSamples);
}

template <typename SampleType>
void OversamplingManagerGen2FIR<SampleType>::filterDown (SampleType* const* channels, int numChannelsToUse,
                                                         int numSamples) noexcept
{
    filterInPlace (downFilter.get(), channels, numChannelsToUse, numSamples);
}

template class OversamplingManagerGen2FIR<float>;
template class OversamplingManagerGen2FIR<double>;

} // namespace VantLib
