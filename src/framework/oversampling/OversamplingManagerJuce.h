#pragma once

#include "framework/oversampling/OversamplingManager.h"

namespace VantLib
{

/** JUCE's own oversampling stages, up to factor 16; the filter settings do not apply. */
template <typename SampleType>
class OversamplingManagerJuce : public OversamplingManager<SampleType>
{
public:
    using OversamplingManager<SampleType>::OversamplingManager;

    int getAlgorithm() const override { return OverSamplingConfiguration::Juce; }
    juce::String getName() const override { return "Juce"; }
    bool supportsFilterSettings() const override { return false; }
    int getMaxFactorExponent() const override { return 4; }
};

} // namespace VantLib
