/*
 * Describes design parameters and converts their values between native units, control values and
 * display text. A table holds one descriptor for each id; describeParameter turns a position into
 * an id, and forId copies that row and adapts it to the design. The copy's scale then selects the
 * conversion pair and its text field the formatter. The conversions keep no state, so they can be
 * called in any order.
 */
#include "dsp_filters/ParamInfo.h"

#include <cmath>
#include <iomanip>
#include <locale>
#include <sstream>
#include <stdexcept>

namespace Dsp
{

namespace
{
constexpr double paramPi = 3.141592653589793;

// One row per parameter id. The frequency's display name and the order's maximum are the only
// cells a design changes.
constexpr ParamInfo parameterTable[numParamIds] = {
    {idSampleRate, "Fs", "Sample Rate", 11025, 192000, 44100, ParamScale::linear, ParamText::hertz},
    {idFrequency, "Fc", "Cutoff Frequency", 10, 22040, 2000, ParamScale::logarithmic, ParamText::hertz},
    {idQ, "Q", "Resonance", -4, 4, 1, ParamScale::powerOfTwo, ParamText::decimal},
    {idBandwidth, "BW", "Bandwidth (Octaves)", -4, 4, 1, ParamScale::powerOfTwo, ParamText::decimal},
    {idBandwidthHz, "BW", "Bandwidth (Hz)", 10, 22040, 1720, ParamScale::logarithmic, ParamText::hertz},
    {idGain, "Gain", "Gain", -48, 48, -6, ParamScale::linear, ParamText::decibels},
    {idSlope, "Slope", "Slope", -2, 2, 1, ParamScale::powerOfTwo, ParamText::decimal},
    {idOrder, "Order", "Order", 1, 50, 2, ParamScale::integer, ParamText::integer},
    {idRippleDb, "Ripple", "Ripple dB", 0.001, 12, 0.01, ParamScale::linear, ParamText::decibels},
    {idStopDb, "Stop", "Stopband dB", 3, 60, 48, ParamScale::linear, ParamText::decibels},
    {idTransitionWidth, "W", "Transition Width", -16, 4, 0, ParamScale::linear, ParamText::decimal},
    {idPoleRho, "Pd", "Pole Distance", 0, 1, 0.5, ParamScale::linear, ParamText::decimal},
    {idPoleTheta, "Pa", "Pole Angle", 0, paramPi, paramPi / 2, ParamScale::linear, ParamText::decimal},
    {idZeroRho, "Pd", "Zero Distance", 0, 1, 0.5, ParamScale::linear, ParamText::decimal},
    {idZeroTheta, "Pa", "Zero Angle", 0, paramPi, paramPi / 2, ParamScale::linear, ParamText::decimal},
    {idPoleReal, "A1", "Pole Real", -1, 1, 0.25, ParamScale::linear, ParamText::decimal},
    {idZeroReal, "B1", "Zero Real", -1, 1, -0.25, ParamScale::linear, ParamText::decimal},
};

// Texts use the C locale whatever the host has set, so that "0.500 dB" never becomes "0,500 dB".
std::ostringstream makeStream()
{
    std::ostringstream stream;
    stream.imbue (std::locale::classic());
    return stream;
}

// Drops the fraction towards zero, so 2000.9 is written as 2000. Going through an integer avoids
// the stream's default six significant digits, which would turn 1234567 into 1.23457e+06.
void writeTruncated (std::ostringstream& stream, double value)
{
    const double truncated = std::trunc (value);

    // A double beyond the range of long long must not be cast, as the result is undefined; the
    // bound lies just below 2^63, about 9.22e18. NaN fails the comparison too and is written as a
    // double.
    if (std::abs (truncated) < 9.0e18)
        stream << static_cast<long long> (truncated);
    else
        stream << truncated;
}

std::string fixed (double value, int decimals, const char* suffix)
{
    auto stream = makeStream();
    stream << std::fixed << std::setprecision (decimals) << value << suffix;
    return stream.str();
}

// The base cancels mathematically; the conversions use it all the same.
double logBase() noexcept
{
    // Must stay the logarithm of the 1.5 that logToNativeValue raises to a power, or the two
    // directions no longer undo each other.
    return std::log (1.5);
}
} // namespace

double ParamInfo::toControlValue (double nativeValue) const noexcept
{
    switch (scale)
    {
        case ParamScale::logarithmic:
            return logToControlValue (nativeValue);
        case ParamScale::powerOfTwo:
            return pow2ToControlValue (nativeValue);
        case ParamScale::integer:
            return intToControlValue (nativeValue);
        case ParamScale::linear:
            // Linear leaves the switch for the return at the end, which also gives the function a
            // result on every path.
            break;
    }

    return realToControlValue (nativeValue);
}

double ParamInfo::toNativeValue (double controlValue) const noexcept
{
    switch (scale)
    {
        case ParamScale::logarithmic:
            return logToNativeValue (controlValue);
        case ParamScale::powerOfTwo:
            return pow2ToNativeValue (controlValue);
        case ParamScale::integer:
            return intToNativeValue (controlValue);
        case ParamScale::linear:
            break;
    }

    return realToNativeValue (controlValue);
}

std::string ParamInfo::toText (double nativeValue) const
{
    switch (text)
    {
        case ParamText::hertz:
            return hertzToString (nativeValue);
        case ParamText::decibels:
            return decibelsToString (nativeValue);
        case ParamText::integer:
            return intToString (nativeValue);
        case ParamText::decimal:
            break;
    }

    return realToString (nativeValue);
}

// Position of the value between the bounds, which must differ. With the gain's bounds of -48 and
// 48, -6 gives 42 / 96 = 0.4375.
double ParamInfo::realToControlValue (double nativeValue) const noexcept
{
    return (nativeValue - minimum) / (maximum - minimum);
}

double ParamInfo::realToNativeValue (double controlValue) const noexcept
{
    return minimum + (maximum - minimum) * controlValue;
}

// Equal ratios of the native value take equal distances on the control. The value and both bounds
// must be positive. For 10 to 22040 Hz, 2000 Hz lands at ln 200 / ln 2204, about 0.688.
double ParamInfo::logToControlValue (double nativeValue) const noexcept
{
    const double l0 = std::log (minimum) / logBase();
    const double l1 = std::log (maximum) / logBase();
    return (std::log (nativeValue) / logBase() - l0) / (l1 - l0);
}

// The middle of the control gives the geometric mean of the bounds: 0.5 over 10 to 22040 Hz is
// about 469 Hz, not 11025 Hz.
double ParamInfo::logToNativeValue (double controlValue) const noexcept
{
    const double l0 = std::log (minimum) / logBase();
    const double l1 = std::log (maximum) / logBase();
    return std::pow (1.5, l0 + (l1 - l0) * controlValue);
}

// The bounds are already exponents, so only the native value needs a logarithm, and it must be
// positive. With bounds -4 and 4 the native range is 1/16 to 16, and a value of 1 sits at 4 / 8 =
// 0.5.
double ParamInfo::pow2ToControlValue (double nativeValue) const noexcept
{
    return (std::log (nativeValue) / std::log (2.0) - minimum) / (maximum - minimum);
}

double ParamInfo::pow2ToNativeValue (double controlValue) const noexcept
{
    return std::pow (2.0, minimum + (maximum - minimum) * controlValue);
}

double ParamInfo::intToControlValue (double nativeValue) const noexcept
{
    return (nativeValue - minimum) / (maximum - minimum);
}

// Rounds to the nearest whole number, halves upwards: for 1 to 50, a control value of 0.5 gives
// 25.5 and so 26.
double ParamInfo::intToNativeValue (double controlValue) const noexcept
{
    return std::floor (minimum + (maximum - minimum) * controlValue + 0.5);
}

// Truncates rather than rounds, so 999.9 shows as "999 Hz".
std::string ParamInfo::hertzToString (double nativeValue)
{
    auto stream = makeStream();
    writeTruncated (stream, nativeValue);
    stream << " Hz";
    return stream.str();
}

std::string ParamInfo::intToString (double nativeValue)
{
    auto stream = makeStream();
    writeTruncated (stream, nativeValue);
    return stream.str();
}

std::string ParamInfo::realToString (double nativeValue)
{
    return fixed (nativeValue, 3, "");
}

std::string ParamInfo::decibelsToString (double nativeValue)
{
    // Smaller levels get more decimals: 0.01 shows as "0.010 dB", -6 as "-6.00 dB" and 12 as "12.0
    // dB". The choice precedes rounding, so 9.999 shows as "10.00 dB".
    const double magnitude = std::abs (nativeValue);
    return fixed (nativeValue, magnitude < 1.0 ? 3 : (magnitude < 10.0 ? 2 : 1), " dB");
}

// The id indexes the table unchecked, so it must lie in 0..numParamIds - 1, and the table's rows
// must stay in the order of ParamId. The caller gets its own copy, which leaves the shared row
// unchanged.
ParamInfo ParamInfo::forId (int id, FrequencyName frequencyName, int maxOrder) noexcept
{
    auto info = parameterTable[id];

    if (id == idFrequency && frequencyName == FrequencyName::centre)
        info.displayName = "Center Frequency";

    if (id == idOrder)
        info.maximum = maxOrder;

    return info;
}

ParamInfo describeParameter (const int* ids, int numIds, int position, FrequencyName frequencyName,
                             int maxOrder)
{
    // Checked before ids is read: a list of three ids accepts positions 0 to 2.
    if (position < 0 || position >= numIds)
        throw std::logic_error ("invalid usage of ParamInfo");

    return ParamInfo::forId (ids[position], frequencyName, maxOrder);
}

} // namespace Dsp
