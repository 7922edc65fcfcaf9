#pragma once

#include "convolution/ConvolutionRoute.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <optional>

namespace VantLib
{

class CKernel;

/** The two steps of a kernel build that prepare its modulation: the strategy with its settings,
    and the split of the impulse into an early part, which falls away after a delay, and a late
    part, which rises as its complement, so that one of the two can be modulated alone.
*/
struct ModulationSetUp
{
    /** The build's modulation parameters, as the settings hold them. */
    struct Settings
    {
        int target = 1;                    // "ModulationTarget": 1 none, 2 early, 3 late, 4 whole
        double risePerSecond = 3.0;        // "ModulationRise", dB per second
        double delayMs = 250.0;            // "ModulationDelayMs"
        int insertPosition = 1;            // "ModulationInsertPosition": below 1 before the convolution
        int effect = 1;                    // "ModulationEffect"
        double compensationDelayMs = 50.0; // "PhaseCancellationCompensationDelayMs"
    };

    /** Where and how the two parts cross over, in samples of the kernel's rate. */
    struct CrossOver
    {
        int delaySamples = 0;
        double fallPerSample = 1.0;
        int compensationSamples = 0;

        /** With compensation the late part rises with sqrt (1 - g) and is taken
            compensationSamples early, to line up with the random modulation's delay. */
        bool compensated = false;
    };

    struct ChannelCounts
    {
        int numInputs = 0;
        int numOutputs = 0;
    };

    /** The cross-over for the settings: a negative delay starts at once and a negative rise
        does not fall; the compensation counts only when the strategy asks for it, limited to
        0..200 ms. */
    static CrossOver makeCrossOver (const Settings& settings, bool compensated, double sampleRate) noexcept;

    /** Gives the kernel a new strategy of the chosen kind, its typed views, target and insert
        position, and prepares the strategy for the larger of the input and output counts (it
        runs on the inputs when inserted before the convolution), unless the kernel is
        render-only. Returns the cross-over for the split. */
    static CrossOver setUp (CKernel& kernel, const Settings& settings, int numInputs, int numOutputs);

    /** Whether a build splits the impulse for the target. */
    static bool needsSplit (int target) noexcept { return target == 2 || target == 3; }

    /** Doubles the impulse's channels (the upper half, cleared, takes the late part of the lower
        half) and appends to the routing one entry per entry for the late part: from the same
        input to extra outputs (modulation after the convolution) or from extra inputs to the
        same outputs (before). Returns the new counts, or nothing when the doubled routing does
        not double exactly the inputs or the outputs; the doubled routing stays either way. */
    static std::optional<ChannelCounts> split (juce::AudioBuffer<float>& impulse, ConvolutionRouting& routing,
                                               ChannelCounts counts, bool insertedBefore,
                                               const CrossOver& crossOver);

    /** The early part falls from the delay on by the fall factor per sample; the late part is
        what the early part lost. */
    static void splitImpulse (juce::AudioBuffer<float>& impulse, const CrossOver& crossOver);
};

} // namespace VantLib
