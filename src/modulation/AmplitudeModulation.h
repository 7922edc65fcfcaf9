#pragma once

#include "modulation/Modulation.h"
#include "modulation/TremoloDsp.h"

namespace VantLib
{

/** The tremolo as a kernel's modulation strategy. The processor reaches the tremolo's settings
    through getTremolo between blocks. */
class AmplitudeModulation : public Modulation
{
public:
    void prepare (int maxBlockSize, int numChannels, int compensationDelaySamples,
                  double sampleRate) override;
    void reset() override { tremolo.reset(); }
    void process (juce::dsp::AudioBlock<float> block) override { tremolo.process (block); }
    bool needsCompensationDelay() const override { return false; }

    TremoloDsp& getTremolo() noexcept { return tremolo; }

private:
    TremoloDsp tremolo;
};

} // namespace VantLib
