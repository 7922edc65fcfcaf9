#pragma once

#include "gui/frame/PluginPresetBox.h"
#include "skins/SkinColourReference.h"

namespace VantLib
{

/** The preset overlay's panel: the preset box on a translucent background with a thin frame that
    contrasts with it. */
class PresetTreeContainerInside : public juce::Component
{
public:
    static constexpr juce::uint8 backgroundAlpha = 0xe6;

    explicit PresetTreeContainerInside (VantAudioProcessor& processor);

    PluginPresetBox& getPresetBox() noexcept { return presetBox; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    PluginPresetBox presetBox;
    SkinColourReference backgroundColour{"FlatDesign__Default_Background", juce::Colours::white};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetTreeContainerInside)
};

} // namespace VantLib
