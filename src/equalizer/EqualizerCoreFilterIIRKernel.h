#pragma once

#include "core/BasicPool.h"
#include "core/InheritablePool.h"
#include "equalizer/EqualizerCoreFilter.h"

#include <cstdint>
#include <memory>

namespace VantLib::Equalizer
{

/** What the audio thread runs for one band: the band's eight-channel gliding design, filtering
    the band's channels in place. Without a design (a band switched off) it passes audio through,
    so that the band fades out instead of stopping. A flat kernel (its design the identity) passes
    audio through as well and costs nothing; the band exchanges it when its gain leaves 0 dB.

    The kernel re-reads its band when the band asks for a glide: while it is the band's pending
    kernel, or its current kernel with none pending, its design glides to the band's live record
    and keeps its own order.
*/
class Core::Filter::IIRKernel final : public KernelProcessor::Kernel,
                                      public virtual InheritablePool<IIRKernel, 30, BasicPool>
{
public:
    /** Takes the design (null for an empty kernel), already given its first parameters at the
        band's glide generation; a flat kernel keeps its design but never runs it. */
    IIRKernel (std::unique_ptr<Dsp::Filter> designToRun, const Filter& bandToFollow,
               std::uint32_t glideGenerationSeen, bool isFlatDesign = false) noexcept;
    ~IIRKernel() override;

    void process (AudioView out, const AudioView* in) override;
    void processBlock (AudioView out, const AudioView* in) override;
    void reset() override;
    void updateParameters() override;
    bool isEquivalentTo (IIRKernel* other) override;
    bool isEmpty() override { return design == nullptr; }

    const Dsp::Filter* getDesign() const noexcept { return design.get(); }

    /** Whether the kernel leaves audio as it is: no design, or a flat one. */
    bool passesThrough() const noexcept { return design == nullptr || flat; }

private:
    bool shouldFollowBand() const noexcept;

    std::unique_ptr<Dsp::Filter> design;
    const Filter& band;
    std::uint32_t glideGeneration;
    const bool flat;
};

} // namespace VantLib::Equalizer
