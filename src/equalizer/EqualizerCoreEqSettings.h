#pragma once

#include "core/Settings.h"
#include "equalizer/EqualizerCore.h"

namespace VantLib::Equalizer
{

/** The core's own settings, kept whole in the state as "EqualizerBaseSettings". */
class Core::EqSettings final : public Settings
{
public:
    EqSettings()
        : Settings (type)
    {
    }

    static inline const juce::Identifier type{"EqualizerBaseSettings"};
};

} // namespace VantLib::Equalizer
