#pragma once

#include "analyzer/SpectrumPeakFrequencyList.h"

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace VantLib
{

/** The result of one analysis block, ready to draw: a header, coloured rectangles per set of
    channels, optional highlight strips, the detected peaks and optional curves.

    Known as SpectrumAnalyzerAbstract::Output. Whoever holds the pointer owns it; a consumer hands
    it back to the analyser thread when done, so that the next result reuses its storage.
*/
struct SpectrumAnalyzerOutput
{
    using Peak = SpectrumPeakFrequencyList::Entry;

    /** Empties every list and path (keeping their storage) and sets the header to "nothing". */
    void reset();

    /** Makes this a deep copy of other, reusing this object's storage where it is large enough. */
    void copyFrom (const SpectrumAnalyzerOutput& other);

    int width = 0; ///< pixels of the display geometry the result was made for
    int height = 0;
    int channelCount = 0; ///< channels drawn: 1 when the channels are combined
    int peaksPerChannel = 0;
    float maxLevelDb = -10000.0f; ///< highest level of any curve; -10000 for none
    float inputPeakDb = -10000.0f;
    float rangeMinDb = -72.0f; ///< the shown level range at analysis time
    float rangeMaxDb = -12.0f;
    bool warmingUp = true; ///< made while the analyser faded its input in

    /** Indexed by channel set (bit c = channel c): the rectangles where exactly those channels
        are on top. */
    juce::Array<juce::RectangleList<float>> segments;

    /** Strips 1.5 pixels high, 4.5, 3 and 1.5 pixels above each segment; empty unless the
        display asks for them. */
    std::array<juce::Array<juce::RectangleList<float>>, 3> shadowLayers;

    juce::Array<juce::Array<Peak>> peaks; ///< per channel
    juce::Array<juce::Path> contours;     ///< per channel, when contours are on
    juce::Path holdCurve;                 ///< when hold is on
    juce::Array<juce::Path> rmsCurves;    ///< per channel, when mean squares are on
};

} // namespace VantLib
