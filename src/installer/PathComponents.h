#pragma once

#include <juce_core/juce_core.h>

#include <optional>

/** The components of a path with "/" separators, empty ones dropped. */
inline juce::StringArray pathComponents (const juce::String& path)
{
    juce::StringArray components;
    components.addTokens (path, "/", {});
    components.removeEmptyStrings (false);
    return components;
}

inline bool hasControlCharacters (const juce::String& text)
{
    for (auto character : text)
        if (character < 0x20 || character == 0x7f)
            return true;

    return false;
}

/** The components of a relative path that stays below the folder it is taken from; none when
    the path could lead elsewhere: absolute, beginning with "~" (JUCE's getChildFile would resolve
    "/", "~" and ".." there), holding "." or ".." components, backslashes or control characters,
    or naming nothing. */
inline std::optional<juce::StringArray> componentsBelowFolder (const juce::String& path)
{
    if (path.startsWithChar ('/') || path.startsWithChar ('~') || path.containsChar ('\\') ||
        hasControlCharacters (path))
        return std::nullopt;

    const auto components = pathComponents (path);

    if (components.isEmpty())
        return std::nullopt;

    for (const auto& component : components)
        if (component == "." || component == "..")
            return std::nullopt;

    return components;
}
