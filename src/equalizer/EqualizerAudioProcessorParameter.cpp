/*
 * Translates one field of one band between the band's own units, the host's 0 to 1 scale and text.
 * Reading converts the band's current value; writing stores the converted value in the band and
 * then lets the core request a kernel and announce the change. Text is made with the same
 * conversions as writing, and is read back by comparing names or through the core's own mapping.
 * The methods branch on the field index, so a change to one field's conversion has to be carried
 * through reading, writing and both text directions.
 */
#include "equalizer/EqualizerAudioProcessorParameter.h"

#include "core/FrequencyText.h"
#include "equalizer/BandFields.h"
#include "equalizer/EqualizerCoreFilter.h"
#include "equalizer/FilterTypes.h"
#include "equalizer/HostFieldConversions.h"

#include <cmath>

namespace VantLib::Equalizer
{

namespace
{
/** NaN gives nothing; anything else is clamped to 0 ... 1. */
bool acceptHostValue (float& x) noexcept
{
    // Tested before the clamp because NaN fails every comparison and would pass through jlimit
    // unchanged.
    if (std::isnan (x))
        return false;

    x = juce::jlimit (0.0f, 1.0f, x);
    return true;
}

// A text has to be returned for any input, so NaN is shown as 0, whereas setValue ignores it.
float displayable (float x) noexcept
{
    return acceptHostValue (x) ? x : 0.0f;
}

bool matchesIgnoringCase (const juce::String& text, const juce::String& name)
{
    // An empty name matches nothing; otherwise empty text would select the first entry without a
    // name.
    return name.isNotEmpty() && text.equalsIgnoreCase (name);
}
} // namespace

using Parameter = Core::EqualizerAudioProcessorParameter;

Parameter::EqualizerAudioProcessorParameter (const juce::String& parameterId,
                                             const juce::String& parameterName, Core& owner, int band,
                                             int field)
    : juce::AudioProcessorParameterWithID (juce::ParameterID (parameterId, 1), parameterName)
    , core (owner)
    , bandIndex (band)
    , fieldIndex (field)
{
}

float Parameter::getValue() const
{
    auto& band = core.getBand (bandIndex);

    switch (fieldIndex)
    {
        // The channel mode is asked from the band directly; the other used fields are converted
        // from its parameter set below.
        case msModeField:
            return HostFields::controlFromMsMode (band.getMsMode());
        case unusedField5:
        case unusedField11:
        case unusedField12:
        case unusedField13:
            return 0.0f;
        default:
            break;
    }

    return HostFields::controlFromBand (fieldIndex, band.readParametersAsSet());
}

void Parameter::setValue (float x)
{
    // Leaves the band untouched on NaN, and no change is announced.
    if (! acceptHostValue (x))
        return;

    auto& band = core.getBand (bandIndex);

    switch (fieldIndex)
    {
        case filterTypeField:
            // The type can decide whether the band sounds, so the core is also told that its list
            // of bands changed. Bypass does the same below.
            band.setType (HostFields::typeFromControl (x));
            core.bandListHasChanged();
            break;
        case frequencyField:
            band.setFrequency (HostFields::frequencyFromControl (x));
            break;
        case qField:
            band.setQ (HostFields::qFromControl (x));
            break;
        case gainField:
            band.setGain (HostFields::gainFromControl (x));
            break;
        case bandwidthField:
            band.setBandwidth (HostFields::bandwidthFromControl (x));
            break;
        case slopeField:
            band.setSlope (HostFields::slopeFromControl (x));
            break;
        case orderField:
            band.setOrder (HostFields::orderFromControl (x));
            break;
        case rippleDbField:
            band.setRippleDb (HostFields::rippleFromControl (x));
            break;
        case stopBandDbField:
            band.setStopBandDb (HostFields::stopBandFromControl (x));
            break;
        case transitionWidthField:
            band.setTransitionWidth (HostFields::transitionWidthFromControl (x));
            break;
        case msModeField:
            band.setMsMode (HostFields::msModeFromControl (x));
            break;
        case bypassField:
            band.setBypass (HostFields::isBypassed (x));
            core.bandListHasChanged();
            break;
        default:
            break;
    }

    // Comes after the write because a kernel is made from the band's stored values; a request made
    // earlier could pick up the old ones.
    core.requestLinearPhaseKernelFor (band);
    core.notifyChange();
}

juce::String Parameter::getName (int maximumStringLength) const
{
    // A negative length counts as 0 and gives an empty name.
    return makeParameterName (bandIndex, fieldIndex).substring (0, juce::jmax (0, maximumStringLength));
}

int Parameter::getNumSteps() const
{
    return fieldIndex == filterTypeField ? HostFields::numTypeSteps
                                         : juce::AudioProcessorParameter::getNumSteps();
}

bool Parameter::isDiscrete() const
{
    // Only the filter type is presented as stepped. Channel mode and bypass also take separate
    // values, but the host sees them as continuous controls.
    return fieldIndex == filterTypeField;
}

juce::String Parameter::getText (float normalisedValue, int) const
{
    const float x = displayable (normalisedValue);

    switch (fieldIndex)
    {
        case filterTypeField:
            return getFilterTypeName (HostFields::typeFromControl (x));
        case frequencyField:
            return frequencyToText (HostFields::frequencyFromControl (x));
        case qField:
            return juce::String (HostFields::qFromControl (x), 2);
        case gainField:
        {
            const double gain = HostFields::gainFromControl (x);
            // One decimal from 10 dB up, two below: 12 gives "12.0dB" and 3.5 gives "3.50dB". The
            // test uses the signed value, so -12 gives "-12.00dB".
            return juce::String (gain, gain >= 10.0 ? 1 : 2) + "dB";
        }
        case bandwidthField:
            return juce::String (HostFields::bandwidthFromControl (x), 2) + "Oct.";
        case slopeField:
            return juce::String (HostFields::slopeFromControl (x), 2);
        case orderField:
            return juce::String (HostFields::orderFromControl (x));
        case rippleDbField:
            return juce::String (HostFields::rippleFromControl (x), 2);
        case stopBandDbField:
            return juce::String (HostFields::stopBandFromControl (x), 2);
        case transitionWidthField:
            return juce::String (HostFields::transitionWidthFromControl (x), 2);
        case msModeField:
            return getChannelModeName (HostFields::msModeFromControl (x));
        case bypassField:
            return HostFields::isBypassed (x) ? "Off (bypassed)" : "On";
        default:
            return "-";
    }
}

float Parameter::getValueForText (const juce::String& text) const
{
    const auto trimmed = text.trim();

    switch (fieldIndex)
    {
        case filterTypeField:
            // Takes the first type whose name matches. Text that matches none gives 0, since the
            // return value has no way to report a failure.
            for (int type = 0; type <= HostFields::lastNamedType; ++type)
                if (matchesIgnoringCase (trimmed, getFilterTypeName (type)))
                    return HostFields::controlFromType (type);

            return 0.0f;

        case msModeField:
            for (int mode = 0; mode <= HostFields::maxMsMode; ++mode)
            {
                const auto modeName = getChannelModeName (mode);

                // Names end at mode 10, so the search stops there even if maxMsMode is higher, and
                // typing "unknown" cannot match a mode.
                if (modeName == "unknown")
                    break;

                if (matchesIgnoringCase (trimmed, modeName))
                    return HostFields::controlFromMsMode (mode);
            }

            return 0.0f;

        case bypassField:
            // Any text other than the one for bypass, "On" included, means that the band is not
            // bypassed.
            return matchesIgnoringCase (trimmed, "Off (bypassed)") ? 1.0f : 0.0f;

        case frequencyField:
        {
            // "1.00kHz" and "1 kHz" as the texts show them, "250.0Hz" and a bare number in hertz.
            const double number = trimmed.getDoubleValue();
            // Strips the number to leave the unit: "1.5 kHz" leaves "kHz" and gives 1.5 * 1000 =
            // 1500 Hz, while "250.0Hz" leaves "Hz" and stays 250. Only a unit starting with k
            // scales the number.
            const auto unit = trimmed.trimCharactersAtStart ("0123456789.+-eE ").trimStart();
            const double hertz = unit.startsWithIgnoreCase ("k") ? number * 1000.0 : number;
            return core.toControlValue (
                core.getFirstParameterIndex() + numBandFields * bandIndex + fieldIndex, (float) hertz);
        }

        default:
            // Parsing stops at the first character that is not part of the number, so "3.50dB"
            // gives 3.5 and text without a number gives 0. For band 2 and field 3 the index is the
            // first one plus 16 * 2 + 3 = 35.
            return core.toControlValue (core.getFirstParameterIndex() + numBandFields * bandIndex +
                                            fieldIndex,
                                        (float) trimmed.getDoubleValue());
    }
}

} // namespace VantLib::Equalizer
