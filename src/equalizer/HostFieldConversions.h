#pragma once

#include "equalizer/EqualizerCoreFilter.h"

namespace VantLib::Equalizer::HostFields
{

/** Conversions between a band field's value and its host control value in 0 ... 1. The control
    values read from a band are always finite: a value without a logarithm reads 0. */

constexpr int numTypeSteps = 201;
constexpr int lastNamedType = 85;
constexpr int maxMsMode = 16384;
constexpr int maxOrder = 50;

int typeFromControl (float x) noexcept;
double frequencyFromControl (float x) noexcept;
double qFromControl (float x) noexcept;
double gainFromControl (float x) noexcept;
double bandwidthFromControl (float x) noexcept;
double slopeFromControl (float x) noexcept;
int orderFromControl (float x) noexcept;
double rippleFromControl (float x) noexcept;
double stopBandFromControl (float x) noexcept;
double transitionWidthFromControl (float x) noexcept;
int msModeFromControl (float x) noexcept;
bool isBypassed (float x) noexcept;

float controlFromType (int type) noexcept;
float controlFromMsMode (int mode) noexcept;

/** The control value of a field of the record (fields 0 to 4, 6 to 10 and 15; 0 for the others). */
float controlFromBand (int field, const Core::Filter::FilterParameter& parameters) noexcept;

/** The control value of a native value of the continuous fields 1 to 4 and 6 to 10, clamped;
    0 for every other field. */
float controlFromNative (int field, double value) noexcept;

} // namespace VantLib::Equalizer::HostFields
