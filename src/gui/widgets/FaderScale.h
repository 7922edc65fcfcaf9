#pragma once

#include "gui/widgets/FaderValue.h"

#include <juce_core/juce_core.h>

namespace VantLib
{

/** What a fader's positions (0 to 1) mean: values and texts, the default value, a snapping step
    and the ticks with their labels. The base maps positions to themselves and, once
    buildTicks() has run, offers ticks every 0.2 with minor ticks every 0.05.
*/
class FaderScale
{
public:
    FaderScale() = default;
    virtual ~FaderScale() = default;

    virtual double toPosition (FaderValue value) const;

    /** Fills the three arrays (given empty) with the labelled values, their texts and the minor
        values. */
    virtual void createTicks (juce::Array<FaderValue>& labelValuesToFill, juce::StringArray& labelTexts,
                              juce::Array<FaderValue>& minorValuesToFill);

    virtual FaderValue fromPosition (double position) const;

    /** The value as text, followed directly by getUnit() when withUnit is set. */
    virtual juce::String getText (FaderValue value, bool withUnit) const;

    virtual juce::String getUnit() const { return {}; }
    virtual FaderValue getDefaultValue() const { return {}; }

    /** The value rounded to the scale's interval; the base leaves it as it is. */
    virtual FaderValue snapToInterval (FaderValue value) const { return value; }

    /** Asks createTicks() for the ticks and works out their positions. */
    void buildTicks();

    const juce::Array<FaderValue>& getLabelValues() const noexcept { return labelValues; }
    const juce::Array<FaderValue>& getMinorValues() const noexcept { return minorValues; }
    const juce::Array<FaderValue>& getAllTickValues() const noexcept { return allTickValues; }
    const juce::Array<double>& getMajorPositions() const noexcept { return majorPositions; }
    const juce::Array<double>& getMinorPositions() const noexcept { return minorPositions; }

    /** Major then minor positions: the order in which a fader tries them when snapping. */
    const juce::Array<double>& getSnapPositions() const noexcept { return snapPositions; }
    const juce::StringArray& getLabels() const noexcept { return labels; }

    /** The step of snapToInterval() in the scale's own unit; 0 for none. */
    double interval = 0.0;

private:
    juce::Array<FaderValue> labelValues, minorValues, allTickValues;
    juce::Array<double> majorPositions, minorPositions, snapPositions;
    juce::StringArray labels;

    JUCE_DECLARE_NON_COPYABLE (FaderScale)
};

} // namespace VantLib
