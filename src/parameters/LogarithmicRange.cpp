/*
 * Converts between a value and its 0 to 1 position by interpolating between the logarithms of the
 * two ends.
 */
#include "parameters/LogarithmicRange.h"

#include <cmath>

namespace VantLib
{

LogarithmicRange::RemapFunction LogarithmicRange::createConvertFrom0To1Func()
{
    return [] (float start, float end, float proportion)
    {
        const auto logStart = std::log ((double) start);
        const auto value = (float) std::exp (logStart + proportion * (std::log ((double) end) - logStart));
        // Rounding in exp and the cast to float can land just past an end, hence the clamp.
        return juce::jlimit (start, end, value);
    };
}

LogarithmicRange::RemapFunction LogarithmicRange::createConvertTo0To1Func()
{
    return [] (float start, float end, float value)
    {
        // Returning here keeps 0 and negative values away from std::log.
        if (value <= start)
            return 0.0f;

        if (value >= end)
            return 1.0f;

        const auto logStart = std::log ((double) start);
        return (float) ((std::log ((double) value) - logStart) / (std::log ((double) end) - logStart));
    };
}

juce::NormalisableRange<float> LogarithmicRange::createRange (float start, float end)
{
    jassert (0.0f < start && start < end);
    return {start, end, createConvertFrom0To1Func(), createConvertTo0To1Func()};
}

} // namespace VantLib
