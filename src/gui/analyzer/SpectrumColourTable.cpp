/*
 * Derives the colours of the spectrum from the configured channel colours, the brightness and the
 * background's middle colour. update compares its inputs with the cached ones and calls rebuild on
 * a difference; rebuild fills one entry per channel, with the L*a*b* lightness stored beside the
 * fill. segmentColour then reads these entries for areas where channels overlap.
 */
#include "gui/analyzer/SpectrumColourTable.h"

#include "gui/looks/ColourHelpers.h"

#include <cmath>

namespace VantLib
{
namespace
{
const juce::Identifier brightnessKey{"Brightness"};
const juce::Identifier defaultBrightnessKey{"DefaultBrightness"};

/** The filter-bank analyser's mode number. */
constexpr int filterBankMode = 2;
} // namespace

float SpectrumColourTable::readBrightness (const SpectrumAnalyzerConfiguration& configuration)
{
    // One lock spans the reads, so the mode, contour and brightness settings are taken together.
    const juce::ScopedLock sl (configuration.getLock());
    auto brightness = (float) configuration.readDouble (brightnessKey,
                                                        configuration.readDouble (defaultBrightnessKey, 1.5));

    if (configuration.getShowContour() ||
        (configuration.getAnalyzerMode() == filterBankMode && configuration.getRMSOn()))
        brightness = juce::jmin (brightness, 1.3f);

    return brightness;
}

float SpectrumColourTable::blendProportion (float brightness, juce::Colour middle)
{
    // Brightness 1.5 gives 0.5, and a higher brightness blends less. On a dark background whose
    // largest component is 0.1 this drops by another 0.4 to 0.1, which keeps the fill nearer to
    // its own colour; on a light one 0.8 is the limit.
    auto proportion = 1.0f - brightness / 3.0f;
    const auto largest = (float) juce::jmax (middle.getRed(), middle.getGreen(), middle.getBlue()) / 255.0f;

    if (largest < 0.5f)
        return juce::jmax (proportion - (0.5f - largest), 0.0f);

    return juce::jmin (proportion, 0.8f);
}

juce::Colour SpectrumColourTable::raise (juce::Colour c, juce::Colour middle, float threshold)
{
    const auto middleBrightness = middle.getPerceivedBrightness();

    if (c.getPerceivedBrightness() <= middleBrightness)
        return c;

    // Cuts the distance to 255 by about a twentieth, so 100 becomes 107.
    const auto lighten = [] (juce::uint8 x) { return (juce::uint8) (255.0 - (255.0 - x) / 1.05); };

    // The limit of 100 steps ends the loop where the threshold cannot be reached, as when middle
    // is already nearly white.
    for (int step = 0; step < 100 && c.getPerceivedBrightness() - middleBrightness < threshold; ++step)
        c = juce::Colour (lighten (c.getRed()), lighten (c.getGreen()), lighten (c.getBlue()), c.getAlpha());

    return c;
}

juce::Colour SpectrumColourTable::contrastColour (juce::Colour c)
{
    return c.getPerceivedBrightness() > 0.5f ? juce::Colours::black : juce::Colours::white;
}

bool SpectrumColourTable::update (const SpectrumAnalyzerConfiguration& configuration, int channelCount,
                                  juce::Colour middle, std::atomic<bool>& settingsChanged)
{
    const auto brightness = readBrightness (configuration);
    // Cleared before rebuild reads the channel colours: a change that arrives during the rebuild
    // sets the flag again and causes another one.
    const bool changed = settingsChanged.exchange (false);

    if (! changed && channelCount == channels.size() && brightness == cachedBrightness &&
        middle == cachedMiddle)
        return false;

    rebuild (configuration, channelCount, brightness, middle);
    return true;
}

void SpectrumColourTable::rebuild (const SpectrumAnalyzerConfiguration& configuration, int channelCount,
                                   float brightness, juce::Colour middle)
{
    cachedBrightness = brightness;
    cachedMiddle = middle;
    holdColour = contrastColour (middle).withAlpha ((juce::uint8) 128);

    const auto configured = configuration.getChannelColours();
    const auto proportion = blendProportion (brightness, middle);
    channels.resize (juce::jmax (0, channelCount));

    for (int i = 0; i < channels.size(); ++i)
    {
        auto& channel = channels.getReference (i);
        channel.configured =
            i < configured.size() ? juce::Colour ((juce::uint32) configured[i]) : juce::Colours::black;
        // The fill is raised first and then blended back towards the background; the line gets the
        // larger raise and no blending.
        channel.fill = raise (channel.configured, middle, 0.2f).interpolatedWith (middle, proportion);
        channel.line = raise (channel.configured, middle, 0.3f);
        channel.labelText = contrastColour (channel.fill);

        const auto lab = colourToLabColour (channel.fill);
        channel.lightness = lab.lightness;
        channel.a = lab.a;
        channel.b = lab.b;
    }
}

juce::Colour SpectrumColourTable::segmentColour (int channelSet, bool mixColours) const
{
    if (! mixColours)
    {
        // Counts down from the highest index: set 5, channels 0 and 2, gives channel 2.
        for (int i = channels.size(); --i >= 0;)
            if ((channelSet & (1 << i)) != 0)
                return channels.getReference (i).fill;

        return juce::Colours::transparentBlack;
    }

    juce::Colour mix;
    int numMixed = 0;
    float largestLightness = 0.0f, lightnessSum = 0.0f;

    for (int i = 0; i < channels.size(); ++i)
    {
        if ((channelSet & (1 << i)) == 0)
            continue;

        const auto& channel = channels.getReference (i);
        // Running mean: the second channel enters with weight 1/2, the third with 1/3, so each
        // ends with an equal share apart from rounding.
        mix =
            numMixed == 0 ? channel.fill : mix.interpolatedWith (channel.fill, 1.0f / (float) (numMixed + 1));
        largestLightness =
            numMixed == 0 ? channel.lightness : juce::jmax (largestLightness, channel.lightness);
        lightnessSum += channel.lightness;
        ++numMixed;
    }

    if (numMixed <= 1)
        return numMixed == 1 ? mix : juce::Colours::transparentBlack;

    auto lab = colourToLabColour (mix);
    // Lightnesses 80 and 40 give (80 + 60) / 2 = 70, lighter than their mean of 60.
    const auto lightness = (largestLightness + lightnessSum / (float) numMixed) / 2.0f;
    lab.lightness = lightness > 0.0f ? juce::jmin (lightness, 100.0f) : 0.0f;
    return labColourToColour (lab, 0.0f);
}

} // namespace VantLib
