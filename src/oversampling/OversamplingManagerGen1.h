#pragma once

#include "convolution/Convolution.h"
#include "dsp_filters/ButterworthDesigns.h"
#include "dsp_filters/FilterDesign.h"
#include "oversampling/ZeroStuffingOversamplingManager.h"

#include <memory>

namespace VantLib
{

/** First generation, up to factor 256: per direction either a linear-phase windowed-sinc FIR
    run by a convolution (time domain; with the configuration's usePartitionedConvolution, the
    partitioned kind from 256 taps), or with useMinimumPhase a Butterworth IIR low-pass, which
    adds no latency.

    Each mode keeps its filters while the other is in use.
*/
template <typename SampleType>
class OversamplingManagerGen1 : public ZeroStuffingOversamplingManager<SampleType>
{
public:
    /** A linear-phase filter of one direction. */
    struct FirStage
    {
        int delay = 0; ///< the kernel's group delay in raised-rate samples
        bool usePartitionedConvolution = false;
        std::unique_ptr<Convolution<SampleType>> convolution;
    };

    static constexpr int maxIirOrder = 50;
    static constexpr int maxIirChannels = 16;

    /** The one class serves both precisions. */
    using IirDesign =
        Dsp::FilterDesign<Dsp::Butterworth::Design::LowPass<maxIirOrder>, maxIirChannels, Dsp::DirectFormII>;

    using ZeroStuffingOversamplingManager<SampleType>::ZeroStuffingOversamplingManager;

    int getAlgorithm() const override { return OverSamplingConfiguration::GenerationV1; }
    void reset() override;
    juce::String getName() const override { return "GenerationV1"; }
    bool supportsFilterSettings() const override { return true; }
    int getMaxFactorExponent() const override { return 8; }

    /** For the directions the configuration switches on: with useMinimumPhase, new Butterworth
        designs of minimumPhaseOrder at cutOffNyquist x the host Nyquist frequency, and latency 0;
        otherwise FIR stages loaded with a kernel of factor x bandlimitFilterSize taps, each
        delaying by half its length in raised-rate samples. A direction without a design (order
        above 50 or more than 16 channels for the IIR, more than 64 channels for the partitioned
        convolution, a kernel below 3 taps) runs unfiltered. */
    int prepare (int numChannelsToUse, int maxBlockSize, double sampleRateToUse) override;

    const FirStage* getUpFirStage() const noexcept { return upFirStage.get(); }
    const FirStage* getDownFirStage() const noexcept { return downFirStage.get(); }
    const IirDesign* getUpIirDesign() const noexcept { return upIirDesign.get(); }
    const IirDesign* getDownIirDesign() const noexcept { return downIirDesign.get(); }

protected:
    void filterUp (SampleType* const* channels, int numChannelsToUse, int numSamples) noexcept override;
    void filterDown (SampleType* const* channels, int numChannelsToUse, int numSamples) noexcept override;

private:
    /** Loads the stage (made when missing) with a new kernel of `length` taps; returns its
        latency in host samples. A length of 0, or a set-up the convolution refuses, removes the
        stage. */
    int prepareFirStage (std::unique_ptr<FirStage>& stage, int numChannelsToUse, int length,
                         int maxRaisedBlock);

    /** Designs the kernel and hands it to a convolution of the right kind; false when the
        convolution refuses the set-up. */
    bool designFirStage (FirStage& stage, int numChannelsToUse, int length, int maxRaisedBlock);

    /** The Butterworth low-pass for numChannels, or null when the design cannot hold it. */
    static std::unique_ptr<IirDesign> createIirDesign (int numChannels, int factor, int order,
                                                       double sampleRate, double cutOffNyquist);

    void filter (FirStage* stage, IirDesign* design, SampleType* const* channels, int numChannelsToUse,
                 int numSamples) const noexcept;

    std::unique_ptr<FirStage> upFirStage, downFirStage;
    std::unique_ptr<IirDesign> upIirDesign, downIirDesign;
};

} // namespace VantLib
