/*
 * Turns the stored axis settings into two functions, one from level to position and one back. Both
 * start from readAxis and capture its result by value, so a converter stays usable without the
 * settings object but needs to be created again after a change.
 */
#include "gui/analyzer/AudioLevelDisplayDimension.h"

#include <cmath>

namespace VantLib
{

const juce::Identifier AudioLevelDisplayDimension::dimensionType ("DimensionType");
const juce::Identifier AudioLevelDisplayDimension::linearFrom ("LinearFrom");
const juce::Identifier AudioLevelDisplayDimension::linearTo ("LinearTo");
const juce::Identifier AudioLevelDisplayDimension::isYDimension ("isYDimension");
const juce::Identifier AudioLevelDisplayDimension::dbFrom ("DbFrom");
const juce::Identifier AudioLevelDisplayDimension::dbTo ("DbTo");

AudioLevelDisplayDimension::AudioLevelDisplayDimension()
    : Settings ("AudioLevelDisplayDimension")
{
}

// Each type has its own pair of bounds, so switching types does not overwrite the other pair. An
// unknown type reads the decibel bounds, but the converters reject it before using them.
AudioLevelDisplayDimension::Axis AudioLevelDisplayDimension::readAxis() const
{
    const int type = getInt (dimensionType, decibels);
    const bool isLinear = type == linear;
    return {type, getDoubleProperty (isLinear ? linearFrom : dbFrom, isLinear ? 0.0 : -60.0),
            getDoubleProperty (isLinear ? linearTo : dbTo, isLinear ? 1.0 : 0.0),
            getBoolProperty (isYDimension, true)};
}

AudioLevelDisplayDimension::ToDisplay
AudioLevelDisplayDimension::createConverterFromLogarithmicToDisplay() const
{
    const auto axis = readAxis();

    if (axis.type != linear && axis.type != decibels)
        return [] (double, double) { return 0.0; };

    return [axis] (double level, double length)
    {
        const double value = axis.type == linear ? std::pow (10.0, level / 20.0) : level;
        // On an upward axis from -60 to 0 dB that is 200 pixels long, -15 dB has a share of 0.75
        // and lands at 50, counted from the top. Levels outside the bounds are not clamped and
        // fall outside the axis.
        const double share = (value - axis.from) / (axis.to - axis.from);
        return (axis.upwards ? 1.0 - share : share) * length;
    };
}

AudioLevelDisplayDimension::FromDisplay
AudioLevelDisplayDimension::createConverterFromDisplayToLogarithmic() const
{
    const auto axis = readAxis();

    if (axis.type != linear && axis.type != decibels)
        return [] (double, double, double) { return 0.0; };

    return [axis] (double position, double length, double minusInfinity)
    {
        // Undoes the mapping above: position 50 of 200 gives 0.75 and so -15 dB.
        const double share = (axis.upwards ? length - position : position) / length;
        const double value = axis.from + (axis.to - axis.from) * share;

        if (axis.type == decibels)
            return value;

        // A linear axis can reach zero or below, where the logarithm has no finite value, so the
        // caller's substitute is returned there; 0.5 gives about -6.02 dB.
        const double amplitude = juce::jmax (0.0, value);
        return amplitude == 0.0 ? minusInfinity : 20.0 * std::log10 (amplitude);
    };
}

} // namespace VantLib
