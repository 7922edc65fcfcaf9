/*
 * Prepares a kernel's modulation and splits its impulse into an early and a late half. setUp makes
 * the strategy and returns the cross-over, which split then applies to the samples before it
 * extends the routing to match. The cross-over is in samples, so both steps have to belong to the
 * same sample rate.
 */
#include "kernel/ModulationSetUp.h"

#include "kernel/CKernel.h"
#include "modulation/AmplitudeModulation.h"
#include "modulation/ModulationFactory.h"
#include "modulation/RandomModulation.h"

#include <cmath>

namespace VantLib
{
namespace
{
constexpr double longestCompensationMs = 200.0;

/** One more than the largest non-negative value of a field over the routing. */
template <typename Field>
int countOf (const ConvolutionRouting& routing, Field field) noexcept
{
    // Starting at -1 makes an empty routing count 0. Values 0, 1 and 1 count 2.
    int largest = -1;

    for (const auto& route : routing)
        largest = std::max (largest, route.*field);

    return largest + 1;
}
} // namespace

ModulationSetUp::CrossOver ModulationSetUp::makeCrossOver (const Settings& settings, bool compensated,
                                                           double sampleRate) noexcept
{
    CrossOver crossOver;
    crossOver.compensated = compensated;
    // The cast drops the fraction: 250 ms at 48000 Hz give 12000 samples.
    crossOver.delaySamples = (int) (std::max (0.0, settings.delayMs) * 0.001 * sampleRate);
    // A negative rise would make the early part grow without end; it acts as no fall at all.
    crossOver.fallPerSample = std::pow (10.0, (std::max (0.0, settings.risePerSecond) / sampleRate) / -20.0);

    if (compensated && settings.compensationDelayMs >= 0.0)
        crossOver.compensationSamples =
            (int) (std::min (settings.compensationDelayMs, longestCompensationMs) * 0.001 * sampleRate);

    return crossOver;
}

ModulationSetUp::CrossOver ModulationSetUp::setUp (CKernel& kernel, const Settings& settings, int numInputs,
                                                   int numOutputs)
{
    kernel.setModulationTarget (settings.target);
    kernel.setModulationInsertedBefore (settings.insertPosition < 1);

    auto modulation = ModulationFactory::create (settings.effect);
    // Taken before the move, which leaves modulation empty. The calls below rely on the kernel
    // keeping the object.
    auto* strategy = modulation.get();
    // A cast to the wrong kind gives null, so at most one typed view is set, and neither when the
    // modulation is off.
    kernel.setModulation (std::move (modulation), dynamic_cast<AmplitudeModulation*> (strategy),
                          dynamic_cast<RandomModulation*> (strategy));

    const auto& values = kernel.getSetUp();
    const auto crossOver = makeCrossOver (settings, strategy->needsCompensationDelay(), values.sampleRate);

    if (! values.renderOnly)
        strategy->prepare (values.maxBlockSize, std::max (numInputs, numOutputs),
                           crossOver.compensationSamples, values.sampleRate);

    return crossOver;
}

std::optional<ModulationSetUp::ChannelCounts>
ModulationSetUp::split (juce::AudioBuffer<float>& impulse, ConvolutionRouting& routing, ChannelCounts counts,
                        bool insertedBefore, const CrossOver& crossOver)
{
    // Read before splitImpulse, which doubles the channel count.
    const int numImpulseChannels = impulse.getNumChannels();
    splitImpulse (impulse, crossOver);

    // Fixed before the loop, which appends to the same routing and would otherwise never reach its
    // end.
    const auto numRoutes = routing.size();

    for (size_t i = 0; i < numRoutes; ++i)
    {
        // A copy, not a reference, since push_back may move the entries.
        auto late = routing[i];
        late.impulseChannel += numImpulseChannels;

        if (insertedBefore)
            late.input += counts.numInputs;
        else
            late.output += counts.numOutputs;

        routing.push_back (late);
    }

    // Counted from the routing itself, so gaps show up. With 2 outputs of which only output 0 is
    // routed, the late entry goes to output 2 and the count is 3 instead of 4, which is refused.
    const ChannelCounts doubled{countOf (routing, &ConvolutionRoute::input),
                                countOf (routing, &ConvolutionRoute::output)};
    const bool inputsDoubled =
        doubled.numInputs == 2 * counts.numInputs && doubled.numOutputs == counts.numOutputs;
    const bool outputsDoubled =
        doubled.numInputs == counts.numInputs && doubled.numOutputs == 2 * counts.numOutputs;

    if (countOf (routing, &ConvolutionRoute::impulseChannel) != 2 * numImpulseChannels ||
        impulse.getNumChannels() != 2 * numImpulseChannels || ! (inputsDoubled || outputsDoubled))
        return std::nullopt;

    return doubled;
}

void ModulationSetUp::splitImpulse (juce::AudioBuffer<float>& impulse, const CrossOver& crossOver)
{
    const int numChannels = impulse.getNumChannels();
    const int n = impulse.getNumSamples();
    const bool silent = impulse.hasBeenCleared();

    // The upper half starts silent: the late part is written from the delay on only.
    impulse.setSize (2 * numChannels, n, true, true);

    if (silent)
        return;

    // From here on there is no sample left to read ahead, so the late part is silent: 48000
    // samples with a compensation of 2400 end at 45600.
    const int end = n - crossOver.compensationSamples;

    for (int c = 0; c < numChannels; ++c)
    {
        float* early = impulse.getWritePointer (c);
        float* late = impulse.getWritePointer (numChannels + c);
        double gain = 1.0;

        // Before the delay the early part keeps its full level. At the delay itself the gain is
        // still 1, so the late part begins at 0.
        for (int k = crossOver.delaySamples; k < n; ++k)
        {
            const auto g = (float) gain;

            // The late part has to be taken before early[k] is scaled, and k has to run upwards so
            // that the samples read ahead are still unscaled. Uncompensated, a sample of 0.8 with
            // g = 0.75 splits into 0.2 late and 0.6 early, which add up to 0.8 again.
            if (! crossOver.compensated)
                late[k] = early[k] * (1.0f - g);
            else
                late[k] = k < end ? early[k + crossOver.compensationSamples] * std::sqrt (1.0f - g) : 0.0f;

            early[k] *= g;
            gain *= crossOver.fallPerSample;
        }
    }
}

} // namespace VantLib
