#pragma once

#include <juce_core/juce_core.h>

#include <cmath>
#include <cstdio>
#include <functional>

namespace VantLib
{

/** The text of a time in milliseconds, with fewer decimals as it grows ("5.00ms", "12.3ms",
    "250ms"), and the time read back from such a text. */
template <typename FloatType>
struct MilliSeconds
{
    /** (milliseconds, maximum length) to text; a maximum length of 0 or less keeps it whole. */
    static std::function<juce::String (FloatType, int)> createToTextLambda()
    {
        return [] (FloatType milliseconds, int maximumLength)
        {
            const auto text = toText (milliseconds) + "ms";
            return maximumLength > 0 ? text.substring (0, maximumLength) : text;
        };
    }

    /** The number the text starts with (blanks before it skipped, anything after it ignored); 0
        when it starts with none. */
    static std::function<FloatType (const juce::String&)> createFromTextLambda()
    {
        return [] (const juce::String& text) { return (FloatType) text.getFloatValue(); };
    }

private:
    static juce::String toText (FloatType milliseconds)
    {
        if (milliseconds >= FloatType (100))
        {
            char whole[32];
            std::snprintf (whole, sizeof (whole), "%g", std::round ((double) milliseconds));
            return whole;
        }

        // The precision follows the value before rounding: 99.96 shows as 100.0.
        return juce::String (milliseconds, milliseconds >= FloatType (10) ? 1 : 2);
    }
};

} // namespace VantLib
