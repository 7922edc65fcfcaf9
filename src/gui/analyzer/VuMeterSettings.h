#pragma once

#include "core/Settings.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace VantLib
{

/** The settings of a meter array that offers a range menu: the shown range ("DbRangeIdFrom",
    "DbRangeIdTo") and whether the RMS is referenced to a full-scale sine ("SinusWeightedId").
    The menu offers lower bounds from rangeMenuStart to rangeMenuMaximum in rangeMenuStep dB. */
class VuMeterSettings : public Settings
{
public:
    VuMeterSettings (const juce::Identifier& type, int rangeMenuStart, int rangeMenuStep,
                     int rangeMenuMaximum, float defaultDbFrom, float defaultDbTo);

    float getDbFrom() const { return getFloat (dbRangeIdFrom, defaultFrom); }
    float getDbTo() const { return getFloat (dbRangeIdTo, defaultTo); }
    bool isSineWeighted() const { return getBoolProperty (sinusWeightedId, false); }

    /** The range menu of the input and output meters; with withReference also the RMS reference.
        Choosing an item stores it and repaints target (if it still exists). */
    juce::PopupMenu createIOMeterSettingsMenu (juce::Component& target, bool withReference);

    /** The range menu of the gain-reduction meter: symmetric ranges of 3 to 12 dB (item ids 3,
        6, 9 and 12). */
    juce::PopupMenu createGainReductionMenuSymmetrical (juce::Component& target);

    static const juce::Identifier dbRangeIdFrom, dbRangeIdTo, sinusWeightedId;

private:
    const int menuStart, menuStep, menuMaximum;
    const float defaultFrom, defaultTo;
};

} // namespace VantLib
