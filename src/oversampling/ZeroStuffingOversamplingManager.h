#pragma once

#include "oversampling/OversamplingManager.h"

namespace VantLib
{

/** What both generations share: raising by zero-stuffing with gain `factor` into a raised-rate
    buffer the manager owns, lowering by taking the first sample of each group of `factor`, and
    a low-pass filter on each side that the configuration's filterUpsampled and filterDownsampled
    switch on.

    The filters always run the channel count they were prepared for: channels the caller leaves
    out are silent, so every channel's filter history stays in step.
*/
template <typename SampleType>
class ZeroStuffingOversamplingManager : public OversamplingManager<SampleType>
{
public:
    using Block = typename OversamplingManager<SampleType>::Block;
    using OversamplingManager<SampleType>::OversamplingManager;

    /** At factor 1 or below, or before any preparation, a block over buffer itself. Otherwise
        the zero-stuffed signal of the first numChannelsToUse channels, low-passed when
        filterUpsampled is set. Like JUCE's stages it never grows on the audio thread: samples
        beyond the prepared block size are left out (callers cut longer blocks into pieces). */
    Block processUp (juce::AudioBuffer<SampleType>& buffer, int numChannelsToUse, int numSamples) override;

    /** Low-passes the raised signal when filterDownsampled is set and writes every factor-th
        sample back into buffer, within the sizes processUp used; does nothing at factor 1 or
        below or before any preparation. */
    void processDown (juce::AudioBuffer<SampleType>& buffer, int numChannelsToUse, int numSamples) override;

protected:
    /** Grows the raised-rate buffer to numChannelsToUse x (maxBlockSize x factor) and takes
        numChannelsToUse as the filters' channel count. For prepare. */
    void prepareRaisedBuffer (int numChannelsToUse, int maxBlockSize);

    /** Low-pass numChannelsToUse raised-rate channels in place, or leave them when the direction has
        no filter. */
    virtual void filterUp (SampleType* const* channels, int numChannelsToUse, int numSamples) noexcept = 0;
    virtual void filterDown (SampleType* const* channels, int numChannelsToUse, int numSamples) noexcept = 0;

private:
    void growRaisedBuffer (int numChannelsToUse, int numSamples);

    juce::AudioBuffer<SampleType> oversampledBuffer;
    int filterChannels = 0;
};

} // namespace VantLib
