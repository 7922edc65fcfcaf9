#pragma once

#include <juce_core/juce_core.h>

#include <cmath>
#include <optional>

namespace VantLib
{

/** A normalised value as a host or a stored state hands it over: NaN and the infinities give
    none (the parameter keeps what it has), anything else is clamped to 0 ... 1. */
inline std::optional<float> acceptNormalisedValue (float normalised) noexcept
{
    if (! std::isfinite (normalised))
        return std::nullopt;

    return juce::jlimit (0.0f, 1.0f, normalised);
}

} // namespace VantLib
