/*
 * Turns a scale's labelled and minor values into positions through virtual calls, so a derived
 * scale changes its ticks by overriding createTicks() or toPosition(). The tick arrays stay empty
 * until buildTicks() runs, and they keep that result until it runs again.
 */
#include "gui/widgets/FaderScale.h"

#include <sstream>

namespace VantLib
{
namespace
{
/** A value as a stream writes it by default ("0.2", "0.6" for 0.6000000000000001). */
juce::String streamText (double value)
{
    std::ostringstream stream;
    stream << value;
    return stream.str();
}
} // namespace

double FaderScale::toPosition (FaderValue value) const
{
    return value.value;
}

void FaderScale::createTicks (juce::Array<FaderValue>& labelValuesToFill, juce::StringArray& labelTexts,
                              juce::Array<FaderValue>& minorValuesToFill)
{
    double value = 0.0;

    // The last pass starts at 0.8 and adds minors near 0.85, 0.9 and 0.95, short of the end value.
    for (int i = 0; i < 5; ++i, value += 0.2)
    {
        labelValuesToFill.add ({value, false});
        labelTexts.add (streamText (value));

        for (auto minorStep : {0.05f, 0.1f, 0.15f})
            minorValuesToFill.add ({value + (double) minorStep, false});
    }

    // streamText() would write this value as "1", so the label is given literally.
    labelValuesToFill.add ({1.0, false});
    labelTexts.add ("1.0");
}

FaderValue FaderScale::fromPosition (double position) const
{
    return {position, false};
}

juce::String FaderScale::getText (FaderValue value, bool withUnit) const
{
    return juce::String (value.value) + (withUnit ? getUnit() : juce::String());
}

void FaderScale::buildTicks()
{
    labelValues.clearQuick();
    minorValues.clearQuick();
    allTickValues.clearQuick();
    majorPositions.clearQuick();
    minorPositions.clearQuick();
    snapPositions.clearQuick();
    labels.clearQuick();

    createTicks (labelValues, labels, minorValues);

    allTickValues.addArray (labelValues);
    allTickValues.addArray (minorValues);

    // Index i means the same tick in values, positions and labels only if createTicks() adds each
    // value with its text.
    for (const auto& v : labelValues)
        majorPositions.add (toPosition (v));

    for (const auto& v : minorValues)
        minorPositions.add (toPosition (v));

    snapPositions.addArray (majorPositions);
    snapPositions.addArray (minorPositions);
}

} // namespace VantLib
