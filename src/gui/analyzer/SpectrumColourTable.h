#pragma once

#include "analyzer/SpectrumAnalyzerConfiguration.h"

#include <juce_graphics/juce_graphics.h>

#include <atomic>

namespace VantLib
{

/** The colours the spectrum is drawn in, derived from the configured channel colours and the
    display's background: per channel a fill colour (raised away from the background and blended
    towards it), a line colour, the fill colour's L*a*b* values and a label text colour, plus the
    colour of the hold curve.

    The table is rebuilt only when one of its inputs changes, so an unchanged frame reads a few
    settings and allocates nothing.
*/
class SpectrumColourTable
{
public:
    struct Channel
    {
        juce::Colour configured; ///< as set in the configuration (contours)
        juce::Colour fill;
        juce::Colour line;
        juce::Colour labelText;
        float lightness = 0.0f, a = 0.0f, b = 0.0f;
    };

    /** Reads the brightness settings and rebuilds the table when the channel count, the
        brightness or the middle colour differ from the last build, or when settingsChanged was
        set (it is cleared). Returns whether it rebuilt. */
    bool update (const SpectrumAnalyzerConfiguration& configuration, int channelCount, juce::Colour middle,
                 std::atomic<bool>& settingsChanged);

    /** The colour of the spectrum where exactly the channels of channelSet (bit i = channel i) lie
        on top: their fill colours mixed with a lightness between their brightest and their mean
        (mixColours), else the fill colour of the highest of them. Transparent for a set that
        names no channel of the table. */
    juce::Colour segmentColour (int channelSet, bool mixColours) const;

    int size() const noexcept { return channels.size(); }
    const Channel& operator[] (int channel) const { return channels.getReference (channel); }
    juce::Colour getHoldColour() const noexcept { return holdColour; }

    /** The brightness the drawing uses: "Brightness" (default "DefaultBrightness", 1.5), at most
        1.3 while contours or filter-bank mean squares are shown. */
    static float readBrightness (const SpectrumAnalyzerConfiguration& configuration);

    /** How far a fill colour is blended towards the middle colour. */
    static float blendProportion (float brightness, juce::Colour middle);

    /** c lightened step by step until its brightness is at least threshold above middle's; a
        colour no brighter than middle stays as it is. */
    static juce::Colour raise (juce::Colour c, juce::Colour middle, float threshold);

    /** Opaque black on a colour brighter than 0.5, else opaque white. */
    static juce::Colour contrastColour (juce::Colour c);

private:
    void rebuild (const SpectrumAnalyzerConfiguration& configuration, int channelCount, float brightness,
                  juce::Colour middle);

    juce::Array<Channel> channels;
    juce::Colour holdColour;
    float cachedBrightness = -1.0f;
    juce::Colour cachedMiddle;
};

} // namespace VantLib
