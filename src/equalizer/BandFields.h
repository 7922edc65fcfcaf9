#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace VantLib::Equalizer
{

/** The 16 fields every band exposes as host parameters; the host parameter at
    first + 16 * band + field belongs to that field of that band. */
enum BandField
{
    filterTypeField = 0,
    frequencyField,
    qField,
    gainField,
    bandwidthField,
    unusedField5,
    slopeField,
    orderField,
    rippleDbField,
    stopBandDbField,
    transitionWidthField,
    unusedField11,
    unusedField12,
    unusedField13,
    msModeField,
    bypassField,
    numBandFields
};

/** The band frequency range, mapped logarithmically onto the host control. */
constexpr double lowestBandFrequency = 10.0;
constexpr double highestBandFrequency = 48000.0;

/** The field's name ("-" for the unused ones); empty outside 0 to 15. */
juce::String getBandFieldName (int field);

/** The value a band reset gives the field (bypass as 0 or 1); nothing for the unused fields and
    outside 0 to 15. */
std::optional<double> getBandFieldResetValue (int field);

/** A band's channel mode: 0 all channels, 1 mid, 2 side, 3 + k the single channel k. */
juce::String getChannelModeName (int channelMode);

} // namespace VantLib::Equalizer
