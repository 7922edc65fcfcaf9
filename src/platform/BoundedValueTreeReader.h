#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace VantLib::Platform
{

/** Reads a juce::ValueTree from JUCE's binary tree stream (juce::ValueTree::writeToStream)
    without trusting the data.

    juce::ValueTree::readFromStream believes every count it finds: a few crafted bytes can make it
    reserve gigabytes, loop for billions of items or recurse until the stack is gone. This reader
    accepts what JUCE writes and refuses the rest: each count is checked against the bytes left
    before anything is stored, nesting (children and arrays) is limited, and data that is cut
    short or inconsistent gives an invalid tree rather than a partial one. What it allocates
    grows at most linearly with the input.
*/
struct BoundedValueTreeReader
{
    /** Deepest nesting of trees and arrays accepted. */
    int maxDepth = 64;

    /** Longest input accepted, in bytes. */
    size_t maxInputBytes = (size_t) 1 << 31;

    /** The tree, or an invalid tree when the bytes are not a complete tree stream within the
        limits. Bytes after the tree are ignored, as JUCE does. */
    juce::ValueTree read (const void* data, size_t numBytes) const;
};

} // namespace VantLib::Platform
