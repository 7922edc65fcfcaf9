#pragma once

#include "framework/oversampling/OversamplingManager.h"

namespace VantLib
{

/** First generation: FIR low-pass filters (or a minimum-phase IIR), up to factor 256. */
template <typename SampleType>
class OversamplingManagerGen1 : public OversamplingManager<SampleType>
{
public:
    using OversamplingManager<SampleType>::OversamplingManager;

    int getAlgorithm() const override { return OverSamplingConfiguration::GenerationV1; }
    juce::String getName() const override { return "GenerationV1"; }
    bool supportsFilterSettings() const override { return true; }
    int getMaxFactorExponent() const override { return 8; }
};

} // namespace VantLib
