/*
 * Turns a band and field into an index in the processor's parameter list, finds the parameter
 * there and writes normalised values to it. Both held writes end in writeHeld, which looks the
 * parameter up first, so an index without a parameter changes nothing.
 */
#include "gui/equalizer/BandParameterEdits.h"

#include "equalizer/BandFields.h"
#include "framework/VantAudioProcessor.h"
#include "gui/widgets/HeldParameterEdit.h"

namespace VantLib::Equalizer::GUI::BandParameterEdits
{

int getParameterIndex (const Core& core, int band, int field) noexcept
{
    // With first index 1 and 16 fields a band, field 3 of band 2 is 1 + 32 + 3 = 36. Nothing is
    // checked here.
    return core.getFirstParameterIndex() + band * numBandFields + field;
}

juce::AudioProcessorParameter* findParameter (const Core& core, int parameterIndex)
{
    auto* processor = core.getProcessor();

    if (processor == nullptr || parameterIndex < 0)
        return nullptr;

    const auto& parameters = processor->getParameters();
    return parameterIndex < parameters.size() ? parameters.getUnchecked (parameterIndex) : nullptr;
}

juce::AudioProcessorParameter* findBandParameter (const Core& core, int band, int field)
{
    // An index made from a band past the end could still hit some other parameter, so the band is
    // checked first.
    if (band < 0 || band >= core.getNumBands())
        return nullptr;

    return findParameter (core, getParameterIndex (core, band, field));
}

VantAudioProcessor* findVantProcessor (const Core& core)
{
    return dynamic_cast<VantAudioProcessor*> (core.getProcessor());
}

void write (juce::AudioProcessorParameter& parameter, float normalisedValue)
{
    // The value is set before the message, so listeners that read the parameter back see the new
    // one.
    parameter.setValue (normalisedValue);
    parameter.sendValueChangedMessageToListeners (normalisedValue);
}

void writeHeld (const Core& core, int parameterIndex, float normalisedValue)
{
    auto* parameter = findParameter (core, parameterIndex);

    if (parameter == nullptr)
        return;

    HeldParameterEdit::write (*parameter, findVantProcessor (core), normalisedValue);
}

void writeBandFieldHeld (const Core& core, int band, int field, float normalisedValue)
{
    if (band >= 0 && band < core.getNumBands())
        writeHeld (core, getParameterIndex (core, band, field), normalisedValue);
}

} // namespace VantLib::Equalizer::GUI::BandParameterEdits
