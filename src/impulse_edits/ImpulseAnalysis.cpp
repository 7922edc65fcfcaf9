/*
 * Loads a copy of the arrangement at the fixed rate, measures gain and peaks, and publishes both
 * for other threads. A key of the inputs decides whether the work is needed and is remembered only
 * after a measurement that ran to its end. One lock serialises the analyses; a second, held just
 * for a pointer copy or swap, guards the peak list, so readers do not wait for a measurement.
 */
#include "impulse_edits/ImpulseAnalysis.h"

#include "impulse_edits/AutoGain.h"
#include "impulse_edits/SampleIndex.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace VantLib
{
namespace
{
// Unlike ==, this lets a NaN match itself, so a NaN setting does not force a new analysis on each
// call. The price is that 0.0 and -0.0 count as different.
bool sameBits (double a, double b) noexcept
{
    return std::memcmp (&a, &b, sizeof (double)) == 0;
}

// Used for the key as well as for the cut, so settings of 0 and 0.1 dB share one result and do not
// trigger a new analysis.
double effectiveThreshold (double relativeThresholdDb) noexcept
{
    // A NaN acts as the least threshold too.
    return relativeThresholdDb >= ImpulseAnalysis::minRelativeThresholdDb
               ? relativeThresholdDb
               : ImpulseAnalysis::minRelativeThresholdDb;
}

/** Cuts each list before its first peak below level. */
void cutBelow (AudioPeakFinder::MagnitudePeakArray& peaks, float level)
{
    for (auto& list : peaks)
    {
        // The lists are sorted largest first, so everything after the first quiet peak is quiet
        // too: level 0.1 cuts 0.8, 0.3, 0.05 to 0.8, 0.3.
        const auto quiet = std::find_if (list.begin(), list.end(),
                                         [level] (const auto& peak) { return peak.magnitude < level; });
        list.erase (quiet, list.end());
    }
}
} // namespace

bool ImpulseAnalysis::Key::operator== (const Key& other) const noexcept
{
    return sameBits (windowSizeMs, other.windowSizeMs) && method == other.method &&
           fingerprint == other.fingerprint && sameBits (relativeThresholdDb, other.relativeThresholdDb) &&
           peakDistance == other.peakDistance;
}

// Starts with an empty list, so that getPeakList has one to return before the first analysis.
ImpulseAnalysis::ImpulseAnalysis()
    : peakList (std::make_shared<AudioPeakFinder::MagnitudePeakArray>())
{
}

int ImpulseAnalysis::getPeakDistance (double peakDistanceMs) noexcept
{
    // 2 ms gives 88 samples. The lower bound of 2 also keeps the divisor in findPeaks away from
    // zero.
    return truncateToIndex (peakDistanceMs * analysisSampleRate * 0.001, 2, std::numeric_limits<int>::max());
}

bool ImpulseAnalysis::analyse (const AudioFileArrangement& arrangement, const Settings& settings,
                               double maxLengthSeconds, const BuildCancellation& cancellation)
{
    // Held through the whole call: it also guards lastKey, which is read and written only here.
    const juce::ScopedLock analysing (analysisLock);

    std::optional<Key> key;
    std::unique_ptr<AudioSampleBufferVant> impulse;

    {
        // The key and the load must see the same items: both come from a copy, so that the
        // arrangement's lock is held for the copy only, not through the read of the files (the
        // message thread reads the arrangement too).
        AudioFileArrangement items (arrangement.getCallbacks());
        items.copyFrom (arrangement);

        key =
            Key{settings.windowSizeMs, settings.autoGainMethod, items.getHashCode(),
                effectiveThreshold (settings.relativeThresholdDb), getPeakDistance (settings.peakDistanceMs)};

        if (lastKey == key)
            return false;

        juce::String errorText;
        bool resampled = false, truncated = false;
        impulse = items.createAudioBuffer (true, errorText, resampled, truncated, analysisSampleRate,
                                           maxLengthSeconds);
    }

    // The last published peak list stays in place; only the gain is reset.
    if (impulse == nullptr)
    {
        publishAutoGain (1.0f);
        return false;
    }

    const auto gain = AutoGain::compute (*impulse, settings.autoGainMethod, cancellation);

    // Leaves before lastKey is set, so the next call with the same inputs measures again.
    if (! gain.has_value())
        return false;

    lastKey = key;
    publishPeaks (findPeaks (impulse->samples, impulse->sampleRate, settings));
    publishAutoGain (*gain);
    return true;
}

std::shared_ptr<AudioPeakFinder::MagnitudePeakArray> ImpulseAnalysis::getPeakList() const
{
    // The lock covers the copy of the pointer. The caller's copy then keeps that list alive after
    // a replacement.
    const juce::ScopedLock sl (peakLock);
    return peakList;
}

AudioPeakFinder::MagnitudePeakArray ImpulseAnalysis::findPeaks (const juce::AudioBuffer<float>& impulse,
                                                                double sampleRate, const Settings& settings)
{
    const int numSamples = impulse.getNumSamples();
    const int distance = getPeakDistance (settings.peakDistanceMs);
    const int window = truncateToIndex (settings.windowSizeMs / 1000.0 * sampleRate, 0, numSamples);
    // As many peaks as fit at the least distance: 300 ms at 44100 Hz is 13230 samples, and 13230 /
    // 88 allows 150.
    const int maxPeaks = juce::jlimit (1, maxPeaksPerChannel, window / distance);

    AudioPeakFinder::MagnitudePeakArray peaks;
    float loudest = 0.0f;

    for (int ch = 0; ch < impulse.getNumChannels(); ++ch)
    {
        peaks.push_back (AudioPeakFinder::findMagnitudePeaks (impulse.getReadPointer (ch), window, distance,
                                                              maxPeaks, sampleRate));

        // The front peak is the channel's largest; an empty list has none to read.
        if (! peaks.back().empty())
            loudest = juce::jmax (loudest, peaks.back().front().magnitude);
    }

    // One level serves all channels, so a much quieter channel may lose all its peaks. A loudest
    // peak of 0.5 with 36 dB gives a level of about 0.0079. With no peak above zero the logarithm
    // is minus infinity, the level 0, and nothing is cut.
    const double loudestDb = 20.0 * (double) std::log10 (loudest);
    cutBelow (peaks, (float) std::pow (10.0, (loudestDb - effectiveThreshold (settings.relativeThresholdDb)) /
                                                 20.0));
    return peaks;
}

void ImpulseAnalysis::publishPeaks (AudioPeakFinder::MagnitudePeakArray peaks)
{
    // Allocated before the lock is taken, so that readers wait for no more than the swap.
    auto newList = std::make_shared<AudioPeakFinder::MagnitudePeakArray> (std::move (peaks));

    {
        const juce::ScopedLock sl (peakLock);
        std::swap (peakList, newList);
    }

    // The old list goes here, outside the lock, unless a build or a view still holds it.
    newList.reset();
    // Sent after the swap, so a listener that asks for the list gets the new one or a later one.
    peakBroadcaster.sendChangeMessage();
}

void ImpulseAnalysis::publishAutoGain (float gain)
{
    // The exchange stores the new gain and fetches the old one in a single step, so no other write
    // can slip between them.
    const float previous = autoGain.exchange (gain);

    // A NaN on either side counts as a change.
    if (! (previous == gain))
        autoGainBroadcaster.sendChangeMessage();
}

} // namespace VantLib
