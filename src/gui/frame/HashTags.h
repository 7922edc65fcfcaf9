#pragma once

#include <juce_core/juce_core.h>

namespace VantLib
{

/** A preset name's #tags: the words (separated by blanks or tabs) that begin with "#". A "#"
    inside a word ("C#m") starts no tag. A tag's key is its text after the first "#", lower case.
*/
struct HashTags
{
    /** The tags of a name, in order and separated by single blanks, and the name without them
        (the separators around a removed tag stay); both trimmed. */
    juce::String tags;
    juce::String name;
};

/** Splits a preset name into its tags and the rest. */
HashTags splitHashTags (const juce::String& text);

/** The keys of the name's tags, in order, each once; a lone "#" has no key. */
juce::StringArray getHashTagKeys (const juce::String& text);

/** Whether the name carries a tag whose key is key, ignoring case. */
bool carriesHashTag (const juce::String& text, const juce::String& key);

} // namespace VantLib
