#include "gui/widgets/VolumeParameterFader.h"

#include "gui/widgets/PartielZoomedSkew.h"
#include "skins/SkinColourIds.h"

namespace
{
const juce::String majorTicks ("24 12 0 -12 -24 -60 -oo");

// The empty token between -22 and -20 is one more tick at what the parameter reads for no text.
const juce::String
    minorTicks ("-96 -84 -72 -48 -42 -36 -30 -22  -20 -18 -16 -14 -10 -8 -6 -4 -2 2 4 6 8 10 14 16 18 20 22");

/** The upper third of the range gets the upper two thirds of the travel. */
std::unique_ptr<VantLib::SkewFunction> volumeSkew()
{
    return std::make_unique<VantLib::PartielZoomedSkew> (2.0 / 3.0, 119.0 / 359.0, (double) 0.6f, 1.0);
}
} // namespace

VantLib::Fader::Options VolumeParameterFader::faderOptions()
{
    VantLib::Fader::Options options;
    options.style = 1;
    options.styleImage = 4;
    options.fontHeight = 12.0f;
    return options;
}

VolumeParameterFader::VolumeParameterFader (VantLib::VantAudioProcessor& processor, int parameterIndex)
    : fader (processor, parameterIndex, majorTicks, minorTicks, faderOptions(), volumeSkew())
    , label (processor, parameterIndex, false)
{
    addAndMakeVisible (fader);
    addAndMakeVisible (label);
    label.setTextColourId (VantLib::SkinColourIds::FlatDesign__Foldable_Panel_Text);
}

void VolumeParameterFader::resized()
{
    const auto w = getWidth(), h = getHeight();

    if (auto* inner = fader.getFader();
        inner != nullptr && inner->drawMinorTicks != (h >= minorTicksMinimumHeight))
    {
        inner->drawMinorTicks = h >= minorTicksMinimumHeight;
        inner->resized();
        inner->repaint();
    }

    fader.setBounds (0, 0, w, juce::jmax (0, h - labelHeight));
    label.setBounds (0, h - labelHeight, w, labelHeight);
}
