#pragma once

#include <juce_core/juce_core.h>

namespace VantLib
{

/** A frequency, time or ratio range spread logarithmically over the host's 0 to 1, so that the
    middle of the scale is the geometric mean of the ends. Both ends must be above 0. */
struct LogarithmicRange
{
    using RemapFunction = juce::NormalisableRange<float>::ValueRemapFunction;

    /** (start, end, proportion) to a value in [start, end]. */
    static RemapFunction createConvertFrom0To1Func();

    /** (start, end, value) to a proportion in [0, 1]. */
    static RemapFunction createConvertTo0To1Func();

    /** The range from start to end with the two functions above and no interval. */
    static juce::NormalisableRange<float> createRange (float start, float end);
};

} // namespace VantLib
