/*
 * Splits a long convolution into up to three consecutive impulse segments, each run by a stage
 * with its own partition size, and sums what the stages produce. The plan made from the impulse
 * length decides which stages exist; preparing builds and loads them, and processing passes the
 * same inputs to each one present. The head stage exists after every successful prepare, so its
 * pointer also serves as the sign that the engine is ready.
 */
#include "convolution/MultiChannelConvolution.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>

namespace TOVICONVOLUTION4
{
namespace
{
constexpr int headLength = 1024;
constexpr int tailStart = 16384;
// The tail exists only from 3 x 16384 samples on; below that the middle stage covers the rest.
constexpr int longestWithoutTail = 3 * tailStart - 1;

// The stage must be initialised already. Its segment length is set before the channels are loaded,
// and every impulse channel must reach at least to segmentStart + segmentLength.
void loadStage (DLine& stage, const MultiChannelConvolution::StagePlan& stagePlan, int numImpulseChannels,
                const float* const* impulse)
{
    stage.setSegmentLength (stagePlan.segmentLength);

    for (int channel = 0; channel < numImpulseChannels; ++channel)
        stage.loadImpulseChannel (channel, impulse[channel] + stagePlan.segmentStart);
}
} // namespace

// Segments join without gap or overlap. For g = 5000 the middle stage takes 3976 samples from 1024
// on; for g = 49152 it stops at 16384 (15360 samples) and the tail takes the remaining 32768. A
// negative g counts as 0, and the head stays enabled.
MultiChannelConvolution::Plan MultiChannelConvolution::planStages (int g) noexcept
{
    Plan result;
    result[headStage] = {true, 7, 0, std::min (std::max (g, 0), headLength), 64};

    if (g > headLength)
    {
        const int end = g <= longestWithoutTail ? g : tailStart;
        result[middleStage] = {true, 10, headLength, end - headLength, 512};
    }

    if (g > longestWithoutTail)
        result[tailStage] = {true, 14, tailStart, g - tailStart, 8192};

    return result;
}

void MultiChannelConvolution::prepare (int numInputs, int numImpulseChannels, int numOutputs,
                                       const RoutingMatrix& newRouting, const float* const* impulse,
                                       int length)
{
    // The old stages go first, so old and new are not held in memory together.
    head.reset();
    middle.reset();
    tail.reset();

    nIn = numInputs;
    nIR = numImpulseChannels;
    nOut = numOutputs;
    impulseLength = length;
    routing = newRouting;
    plan = planStages (length);

    auto newHead = std::make_unique<HDLine>();
    const auto& headPlan = plan[headStage];
    newHead->init (headPlan.exponent, nIn, nIR, nOut, headPlan.partition, routing);
    loadStage (*newHead, headPlan, nIR, impulse);

    for (auto [index, stage] : {std::pair{middleStage, &middle}, std::pair{tailStage, &tail}})
    {
        const auto& stagePlan = plan[(size_t) index];

        if (! stagePlan.enabled)
            continue;

        auto newStage = std::make_unique<TDLine>();
        newStage->init (stagePlan.exponent, nIn, nIR, nOut, stagePlan.partition, routing);
        loadStage (*newStage, stagePlan, nIR, impulse);
        *stage = std::move (newStage);
    }

    // Set last: if building any stage throws, head stays null and process does nothing, even when
    // a middle stage is already in place.
    head = std::move (newHead);
}

void MultiChannelConvolution::process (bool clear, int numSamples, const float* const* inputs,
                                       float* const* outputs) noexcept
{
    if (numSamples < 1 || head == nullptr)
        return;

    // Denormal input or decaying tails must not slow the transforms down.
    const juce::ScopedNoDenormals noDenormals;

    // The first stage to run replaces the outputs (when asked to), the others add to them.
    if (tail != nullptr)
    {
        tail->process (clear, numSamples, inputs, outputs);
        clear = false;
    }

    if (middle != nullptr)
    {
        middle->process (clear, numSamples, inputs, outputs);
        clear = false;
    }

    head->process (clear, numSamples, inputs, outputs);
}

void MultiChannelConvolution::reset() noexcept
{
    if (head != nullptr)
        head->reset();

    if (tail != nullptr)
        tail->reset();

    if (middle != nullptr)
        middle->reset();
}

size_t MultiChannelConvolution::getMemoryBytes() const noexcept
{
    size_t total = 0;

    for (auto index : {headStage, middleStage, tailStage})
        if (const auto* stage = getStage (index))
            total += stage->getMemoryBytes();

    return total;
}

// Null for a stage that the plan left out, so callers must check.
const DLine* MultiChannelConvolution::getStage (StageIndex index) const noexcept
{
    switch (index)
    {
        case headStage:
            return head.get();
        case middleStage:
            return middle.get();
        case tailStage:
            return tail.get();
    }

    return nullptr;
}

} // namespace TOVICONVOLUTION4
