/*
 * Compares decibelsToText with the exact text expected for levels from minus infinity to above
 * full scale.
 */
#include "analyzer/DecibelText.h"

#include <gtest/gtest.h>

#include <limits>

TEST (DecibelText, levelsReadWithTwoDecimalsAndNoBlankBeforeTheUnit)
{
    struct Case
    {
        bool minusInfinity;
        double decibels;
        const char* text;
    };

    // The flag wins over the number, so 5.0 still reads -oo; -0.004 rounds to zero and must lose
    // its minus sign.
    const Case cases[] = {
        {true, 5.0, "-oo dB"},
        {true, -200.0, "-oo dB"},
        {false, -std::numeric_limits<double>::infinity(), "-oo dB"},
        {false, -0.001, "0.00dB"},
        {false, -0.004, "0.00dB"},
        {false, 0.0, "0.00dB"},
        {false, -12.0, "-12.00dB"},
        {false, 6.021, "6.02dB"},
        {false, -3.5, "-3.50dB"},
        {false, 123.456, "123.46dB"},
        {false, -120.0, "-120.00dB"},
    };

    for (const auto& c : cases)
        EXPECT_EQ (VantLib::decibelsToText (c.minusInfinity, c.decibels), juce::String (c.text))
            << c.minusInfinity << ", " << c.decibels;
}
