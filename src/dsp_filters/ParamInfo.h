#pragma once

#include <string>

namespace Dsp
{

/** The parameter ids every design describes its parameters with. Callers address a design's
    parameters by id through Filter::paramIndex, never by position. */
enum ParamId
{
    idSampleRate = 0,
    idFrequency,
    idQ,
    idBandwidth,
    idBandwidthHz,
    idGain,
    idSlope,
    idOrder,
    idRippleDb,
    idStopDb,
    idTransitionWidth,
    idPoleRho,
    idPoleTheta,
    idZeroRho,
    idZeroTheta,
    idPoleReal,
    idZeroReal,
    numParamIds
};

/** How a native value maps onto a control value in 0..1. */
enum class ParamScale
{
    linear,
    logarithmic,
    powerOfTwo,
    integer
};

/** How a native value is shown. */
enum class ParamText
{
    hertz,
    decimal,
    decibels,
    integer
};

/** The display name of a design's frequency parameter. */
enum class FrequencyName
{
    cutoff,
    centre
};

/** The descriptor of one parameter of a design.

    For the power-of-two scale minimum and maximum are exponents of two; for every other scale
    they are native values. No conversion clamps: values outside the bounds convert to control
    values outside 0..1 and back.
*/
struct ParamInfo
{
    int id;
    const char* shortName;
    const char* displayName;
    double minimum;
    double maximum;
    double defaultValue;
    ParamScale scale;
    ParamText text;

    /** The conversions this descriptor's scale and text choose. */
    double toControlValue (double nativeValue) const noexcept;
    double toNativeValue (double controlValue) const noexcept;
    std::string toText (double nativeValue) const;

    double realToControlValue (double nativeValue) const noexcept;
    double realToNativeValue (double controlValue) const noexcept;
    double logToControlValue (double nativeValue) const noexcept;
    double logToNativeValue (double controlValue) const noexcept;
    double pow2ToControlValue (double nativeValue) const noexcept;
    double pow2ToNativeValue (double controlValue) const noexcept;
    double intToControlValue (double nativeValue) const noexcept;
    double intToNativeValue (double controlValue) const noexcept;

    static std::string hertzToString (double nativeValue);
    static std::string intToString (double nativeValue);
    static std::string realToString (double nativeValue);
    static std::string decibelsToString (double nativeValue);

    /** The shared descriptor of a parameter id, as a design describes it: only the display name
        of the frequency and the maximum of the order vary between designs. */
    static ParamInfo forId (int id, FrequencyName frequencyName, int maxOrder) noexcept;
};

/** The descriptor at a position of a design's parameter list.
    Throws std::logic_error ("invalid usage of ParamInfo") for a position outside the list. */
ParamInfo describeParameter (const int* ids, int numIds, int position, FrequencyName frequencyName,
                             int maxOrder);

} // namespace Dsp
