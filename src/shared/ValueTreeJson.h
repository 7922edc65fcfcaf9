#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace VantLib
{

/** The JSON object of a tree: its properties in order, then one member per child type at the
    place of the first child of that type. A type that only one child has holds that child's
    object; a type that several children share holds an array of their objects, in order, so
    that no child is lost. A later member with the same name replaces an earlier one in place (a
    child whose type is also a property name replaces that property). Binary data becomes a string
    holding JUCE's base-64 text of it, so the text stays valid JSON. An invalid tree gives an empty
    object. */
juce::DynamicObject::Ptr valueTreeToDynamicObject (const juce::ValueTree& tree);

/** The multi-line JSON text of a tree, as shown in diagnostics and exported as a preset.

    The object of valueTreeToDynamicObject, written with the members of the root indented by 6
    blanks, each nested level by 2 more, the closing brace of the root by 4; lines end with
    "\r\n". Doubles are written in the JSON writer's shortest form that reads back the same value
    ("0.5", "2.0", "0.123456"): the 3 decimal places given to the writer do not cut them.
*/
juce::String valueTreeToJSONString (const juce::ValueTree& tree);

} // namespace VantLib
