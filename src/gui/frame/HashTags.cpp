/*
 * Finds the "#" words of a preset name in two ways that use the same separators: splitHashTags()
 * walks the characters once, while the key functions cut the text into words and compare what
 * follows the "#".
 */
#include "gui/frame/HashTags.h"

namespace VantLib
{
namespace
{
bool isTagSeparator (juce::juce_wchar c)
{
    return c == ' ' || c == '\t';
}

juce::StringArray getTagWords (const juce::String& text)
{
    juce::StringArray tags;

    // Two separators in a row give an empty word, which has no "#" and drops out here.
    for (const auto& word : juce::StringArray::fromTokens (text, " \t", {}))
        if (word.startsWithChar ('#'))
            tags.add (word);

    return tags;
}

juce::String keyOf (const juce::String& tagWord)
{
    return tagWord.substring (1).toLowerCase();
}
} // namespace

HashTags splitHashTags (const juce::String& text)
{
    juce::String tags, name;
    bool inTag = false;
    bool atWordStart = true;

    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;

        if (isTagSeparator (c))
        {
            inTag = false;
            atWordStart = true;
            name += c;
            continue;
        }

        if (c == '#' && atWordStart)
        {
            inTag = true;
            tags << " ";
        }

        atWordStart = false;

        if (inTag)
            tags += c;
        else
            name += c;
    }

    // "#Lead Warm #Pad" has gathered " #Lead #Pad" and " Warm " by now, which trim to "#Lead #Pad"
    // and "Warm".
    return {tags.trim(), name.trim()};
}

juce::StringArray getHashTagKeys (const juce::String& text)
{
    juce::StringArray keys;

    for (const auto& word : getTagWords (text))
        if (const auto key = keyOf (word); key.isNotEmpty())
            keys.addIfNotAlreadyThere (key);

    return keys;
}

bool carriesHashTag (const juce::String& text, const juce::String& key)
{
    // Whole keys are compared, so "bass" does not match "#bassline".
    for (const auto& word : getTagWords (text))
        if (keyOf (word) == key.toLowerCase())
            return true;

    return false;
}

} // namespace VantLib
