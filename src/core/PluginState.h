#pragma once

#include "core/Settings.h"

namespace VantLib
{

/** The product's preset-dependent settings: saved with every state chunk and replaced by preset
    loads. The tree type is chosen by the product. */
class PluginState : public Settings
{
public:
    explicit PluginState (const juce::Identifier& type)
        : Settings (type)
    {
    }
};

} // namespace VantLib
