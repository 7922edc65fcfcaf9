#pragma once

#include "gui/widgets/Fader.h"

namespace VantLib
{

/** A fader whose thumb is a red-framed white cap showing the value text; no border. */
class FaderWithDisplay : public Fader
{
public:
    using Fader::Fader;

    void paintThumb (juce::Graphics& g, juce::Rectangle<int> thumb) override;
    void paintBorder (juce::Graphics&) override {}
};

} // namespace VantLib
