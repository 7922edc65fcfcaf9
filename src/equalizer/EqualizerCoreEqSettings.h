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

    /** Whether the editor draws the phase curve. */
    bool getShowPhase() const { return getBoolProperty (showPhaseId, false); }

    /** Whether the band panel shows its slider. */
    bool getShowSlider() const { return getBoolProperty (showSliderId, true); }

    static inline const juce::Identifier type{"EqualizerBaseSettings"};
    static inline const juce::Identifier showPhaseId{"ShowPhase"};
    static inline const juce::Identifier showSliderId{"ShowSlider"};
};

} // namespace VantLib::Equalizer
