#pragma once

#include "core/Settings.h"

#include <functional>

namespace VantLib
{

/** How a level control attached to a meter maps levels to pixels: in decibels or as linear
    amplitude ("DimensionType" 2 or 1; any other type maps everything to 0), between two bounds,
    along an axis that runs upwards ("isYDimension") or to the right. */
class AudioLevelDisplayDimension : public Settings
{
public:
    AudioLevelDisplayDimension();

    /** (level in dB, axis length in pixels) -> position on the axis. */
    using ToDisplay = std::function<double (double decibels, double length)>;

    /** (position, axis length, the value for minus infinity) -> level in dB. */
    using FromDisplay = std::function<double (double position, double length, double minusInfinity)>;

    /** The converters take the settings as they are now. */
    ToDisplay createConverterFromLogarithmicToDisplay() const;
    FromDisplay createConverterFromDisplayToLogarithmic() const;

    enum DimensionType
    {
        linear = 1,
        decibels = 2
    };

    static const juce::Identifier dimensionType, linearFrom, linearTo, isYDimension, dbFrom, dbTo;

private:
    struct Axis
    {
        int type;
        double from, to;
        bool upwards;
    };

    Axis readAxis() const;
};

} // namespace VantLib
