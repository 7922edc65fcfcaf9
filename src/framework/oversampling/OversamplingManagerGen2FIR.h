/*
 * Contributes only fixed answers about this variant to the inherited manager, whose constructors
 * it takes over unchanged.
 */
#pragma once

#include "framework/oversampling/OversamplingManager.h"

namespace VantLib
{

/** Second generation: half-band FIR stages, up to factor 256. */
template <typename SampleType>
class OversamplingManagerGen2FIR : public OversamplingManager<SampleType>
{
public:
    using OversamplingManager<SampleType>::OversamplingManager;

    int getAlgorithm() const override { return OverSamplingConfiguration::GenerationV2FIR; }
    juce::String getName() const override { return "GenerationV2 Oversampling FIR"; }
    bool supportsFilterSettings() const override { return true; }
    // An exponent, not a factor: 8 stands for 2^8 = 256.
    int getMaxFactorExponent() const override { return 8; }
};

} // namespace VantLib
