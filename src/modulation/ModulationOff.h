#pragma once

#include "modulation/Modulation.h"

namespace VantLib
{

/** The strategy that does nothing: a block passes unchanged. */
class ModulationOff : public Modulation
{
public:
    void prepare (int, int, int, double) override {}
    void reset() override {}
    void process (juce::dsp::AudioBlock<float>) override {}
    bool needsCompensationDelay() const override { return false; }
};

} // namespace VantLib
