#pragma once

#include "gui/widgets/AudioProcessorParameterFader.h"
#include "gui/widgets/AudioProcessorParameterLabel.h"

/** The editor's vertical level fader for a decibel parameter: a style fader with a decibel scale
    whose upper two thirds of travel cover the top third of the range, and under it a value label
    that shows the level and accepts a typed one. Minor ticks show from 251 pixels of height.
*/
class VolumeParameterFader : public juce::Component
{
public:
    class Fader : public VantLib::AudioProcessorParameterFader
    {
    public:
        using AudioProcessorParameterFader::AudioProcessorParameterFader;
    };

    VolumeParameterFader (VantLib::VantAudioProcessor& processor, int parameterIndex);

    Fader& getFader() noexcept { return fader; }
    VantLib::AudioProcessorParameterLabel& getLabel() noexcept { return label; }

    void paint (juce::Graphics&) override {}
    void resized() override;

    static constexpr int labelHeight = 20;
    static constexpr int minorTicksMinimumHeight = 251;

    static VantLib::Fader::Options faderOptions();

private:
    Fader fader;
    VantLib::AudioProcessorParameterLabel label;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VolumeParameterFader)
};
