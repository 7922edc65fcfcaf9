#include "framework/InternalCallbacks.h"

#include <cmath>

namespace VantLib
{
namespace
{
/** A value a host sends back may have passed through text or another precision, and the
    parameter's own conversions; closer than this it is the loaded value. No control moves a
    value by so little. */
constexpr float sameValueTolerance = 1.0e-5f;
} // namespace

VantAudioProcessor::InternalCallbacks::InternalCallbacks (VantAudioProcessor& owner)
    : processor (&owner)
{
    processor->addListener (this);
}

VantAudioProcessor::InternalCallbacks::~InternalCallbacks()
{
    processor->removeListener (this);
}

void VantAudioProcessor::InternalCallbacks::audioProcessorParameterChanged (juce::AudioProcessor*,
                                                                            int parameterIndex, float)
{
    // The announcement of loaded values after a state load is no change by the user.
    if (processor->parameterRefreshThread.load() == juce::Thread::getCurrentThreadId())
        return;

    const bool byUser = openGestures.load() > 0 ||
                        (processor->isPresetSettling() && movesAwayFromLoadedValue (parameterIndex));
    processor->markActivePresetModified (byUser);
}

void VantAudioProcessor::InternalCallbacks::audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*,
                                                                                       int)
{
    ++openGestures;
}

void VantAudioProcessor::InternalCallbacks::audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*,
                                                                                     int)
{
    // An end without its begin never leaves the count below zero.
    for (auto open = openGestures.load(); open > 0 && ! openGestures.compare_exchange_weak (open, open - 1);)
    {
    }
}

void VantAudioProcessor::InternalCallbacks::rememberLoadedValues()
{
    const juce::ScopedLock sl (loadedValuesLock);
    const auto& parameters = processor->getParameters();

    if (loadedValues == nullptr)
    {
        numLoadedValues = parameters.size();
        loadedValues = std::make_unique<std::atomic<float>[]> ((size_t) numLoadedValues);
    }

    for (int i = 0; i < juce::jmin (numLoadedValues, parameters.size()); ++i)
        loadedValues[(size_t) i].store (parameters.getUnchecked (i)->getValue());

    hasLoadedValues = true;
}

bool VantAudioProcessor::InternalCallbacks::movesAwayFromLoadedValue (int parameterIndex) const noexcept
{
    if (! hasLoadedValues.load() || ! juce::isPositiveAndBelow (parameterIndex, numLoadedValues))
        return true;

    // The value as the parameter keeps it: a host's value within a step of a stepped parameter
    // is that step.
    const auto& parameters = processor->getParameters();

    if (! juce::isPositiveAndBelow (parameterIndex, parameters.size()))
        return true;

    const auto value = parameters.getUnchecked (parameterIndex)->getValue();
    return std::abs (value - loadedValues[(size_t) parameterIndex].load()) > sameValueTolerance;
}

} // namespace VantLib
