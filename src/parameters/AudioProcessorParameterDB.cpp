/*
 * Keeps a level in decibels, with minus infinity as silence, and maps it linearly to the host's 0
 * to 1 scale. toDecibels and toNormalised carry all conversions, so the host value, text and
 * snapping share the same rules at the ends. The current level and the last one broadcast are the
 * same atomic.
 */
#include "parameters/AudioProcessorParameterDB.h"

#include "analyzer/DecibelText.h"

#include <limits>

namespace VantLib
{
namespace
{
constexpr float minusInfinity = -std::numeric_limits<float>::infinity();
}

// defaultValue is computed from decibels, minimum and span, so those must stay declared before it.
// Going through the stored float makes it equal getValue() until the first change.
AudioProcessorParameterDB::AudioProcessorParameterDB (const juce::String& nameAndId, double minimumDecibels,
                                                      double maximumDecibels, double defaultDecibels)
    : AudioProcessorParameterWithID (juce::ParameterID (nameAndId, 1), nameAndId)
    , minimum (minimumDecibels)
    , maximum (maximumDecibels)
    , span (maximumDecibels - minimumDecibels)
    , decibels ((float) defaultDecibels)
    , defaultValue (toNormalised (getDecibels()))
{
    jassert (minimum < maximum);
}

AudioProcessorParameterDB::~AudioProcessorParameterDB() = default;

std::optional<float> AudioProcessorParameterDB::toDecibels (float normalisedValue) const noexcept
{
    if (! std::isfinite (normalisedValue))
        return std::nullopt;

    // Position 0 is silence, not the minimum. From -60 to 12, 0.5 gives -24, and positions just
    // above 0 give levels just above -60.
    if (normalisedValue <= 0.0f)
        return minusInfinity;

    if (normalisedValue > 1.0f)
        return (float) maximum;

    return (float) span * normalisedValue + (float) minimum;
}

// The minimum itself also maps to 0, which toDecibels reads back as silence.
float AudioProcessorParameterDB::toNormalised (double level) const noexcept
{
    if (std::isinf (level) && level < 0.0)
        return 0.0f;

    return juce::jlimit (0.0f, 1.0f, (float) ((level - minimum) / span));
}

float AudioProcessorParameterDB::getValue() const
{
    return toNormalised (getDecibels());
}

void AudioProcessorParameterDB::setValue (float newValue)
{
    // Nothing else writes decibels after construction, so this call has to store the level as well
    // as compare it.
    if (const auto level = toDecibels (newValue))
        changeBroadcast.postIfChanged (decibels, *level);
}

float AudioProcessorParameterDB::getDefaultValue() const
{
    return defaultValue;
}

juce::String AudioProcessorParameterDB::getName (int) const
{
    return name;
}

juce::String AudioProcessorParameterDB::getLabel() const
{
    return "dB";
}

juce::String AudioProcessorParameterDB::getText (float normalisedValue, int) const
{
    const auto level = toDecibels (normalisedValue).value_or (getDecibels());
    return decibelsToText (std::isinf (level), level);
}

float AudioProcessorParameterDB::getValueForText (const juce::String& text) const
{
    // Without this check "-oo" would read as a text without a number, and so as 0 dB.
    if (text.contains ("-oo"))
        return 0.0f;

    // Text without a number reads as 0 dB.
    const auto level = (float) text.getDoubleValue();
    return toNormalised (std::isnan (level) ? 0.0f : level);
}

float AudioProcessorParameterDB::snapValue (float normalisedValue, double step) const
{
    // Written as a negated test so that a NaN step is turned away too.
    if (! (step > 0.0 && std::isfinite (step)))
        return normalisedValue;

    const auto level = toDecibels (normalisedValue);

    if (! level.has_value() || std::isinf (*level))
        return normalisedValue;

    // Multiples count from 0 dB and halves go up: with step 6, -21 becomes -18 and -22 becomes
    // -24. A multiple below the minimum is clamped to 0, which is silence.
    return toNormalised (std::floor (*level / step + 0.5) * step);
}

} // namespace VantLib
