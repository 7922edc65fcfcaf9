#pragma once

#include <juce_core/juce_core.h>

namespace VantLib
{

/** Names one client of the skin store: clientId is the key of its presets and flags (in memory
    only), text is appended to the properties key "Appearance" under which its skin state is kept,
    and groups are the colour groups whose colours it saves, edits and resets. Groups compare as
    identifiers. */
struct SkinDbClientDescription
{
    juce::Identifier clientId;
    juce::String text;
    juce::Array<juce::Identifier> groups;
};

} // namespace VantLib
