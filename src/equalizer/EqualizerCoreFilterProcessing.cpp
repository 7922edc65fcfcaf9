#include "equalizer/EqualizerCoreFilter.h"

#include "equalizer/EqualizerCoreFilterIIRKernel.h"
#include "platform/VectorOps.h"

#include <cmath>

namespace VantLib::Equalizer
{

using Filter = Core::Filter;

namespace
{
constexpr int midMode = 1;
constexpr int sideMode = 2;
constexpr int firstSingleChannelMode = 3;
constexpr int lastSingleChannelMode = 10;

bool isFinite (const float* samples, int numSamples) noexcept
{
    float sum = 0.0f;

    for (int i = 0; i < numSamples; ++i)
        sum += samples[i];

    return std::isfinite (sum);
}
} // namespace

/** Work that still changes the band's sound: a fade, a kernel on its way, or a running design
    that is not flat. */
bool Filter::hasKernelWork() const noexcept
{
    const auto& processor = kernelProcessor;
    const auto* current = processor.getCurrentKernel();

    return processor.getTransitionCountdown() > 0 || processor.getNumIncomingKernels() > 0 ||
           processor.getPendingKernel() != nullptr || (current != nullptr && ! current->passesThrough()) ||
           parkedKernel.load() != nullptr;
}

bool Filter::isIdle() const noexcept
{
    return ! hasKernelWork();
}

/** Filters the block (channels in their mid/side form) through the band's kernels; input is
    scratch room for the band's input. */
void Filter::process (AudioView block, int numChannels, AudioView input) noexcept
{
    const int numSamples = (int) block.getNumSamples();

    for (int c = 0; c < numChannels; ++c)
        Platform::VectorOps::copy (input.getChannelPointer ((size_t) c), block.getChannelPointer ((size_t) c),
                                   numSamples);

    // "ThreadStarter" moves a parked kernel in: the ring's writer lock is not for this thread.
    if (parkedKernel.load() != nullptr && kernelQueueHasRoom())
        askForDeferredWork();

    // The processor silences a block without a current kernel; a band that has none (it was
    // idle) passes audio through instead, and has been skipped before this point.
    kernelProcessor.processBlock (block, nullptr);
    restoreUnfilteredChannels (block, numChannels, input);

    for (int c = 0; c < numChannels; ++c)
    {
        if (! isFinite (block.getChannelPointer ((size_t) c), numSamples))
        {
            outputInvalid.store (true);

            for (int k = 0; k < numChannels; ++k)
                Platform::VectorOps::copy (block.getChannelPointer ((size_t) k),
                                           input.getChannelPointer ((size_t) k), numSamples);

            kernelProcessor.jumpToPendingKernel();
            return;
        }
    }

    outputInvalid.store (false);
}

/** Copies back what the band's channel mode leaves alone. */
void Filter::restoreUnfilteredChannels (AudioView block, int numChannels, AudioView input) const noexcept
{
    const int mode = getMsMode();
    const int numSamples = (int) block.getNumSamples();

    const auto restore = [&] (int channel)
    {
        Platform::VectorOps::copy (block.getChannelPointer ((size_t) channel),
                                   input.getChannelPointer ((size_t) channel), numSamples);
    };

    if (mode == midMode || mode == sideMode)
    {
        // Mid lives in the left channel of an encoded pair, side in the right one.
        for (int pair = 0; pair < std::min (numMsPairs, numChannels / 2); ++pair)
            if (isMsChannelActive (pair))
                restore (2 * pair + (mode == midMode ? 1 : 0));
    }
    else if (mode >= firstSingleChannelMode && mode <= lastSingleChannelMode)
    {
        for (int c = 0; c < numChannels; ++c)
            if (c != mode - firstSingleChannelMode)
                restore (c);
    }
}

} // namespace VantLib::Equalizer
