/*
 * Runs one band's design in place and lets it catch up with the band's live record. Each process
 * call first checks whether the kernel's glide generation lags the band's; if so, and if this
 * kernel is the one to follow, the design gets new parameters before the base class handles the
 * block. The generation is stored only after a successful read, so a missed read is retried.
 */
#include "equalizer/EqualizerCoreFilterIIRKernel.h"

#include "dsp_filters/Filter.h"

#include <array>

namespace VantLib::Equalizer
{

using IIRKernel = Core::Filter::IIRKernel;

IIRKernel::IIRKernel (std::unique_ptr<Dsp::Filter> designToRun, const Filter& bandToFollow,
                      std::uint32_t glideGenerationSeen, bool isFlatDesign) noexcept
    : design (std::move (designToRun))
    , band (bandToFollow)
    , glideGeneration (glideGenerationSeen)
    , flat (isFlatDesign && design != nullptr)
{
}

IIRKernel::~IIRKernel() = default;

void IIRKernel::process (AudioView out, const AudioView* in)
{
    if (shouldFollowBand())
        updateParameters();

    Kernel::process (out, in);
}

void IIRKernel::processBlock (AudioView out, const AudioView*)
{
    if (passesThrough())
        return;

    // The pointer array lives on the stack, so building it allocates nothing. Of a 10-channel
    // block, 8 channels are filtered and the last 2 stay untouched.
    constexpr int maxChannels = 8;
    std::array<float*, maxChannels> channels{};
    const int numChannels = std::min (maxChannels, (int) out.getNumChannels());

    for (int c = 0; c < numChannels; ++c)
        channels[(size_t) c] = out.getChannelPointer ((size_t) c);

    design->process ((int) out.getNumSamples(), numChannels, channels.data());
}

void IIRKernel::reset()
{
    if (design != nullptr)
        design->reset();
}

void IIRKernel::updateParameters()
{
    if (design == nullptr)
        return;

    // Read before the record: if the generation rises in between, the kernel keeps the older
    // number and glides again later instead of missing the change.
    const auto generation = band.getGlideGeneration();
    FilterParameter live;

    // A setter is writing the record: the glide starts at the next block.
    if (! band.readLiveParameters (live))
        return;

    // The order never changes inside a kernel; a new order makes a new kernel.
    if (const int orderIndex = design->paramIndex[Dsp::idOrder]; orderIndex >= 0)
        live.order = static_cast<int> (design->params[orderIndex]);

    applyParameters (*design, live);
    glideGeneration = generation;
}

bool IIRKernel::isEquivalentTo (IIRKernel* other)
{
    if (other == nullptr)
        return false;

    if (design == nullptr || other->design == nullptr)
        return design == nullptr && other->design == nullptr;

    if (flat != other->flat)
        return false;

    if (design->equalizerType != other->design->equalizerType)
        return false;

    // Exact comparison, so a NaN on either side makes the kernels differ.
    for (int i = 0; i < Dsp::Params::maxParams; ++i)
        if (! (design->params[i] == other->design->params[i]))
            return false;

    return true;
}

bool IIRKernel::shouldFollowBand() const noexcept
{
    if (design == nullptr || owner == nullptr || glideGeneration == band.getGlideGeneration())
        return false;

    // While another kernel is pending, the current one is not retargeted.
    auto* pending = owner->getPendingKernel();
    return pending == this || (pending == nullptr && owner->getCurrentKernel() == this);
}

} // namespace VantLib::Equalizer
