#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace VantLib
{

/** Reads JSON text in the form valueTreeToJSONString writes back into a tree, keeping only what a
    reference tree (the current state) knows. The text may have been edited by hand or come from
    anywhere, so it is never trusted.

    Before JUCE's recursive parser sees it, the text must be at most maxTextBytes of UTF-8, nest
    objects and arrays at most maxDepth deep, and hold no integer beyond 64 bits (the parser's own
    arithmetic would overflow). The root must be an object. A member is taken only where the
    reference has that key at the same path of child types from the root (children of one type
    pool what they know); other members are ignored and counted. A member the reference knows must
    hold a value of a kind the reference holds there: a finite number, a bool, a string, an array
    (of numbers, bools, strings and arrays), JUCE's base-64 text of binary data, an object for a child,
    or an array of objects for several children of that type, in order. Strings are at most
    maxStringBytes of UTF-8 and arrays at most maxArrayElements long. Anything else refuses the
    whole text, so a caller applies all of it or nothing.
*/
class ValueTreeJsonReader
{
public:
    static constexpr size_t maxTextBytes = 1024 * 1024;
    static constexpr int maxDepth = 32;
    static constexpr size_t maxStringBytes = 64 * 1024;
    static constexpr int maxArrayElements = 4096;

    enum class Outcome
    {
        read,
        noTree,       ///< empty, no JSON, no object at the root, or no key the reference knows
        tooLarge,     ///< more than maxTextBytes
        tooDeep,      ///< nested more than maxDepth
        invalidValue, ///< a known key with a value it cannot take
    };

    struct Result
    {
        Outcome outcome = Outcome::noTree;

        /** What was read, of the reference's type; invalid unless the outcome is read. */
        juce::ValueTree tree;

        /** Where the invalid value is: member names from the root with "/" between them, and an
            array element's index in brackets ("Arrangement/Item[2]/Gain"). */
        juce::String invalidPath;

        /** Members the reference does not know (each counts once, whatever it holds). */
        int numIgnored = 0;
    };

    static Result read (const juce::String& text, const juce::ValueTree& reference);
};

} // namespace VantLib
