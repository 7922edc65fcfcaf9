/*
 * Empties a result or copies it into another one while holding on to storage already allocated.
 * Both work by clearing containers and refilling them rather than assigning new ones, so results
 * that circulate between the analyser and its consumers settle at the size they need.
 */
#include "analyzer/SpectrumAnalyzerOutput.h"

namespace VantLib
{
namespace
{
void copyRectangles (juce::Array<juce::RectangleList<float>>& destination,
                     const juce::Array<juce::RectangleList<float>>& source)
{
    destination.resize (source.size());

    for (int i = 0; i < source.size(); ++i)
    {
        auto& list = destination.getReference (i);
        list.clear();
        list.ensureStorageAllocated (source.getReference (i).getNumRectangles());

        // Adding without merging skips the comparison with every rectangle already in the list,
        // and the source's rectangles arrive in their order.
        for (const auto& r : source.getReference (i))
            list.addWithoutMerging (r);
    }
}

void copyPath (juce::Path& destination, const juce::Path& source)
{
    // addPath appends, so the old contents have to go first.
    destination.clear();
    destination.addPath (source);
}

void copyPaths (juce::Array<juce::Path>& destination, const juce::Array<juce::Path>& source)
{
    destination.resize (source.size());

    for (int i = 0; i < source.size(); ++i)
        copyPath (destination.getReference (i), source.getReference (i));
}
} // namespace

// The outer arrays keep their element counts and only the lists inside are emptied, so segments
// may still have entries while channelCount is 0. rangeMinDb and rangeMaxDb are left as they were.
void SpectrumAnalyzerOutput::reset()
{
    width = height = channelCount = peaksPerChannel = 0;
    maxLevelDb = inputPeakDb = -10000.0f;
    warmingUp = true;

    for (auto& list : segments)
        list.clear();

    for (auto& layer : shadowLayers)
        for (auto& list : layer)
            list.clear();

    for (auto& channelPeaks : peaks)
        channelPeaks.clearQuick();

    for (auto& path : contours)
        path.clear();

    holdCurve.clear();

    for (auto& path : rmsCurves)
        path.clear();
}

void SpectrumAnalyzerOutput::copyFrom (const SpectrumAnalyzerOutput& other)
{
    // Without this, a self-copy would clear each list and path before reading it.
    if (&other == this)
        return;

    width = other.width;
    height = other.height;
    channelCount = other.channelCount;
    peaksPerChannel = other.peaksPerChannel;
    maxLevelDb = other.maxLevelDb;
    inputPeakDb = other.inputPeakDb;
    rangeMinDb = other.rangeMinDb;
    rangeMaxDb = other.rangeMaxDb;
    warmingUp = other.warmingUp;

    copyRectangles (segments, other.segments);

    for (size_t layer = 0; layer < shadowLayers.size(); ++layer)
        copyRectangles (shadowLayers[layer], other.shadowLayers[layer]);

    // Resized first so that getReference is valid for each source channel; surplus channels are
    // dropped.
    peaks.resize (other.peaks.size());

    for (int c = 0; c < other.peaks.size(); ++c)
    {
        auto& channelPeaks = peaks.getReference (c);
        channelPeaks.clearQuick();
        channelPeaks.addArray (other.peaks.getReference (c));
    }

    copyPaths (contours, other.contours);
    copyPath (holdCurve, other.holdCurve);
    copyPaths (rmsCurves, other.rmsCurves);
}

} // namespace VantLib
