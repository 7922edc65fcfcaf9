/*
 * Performs a delayed parameter write: the constructor stores the target and the delay, and execute
 * converts the value to a control value, sets the parameter and then informs the host.
 */
#include "equalizer/SetParameterAsOriginalValueNotifyingHostJob.h"

namespace VantLib::Equalizer
{

Core::SetParameterAsOriginalValueNotifyingHostJob::SetParameterAsOriginalValueNotifyingHostJob (
    VantAudioProcessor& processorToTell, int index, float valueToWrite, Core& coreOfBand, int delay) noexcept
    : processor (processorToTell)
    , parameterIndex (index)
    , value (valueToWrite)
    , core (coreOfBand)
{
    // Assigned in the body because dueSamples is an inherited member; negative delays become 0.
    dueSamples = juce::jmax (0, delay);
}

void Core::SetParameterAsOriginalValueNotifyingHostJob::execute()
{
    const auto& parameters = processor.getParameters();

    if (parameterIndex < 0 || parameterIndex >= parameters.size())
        return;

    const auto normalised = core.toControlValue (parameterIndex, value);
    auto* parameter = parameters.getUnchecked (parameterIndex);
    // JUCE's setValue does not notify the host, hence the separate tellHost call.
    parameter->setValue (normalised);
    core.tellHost (parameterIndex, normalised);
}

} // namespace VantLib::Equalizer
