/*
 * Paints a fader's thumb from a picture and its track as a sunken groove, for both orientations.
 * The picture comes from setThumbImage; thumbImageFor only looks one up and does not install it.
 */
#include "gui/looks/StyleFader.h"

#include "FaderThumbs.h"

namespace VantLib
{

// The image cache hands out shared pixel data, so drawing into a returned picture would change it
// for its other users.
juce::Image StyleFader::thumbImageFor (int styleImage)
{
    switch (styleImage)
    {
        case 2:
            return juce::ImageCache::getFromMemory (FaderThumbs::FaderThumbA_png,
                                                    FaderThumbs::FaderThumbA_pngSize);
        case 4:
            return juce::ImageCache::getFromMemory (FaderThumbs::FaderThumbB_png,
                                                    FaderThumbs::FaderThumbB_pngSize);
        default:
            return juce::ImageCache::getFromMemory (FaderThumbs::FaderThumbC_png,
                                                    FaderThumbs::FaderThumbC_pngSize);
    }
}

void StyleFader::paintThumb (juce::Graphics& g, juce::Rectangle<int> thumb)
{
    if (! thumbImage.isValid())
        return;

    const auto cx = thumb.getX() + thumb.getWidth() / 2, cy = thumb.getY() + thumb.getHeight() / 2;
    const auto w = thumbImage.getWidth(), h = thumbImage.getHeight();

    // Across a horizontal track the picture is drawn with its axes swapped.
    const auto transform =
        options.vertical
            ? juce::AffineTransform::translation ((float) (cx - w / 2), (float) (cy - h / 2))
            : juce::AffineTransform (0.0f, 1.0f, (float) (cx - h / 2), 1.0f, 0.0f, (float) (cy - w / 2));
    g.drawImageTransformed (thumbImage, transform, false);
}

void StyleFader::paintTrack (juce::Graphics& g)
{
    const auto b = options.borderSize, t = options.thumbLength;
    const auto track = getTrackBand();
    const auto across = track.getStart() + track.getLength() / 2 - 2;
    const auto along = b + t / 2 - 2;
    // With length 200, border 4 and thumb 30, the groove starts at 17 and is 167 long; jmax keeps
    // it from going negative on short faders.
    const auto length = juce::jmax (0, getLength() - 2 * b - t + 5);
    // Dark at the top left and light at the bottom right makes the bevel look sunken.
    const auto edge = juce::Colours::black.withAlpha ((juce::uint8) 0x66);
    const auto light = juce::Colours::white.withAlpha ((juce::uint8) 0x66);

    if (options.vertical)
        juce::LookAndFeel_V2::drawBevel (g, across, along, 5, length, 2, edge, light, true, false);
    else
        juce::LookAndFeel_V2::drawBevel (g, along, across, length, 5, 2, edge, light, true, false);
}

} // namespace VantLib
