#include "shared/ValueTreeJson.h"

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

juce::DynamicObject::Ptr toDynamicObject (const juce::ValueTree& tree)
{
    juce::DynamicObject::Ptr object (new juce::DynamicObject());

    for (int i = 0; i < tree.getNumProperties(); ++i)
    {
        const auto name = tree.getPropertyName (i);
        object->setProperty (name, toJsonValue (tree.getProperty (name)));
    }

    for (const auto& child : tree)
        object->setProperty (child.getType(), juce::var (toDynamicObject (child).get()));

    return object;
}
} // namespace

juce::String valueTreeToJSONString (const juce::ValueTree& tree)
{
    constexpr int rootIndent = 4, maximumDecimalPlaces = 3;

    juce::MemoryOutputStream stream;
    toDynamicObject (tree)->writeAsJSON (stream, rootIndent, false, maximumDecimalPlaces);
    return stream.toUTF8();
}

} // namespace VantLib
