#pragma once

#include <juce_core/juce_core.h>

/** The components of a path with "/" separators, empty ones dropped. */
inline juce::StringArray pathComponents (const juce::String& path)
{
    juce::StringArray components;
    components.addTokens (path, "/", {});
    components.removeEmptyStrings (false);
    return components;
}
