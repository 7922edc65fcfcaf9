/*
 * Turns an algorithm number into a concrete oversampling manager and hands it to the caller
 * through out. The short overload only supplies the configuration's own algorithm, so the mapping
 * lives in a single switch. The assignment destroys whatever manager out held, along with its
 * filters and history, and the new one has no filters until its prepare has run.
 */
#include "oversampling/OversamplingManager.h"

#include "oversampling/OversamplingManagerGen1.h"
#include "oversampling/OversamplingManagerGen2FIR.h"
#include "oversampling/OversamplingManagerJuce.h"

namespace VantLib
{

template <typename SampleType>
void OversamplingManager<SampleType>::create (std::unique_ptr<OversamplingManager>& out,
                                              OverSamplingConfiguration& configuration)
{
    create (out, configuration, configuration.algorithm);
}

template <typename SampleType>
void OversamplingManager<SampleType>::create (std::unique_ptr<OversamplingManager>& out,
                                              OverSamplingConfiguration& configuration, int algorithm)
{
    switch (algorithm)
    {
        case OverSamplingConfiguration::GenerationV2FIR:
            out = std::make_unique<OversamplingManagerGen2FIR<SampleType>> (configuration);
            break;
        case OverSamplingConfiguration::Juce:
            out = std::make_unique<OversamplingManagerJuce<SampleType>> (configuration);
            break;
        // Unknown numbers end here as well, so every call leaves a manager in out.
        default:
            out = std::make_unique<OversamplingManagerGen1<SampleType>> (configuration);
            break;
    }
}

template class OversamplingManager<float>;
template class OversamplingManager<double>;

} // namespace VantLib
