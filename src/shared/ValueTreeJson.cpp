/*
 * Turns a ValueTree into nested JSON objects by recursion and writes them as text. At each level
 * the properties are set first and the children, gathered by type, afterwards, because an object
 * holds only one member per name.
 */
#include "shared/ValueTreeJson.h"

#include <vector>

namespace VantLib
{
namespace
{
// JUCE's JSON writer has no form for binary data and would write it unquoted.
juce::var toJsonValue (const juce::var& value)
{
    if (value.isBinaryData())
        return value.toString();

    return value;
}

/** The children of one type, in order. */
struct ChildrenOfType
{
    juce::Identifier type;
    juce::Array<juce::var> objects;
};
} // namespace

juce::DynamicObject::Ptr valueTreeToDynamicObject (const juce::ValueTree& tree)
{
    juce::DynamicObject::Ptr object (new juce::DynamicObject());

    for (int i = 0; i < tree.getNumProperties(); ++i)
    {
        const auto name = tree.getPropertyName (i);
        object->setProperty (name, toJsonValue (tree.getProperty (name)));
    }

    std::vector<ChildrenOfType> children;

    for (const auto& child : tree)
    {
        // A linear search keeps the types in order of first appearance: children a, b, a give a
        // with two objects, then b with one.
        auto sameType = std::find_if (children.begin(), children.end(),
                                      [&] (const auto& entry) { return entry.type == child.getType(); });

        if (sameType == children.end())
            sameType = children.insert (children.end(), {child.getType(), {}});

        // The var holds its own reference to the child's object, which keeps it alive after the
        // temporary Ptr is gone.
        sameType->objects.add (juce::var (valueTreeToDynamicObject (child).get()));
    }

    for (const auto& entry : children)
        object->setProperty (entry.type, entry.objects.size() == 1 ? entry.objects.getFirst()
                                                                   : juce::var (entry.objects));

    return object;
}

juce::String valueTreeToJSONString (const juce::ValueTree& tree)
{
    constexpr int rootIndent = 4, maximumDecimalPlaces = 3;

    juce::MemoryOutputStream stream;
    // The false asks for multi-line output.
    valueTreeToDynamicObject (tree)->writeAsJSON (stream, rootIndent, false, maximumDecimalPlaces);
    return stream.toUTF8();
}

} // namespace VantLib
