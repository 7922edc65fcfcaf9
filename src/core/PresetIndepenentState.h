#pragma once

#include "core/Settings.h"

namespace VantLib
{

/** Settings that presets leave alone (kept in the instance's permanent data), together with the
    editor size to use while "GuiWidth" and "GuiHeight" are not stored. */
class PresetIndepenentState : public Settings
{
public:
    PresetIndepenentState (const juce::Identifier& type, int defaultWidth, int defaultHeight)
        : Settings (type)
        , defaultGuiWidth (defaultWidth)
        , defaultGuiHeight (defaultHeight)
    {
    }

    const int defaultGuiWidth;
    const int defaultGuiHeight;
};

} // namespace VantLib
