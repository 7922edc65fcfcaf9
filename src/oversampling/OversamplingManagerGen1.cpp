/*
 * Low-pass filters the zero-stuffed signal on the way up and again on the way down, with either a
 * linear-phase FIR or a Butterworth IIR per direction. The prepare step sizes the raised buffer,
 * then builds the filters of the selected mode for the directions that are switched on. The base
 * class later calls filterUp and filterDown, which both end in one shared routine that picks the
 * mode from useMinimumPhase on every call. That flag should therefore change only together with a
 * new prepare, or the other mode's older filters would run.
 */
#include "oversampling/OversamplingManagerGen1.h"

#include "convolution/TimeConvolution.h"
#include "oversampling/WindowedSinc.h"

namespace VantLib
{
namespace
{
// Below this many taps the time-domain convolution costs less than the partitioned one.
constexpr int partitionedKernelLength = 256;
} // namespace

template <typename SampleType>
void OversamplingManagerGen1<SampleType>::reset()
{
    // Both modes are cleared, whichever is in use, because the idle mode's filters stay alive and
    // could otherwise come back with old history.
    for (auto* stage : {upFirStage.get(), downFirStage.get()})
        if (stage != nullptr && stage->convolution != nullptr)
            stage->convolution->reset();

    for (auto* design : {upIirDesign.get(), downIirDesign.get()})
        if (design != nullptr)
            design->reset();
}

template <typename SampleType>
int OversamplingManagerGen1<SampleType>::prepare (int numChannelsToUse, int maxBlockSize,
                                                  double sampleRateToUse)
{
    // The base class filters inside this buffer, so it is sized before any filter is built for the
    // same channel count.
    this->prepareRaisedBuffer (numChannelsToUse, maxBlockSize);
    const auto& settings = *this->configuration;
    const int currentFactor = this->factor;

    // The two modes are exclusive within one prepare. This branch leaves the FIR stages as they
    // are, and the branch below leaves the IIR designs as they are.
    if (this->useMinimumPhase)
    {
        if (settings.filterUpsampled)
            upIirDesign = createIirDesign (numChannelsToUse, currentFactor, this->minimumPhaseOrder,
                                           sampleRateToUse, this->cutOffNyquist);

        if (settings.filterDownsampled)
            downIirDesign = createIirDesign (numChannelsToUse, currentFactor, this->minimumPhaseOrder,
                                             sampleRateToUse, this->cutOffNyquist);

        return 0;
    }

    const int length = getStageKernelLength (currentFactor, this->bandlimitFilterSize);
    // The convolution runs on raised samples, so its block limit scales too: 512 host samples at
    // factor 4 become 2048.
    const int maxRaisedBlock = maxBlockSize * currentFactor;
    int totalLatency = 0;

    // The directions run one after the other, so their delays add up. A direction that is switched
    // off adds nothing, and its stage is left alone.
    if (settings.filterUpsampled)
        totalLatency += prepareFirStage (upFirStage, numChannelsToUse, length, maxRaisedBlock);

    if (settings.filterDownsampled)
        totalLatency += prepareFirStage (downFirStage, numChannelsToUse, length, maxRaisedBlock);

    return totalLatency;
}

template <typename SampleType>
int OversamplingManagerGen1<SampleType>::prepareFirStage (std::unique_ptr<FirStage>& stage,
                                                          int numChannelsToUse, int length,
                                                          int maxRaisedBlock)
{
    if (length == 0)
    {
        stage.reset();
        return 0;
    }

    if (stage == nullptr)
    {
        stage = std::make_unique<FirStage>();
        // The choice is copied once, when the stage is made. Later prepares reuse the stage and
        // this copy until the stage is removed.
        stage->usePartitionedConvolution = this->configuration->usePartitionedConvolution;
    }

    // A convolution that cannot take the set-up (more than 64 channels in the partitioned kind)
    // would silence the signal: the direction runs unfiltered instead.
    if (! designFirStage (*stage, numChannelsToUse, length, maxRaisedBlock))
    {
        stage.reset();
        return 0;
    }

    // A reused convolution may still hold the tail of earlier audio, so its history is cleared
    // once the new kernel is in.
    stage->convolution->reset();
    // The delay is counted in raised samples and reported in host samples. With factor 4 and
    // filter size 64 the kernel has 256 taps and a delay of 128, which gives 32 host samples for
    // this direction and 64 when both are on.
    return stage->delay / this->factor;
}

template <typename SampleType>
bool OversamplingManagerGen1<SampleType>::designFirStage (FirStage& stage, int numChannelsToUse, int length,
                                                          int maxRaisedBlock)
{
    auto kernel = std::make_unique<juce::AudioBuffer<SampleType>> (1, length);
    // The length is at least 3 here, as prepareFirStage has already turned away 0, so the design
    // returns a real delay and not -1.
    stage.delay = designStageKernel (kernel->getWritePointer (0), length, this->factor, this->cutOffNyquist);

    using Kind = Convolution<SampleType>;

    if (stage.usePartitionedConvolution)
    {
        // At filter size 64, factor 2 gives 128 taps and the time-domain kind, while factor 4
        // gives 256 taps and the partitioned kind. The object is replaced only when the kind
        // changes; otherwise it just takes the new kernel.
        const int wanted = length < partitionedKernelLength ? Kind::timeDomainType : Kind::partitionedType;

        if (stage.convolution == nullptr || stage.convolution->getType() != wanted)
            Kind::create (stage.convolution, wanted);
    }
    else if (stage.convolution == nullptr)
    {
        stage.convolution = std::make_unique<TimeConvolution<SampleType>>();
    }

    // Without a routing list the one-channel kernel serves every channel.
    return stage.convolution->prepare (numChannelsToUse, numChannelsToUse, std::move (kernel), nullptr,
                                       maxRaisedBlock);
}

template <typename SampleType>
std::unique_ptr<typename OversamplingManagerGen1<SampleType>::IirDesign>
OversamplingManagerGen1<SampleType>::createIirDesign (int numChannels, int factor, int order,
                                                      double sampleRate, double cutOffNyquist)
{
    // Null is a valid result: prepare stores it in place of the earlier design, and filter then
    // passes the samples through. Order 50 with 16 channels is the largest set-up accepted.
    if (order > maxIirOrder || numChannels > maxIirChannels)
        return nullptr;

    auto design = std::make_unique<IirDesign>();
    design->findParamIndices();
    auto params = design->getDefaultParams();
    // The design works at the raised rate while the corner is set from the host rate. For a 48000
    // Hz host, factor 4 and cutOffNyquist 0.5, that is a 192000 Hz design with its corner at 12000
    // Hz.
    params[design->paramIndex[Dsp::idSampleRate]] = factor * sampleRate;
    params[design->paramIndex[Dsp::idFrequency]] = 0.5 * sampleRate * cutOffNyquist;
    params[design->paramIndex[Dsp::idOrder]] = order;
    design->reset();
    design->setParams (params);
    return design;
}

template <typename SampleType>
void OversamplingManagerGen1<SampleType>::filter (FirStage* stage, IirDesign* design,
                                                  SampleType* const* channels, int numChannelsToUse,
                                                  int numSamples) const noexcept
{
    // A missing filter of the active mode never falls back to the other mode; the samples stay as
    // they are. The configuration's per-direction switches are not tested here, because the base
    // class checks them before calling.
    if (this->useMinimumPhase)
    {
        if (design != nullptr)
            design->process (numSamples, numChannelsToUse, channels);
    }
    else if (stage != nullptr && stage->convolution != nullptr)
    {
        stage->convolution->process (numSamples, channels, numChannelsToUse);
    }
}

template <typename SampleType>
void OversamplingManagerGen1<SampleType>::filterUp (SampleType* const* channels, int numChannelsToUse,
                                                    int numSamples) noexcept
{
    filter (upFirStage.get(), upIirDesign.get(), channels, numChannelsToUse, numSamples);
}

template <typename SampleType>
void OversamplingManagerGen1<SampleType>::filterDown (SampleType* const* channels, int numChannelsToUse,
                                                      int numSamples) noexcept
{
    filter (downFirStage.get(), downIirDesign.get(), channels, numChannelsToUse, numSamples);
}

template class OversamplingManagerGen1<float>;
template class OversamplingManagerGen1<double>;

} // namespace VantLib
