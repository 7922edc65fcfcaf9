#pragma once

#include "gui/widgets/Fader.h"

namespace VantLib
{

/** A fader with a picture for its thumb (a grey cap with grip grooves, turned across a horizontal
    track) in a bevelled groove, and no border. Without a picture it paints no thumb. */
class StyleFader : public Fader
{
public:
    using Fader::Fader;

    /** The cap picture for a style image number: 2 the narrow cap, 4 the middle one, any other
        the wide one. */
    static juce::Image thumbImageFor (int styleImage);

    void setThumbImage (const juce::Image& image) { thumbImage = image; }
    const juce::Image& getThumbImage() const noexcept { return thumbImage; }

    void paintThumb (juce::Graphics& g, juce::Rectangle<int> thumb) override;
    void paintTrack (juce::Graphics& g) override;
    void paintBorder (juce::Graphics&) override {}

private:
    juce::Image thumbImage;
};

} // namespace VantLib
