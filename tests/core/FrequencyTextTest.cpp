/*
 * Pins the text of a frequency: two decimals below 100 Hz, one from there to below 1000 Hz, and
 * two in kHz from 1000 Hz on.
 */
#include "core/FrequencyText.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{

struct FrequencyCase
{
    double hz;
    const char* text;
};

TEST (FrequencyText, unitAndDecimalsFollowTheDecade)
{
    // The unrounded value picks the format, so 999.99 gives "1000.0Hz" and not "1.00kHz", and
    // 99.999 keeps two decimals as "100.00Hz".
    const FrequencyCase cases[] = {
        {1000.0, "1.00kHz"}, {1500.0, "1.50kHz"}, {48000.0, "48.00kHz"}, {999.99, "1000.0Hz"},
        {250.0, "250.0Hz"},  {100.0, "100.0Hz"},  {99.999, "100.00Hz"},  {20.0, "20.00Hz"},
        {10.0, "10.00Hz"},   {0.0, "0.00Hz"},     {692.82, "692.8Hz"},   {4000.0, "4.00kHz"},
    };

    for (const auto& c : cases)
        EXPECT_EQ (VantLib::frequencyToText (c.hz), juce::String (c.text)) << c.hz;
}

TEST (FrequencyText, notANumberFallsToTheLowestCase)
{
    EXPECT_TRUE (VantLib::frequencyToText (std::numeric_limits<double>::quiet_NaN()).endsWith ("Hz"));
    // Needed beside the check above, since "kHz" ends with "Hz" too.
    EXPECT_FALSE (VantLib::frequencyToText (std::numeric_limits<double>::quiet_NaN()).endsWith ("kHz"));
}

} // namespace
