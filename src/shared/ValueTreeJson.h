#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace VantLib
{

/** The multi-line JSON text of a tree, as shown in diagnostics and exported as a preset.

    The tree becomes one object: its properties in order, then one member per child named by the
    child's type (a later member with the same name replaces an earlier one in place). Members of
    the root are indented by 6 blanks, each nested level by 2 more, the closing brace of the root
    by 4; lines end with "\r\n". Doubles are written in the JSON writer's shortest form that
    reads back the same value ("0.5", "2.0", "0.123456"): the 3 decimal places given to the
    writer do not cut them. Binary data becomes a string holding JUCE's base-64 text of it, so
    the text stays valid JSON. An invalid tree gives an empty object.
*/
juce::String valueTreeToJSONString (const juce::ValueTree& tree);

} // namespace VantLib
