/*
 * Creates the host parameters of the bands and translates between a band and field pair and the
 * flat list that holds them. The list runs band by band, so a pair sits at numBandFields * band +
 * field, and tellHost and toControlValue take that position plus firstParameterIndex. Until
 * createParameters has filled the list, getParameter gives null and tellHost returns at once.
 */
#include "equalizer/BandFields.h"
#include "equalizer/EqualizerAudioProcessorParameter.h"
#include "equalizer/EqualizerCore.h"
#include "equalizer/EqualizerCoreFilter.h"
#include "equalizer/HostFieldConversions.h"

namespace VantLib::Equalizer
{

void Core::createParameters (bool bandFieldIdentifiers, const juce::String& prefix)
{
    jassert (parameters.empty());

    // The assertion above is gone in release builds, where a second call must still not add the
    // parameters twice.
    if (! parameters.empty())
        return;

    auto* processor = owner.getAudioProcessor();
    parameters.reserve ((size_t) (numBands * numBandFields));

    for (int band = 0; band < numBands; ++band)
    {
        for (int field = 0; field < numBandFields; ++field)
        {
            // With a processor, the index is the place the parameter is about to take at the end
            // of the processor's list; without one, it is counted on from firstParameterIndex.
            const int index = processor != nullptr ? processor->getParameters().size()
                                                   : firstParameterIndex + (int) parameters.size();
            const auto id = bandFieldIdentifiers
                                ? prefix + "B" + juce::String (band) + "T" + juce::String (field)
                                : juce::String (index);

            auto parameter = std::make_unique<EqualizerAudioProcessorParameter> (
                id, makeParameterName (band, field), *this, band, field);
            parameter->captureDefaultValue();
            // Taken before ownership moves on: the processor or ownedParameters owns the object,
            // while the parameters list only points to it.
            auto* added = parameter.get();
            parameters.push_back (added);

            if (processor != nullptr)
                processor->addParameter (parameter.release());
            else
                ownedParameters.push_back (std::move (parameter));
        }
    }
}

Core::EqualizerAudioProcessorParameter* Core::getParameter (int band, int field) const noexcept
{
    const auto index = (size_t) (numBandFields * band + field);

    // The field needs its own range check: field numBandFields of band 0 would otherwise land on
    // field 0 of band 1. A negative band is turned away before the wrapped index is used.
    if (band < 0 || field < 0 || field >= numBandFields || index >= parameters.size())
        return nullptr;

    return parameters[index];
}

juce::String Core::makeParameterName (int band, int field)
{
    const auto name = field >= 0 && field < numBandFields ? getBandFieldName (field) : juce::String ("-");
    return "Band " + juce::String (band + 1) + " " + name;
}

void Core::resetBand (int band)
{
    if (band >= 0 && band < numBands)
    {
        for (int field = 0; field < numBandFields; ++field)
        {
            if (auto* parameter = getParameter (band, field))
            {
                const float value = parameter->getDefaultValue();
                parameter->setValue (value);
                tellHost (firstParameterIndex + numBandFields * band + field, value);
            }
        }
    }

    bandListHasChanged();
    notifyChange();
}

void Core::tellHost (int parameterIndex, float value)
{
    const auto index = (size_t) (parameterIndex - firstParameterIndex);

    if (parameterIndex < firstParameterIndex || index >= parameters.size())
        return;

    // Where listeners may not be called, only a flag is set for the parameter; the value passed in
    // is not kept.
    if (mayWorkHere())
        parameters[index]->sendValueChangedMessageToListeners (value);
    else
        hostUpdatePending[index].store (true);
}

float Core::toControlValue (int parameterIndex, float nativeValue) const noexcept
{
    if (parameterIndex < firstParameterIndex)
        return 0.0f;

    // The quotient by numBandFields is the band and the remainder the field: a relative index of
    // numBandFields + 1 means field 1 of band 1.
    const int relative = parameterIndex - firstParameterIndex;

    if (relative / numBandFields >= numBands)
        return 0.0f;

    return HostFields::controlFromNative (relative % numBandFields, (double) nativeValue);
}

void Core::captureDefaultValues() noexcept
{
    for (auto* parameter : parameters)
        parameter->captureDefaultValue();
}

} // namespace VantLib::Equalizer
