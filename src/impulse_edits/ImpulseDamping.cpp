/*
 * Splits an impulse into three frequency bands, gives each its own exponential gain curve and sums
 * them in the caller's buffer. BandSplitter filters forwards and backwards in one scratch buffer,
 * so the phase shifts cancel and the bands stay aligned in the sum. ImpulseDamping::apply works in
 * decibels per second, which toDecibelsPerSecond derives from stored amounts.
 */
#include "impulse_edits/ImpulseDamping.h"

#include "dsp_filters/ButterworthDesigns.h"
#include "dsp_filters/FilterDesign.h"
#include "impulse_edits/SampleIndex.h"
#include "platform/VectorOps.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace VantLib
{
namespace
{
using Platform::VectorOps;

using HighPass = Dsp::FilterDesign<Dsp::Butterworth::Design::HighPass_new<1>, 1, Dsp::DirectFormII>;
using LowPass = Dsp::FilterDesign<Dsp::Butterworth::Design::LowPass<1>, 1, Dsp::DirectFormII>;

/** The two edge filters and what every band shares. */
class BandSplitter
{
public:
    BandSplitter (int impulseLength, double rate)
        : sampleRate (rate)
        , length (impulseLength)
        , work ((size_t) impulseLength + (size_t) truncateToIndex (rate, 0, std::numeric_limits<int>::max()))
    {
        // filter() finds its parameters through paramIndex, so the indices are looked up before
        // the first band.
        highPass.findParamIndices();
        lowPass.findParamIndices();
    }

    /** Adds the band between the edges (0: that side open) of source, decaying at
        decibelsPerSecond, into destination. */
    void addBand (double lowEdge, double highEdge, double decibelsPerSecond, const float* source,
                  float* destination)
    {
        // One second of silence after the impulse lets the filters ring out in both directions.
        std::fill (work.begin(), work.end(), 0.0f);
        VectorOps::copy (work.data(), source, length);

        filterForward (lowEdge, highEdge);
        // Filtering the reversed samples cancels the phase shift and applies the attenuation
        // twice, 6 dB instead of 3 dB at an edge. The second reversal restores the time order the
        // decay needs.
        std::reverse (work.begin(), work.end());
        filterForward (lowEdge, highEdge);
        std::reverse (work.begin(), work.end());

        // Gain factor per sample: -60 dB per second at 48000 Hz is -0.00125 dB per sample, so the
        // gain reaches 0.001 after 48000 samples. Positive amounts make the band grow.
        const double step = std::pow (10.0, decibelsPerSecond / sampleRate / 20.0);
        double gain = 1.0;

        for (int k = 0; k < length; ++k)
        {
            destination[k] += work[(size_t) k] * (float) gain;
            gain *= step;
        }
    }

private:
    void filterForward (double lowEdge, double highEdge)
    {
        if (lowEdge != 0.0)
            filter (highPass, lowEdge);

        if (highEdge != 0.0)
            filter (lowPass, highEdge);
    }

    void filter (Dsp::Filter& design, double frequency)
    {
        auto params = design.getDefaultParams();
        params[design.paramIndex[Dsp::idSampleRate]] = sampleRate;
        params[design.paramIndex[Dsp::idOrder]] = 1.0;
        params[design.paramIndex[Dsp::idFrequency]] = frequency;
        design.setParams (params);
        // Clears the filter memory, so that the end of one pass does not leak into the start of
        // the next.
        design.reset();

        float* channels[] = {work.data()};
        design.process ((int) work.size(), 1, channels);
    }

    HighPass highPass;
    LowPass lowPass;
    const double sampleRate;
    const int length;
    std::vector<float> work;
};
} // namespace

ImpulseDamping::Amounts ImpulseDamping::toDecibelsPerSecond (const Amounts& stored, bool oldFormat,
                                                             double durationSeconds)
{
    if (oldFormat)
        return stored;

    // The negated test also catches a NaN duration; the zero amounts make apply() leave the
    // impulse alone. Otherwise -30 dB over 2 seconds becomes -15 dB per second.
    if (! (durationSeconds > 0.0))
        return {};

    return {stored.low / durationSeconds, stored.mid / durationSeconds, stored.high / durationSeconds};
}

ImpulseDamping::Amounts ImpulseDamping::toCurrentFormat (const Amounts& decibelsPerSecond,
                                                         double durationSeconds)
{
    // -40 dB per second over 2 seconds would be -80 dB and is limited to -60.
    const auto total = [durationSeconds] (double perSecond)
    { return juce::jlimit (-maxAmount, maxAmount, perSecond * durationSeconds); };

    return {total (decibelsPerSecond.low), total (decibelsPerSecond.mid), total (decibelsPerSecond.high)};
}

bool ImpulseDamping::apply (juce::AudioBuffer<float>& impulse, const Amounts& decibelsPerSecond,
                            double lowMidFrequency, double midHighFrequency, double sampleRate,
                            const BuildCancellation& cancellation)
{
    if (decibelsPerSecond.isZero())
        return true;

    const int length = impulse.getNumSamples();
    BandSplitter splitter (length, sampleRate);
    std::vector<float> source ((size_t) length);

    struct Band
    {
        double lowEdge, highEdge, decibelsPerSecond;
    };

    const Band bands[] = {{0.0, lowMidFrequency, decibelsPerSecond.low},
                          {lowMidFrequency, midHighFrequency, decibelsPerSecond.mid},
                          {midHighFrequency, 0.0, decibelsPerSecond.high}};

    for (int ch = 0; ch < impulse.getNumChannels(); ++ch)
    {
        // The bands are filtered from this copy, because the channel itself is cleared and then
        // collects their sum.
        VectorOps::copy (source.data(), impulse.getReadPointer (ch), length);
        auto* destination = impulse.getWritePointer (ch);
        VectorOps::clear (destination, length);

        for (const auto& band : bands)
        {
            // The channel is already cleared here, so cancelling can leave it silent or with some
            // of its bands missing.
            if (cancellation.shouldExit())
                return false;

            splitter.addBand (band.lowEdge, band.highEdge, band.decibelsPerSecond, source.data(),
                              destination);
        }
    }

    return true;
}

} // namespace VantLib
