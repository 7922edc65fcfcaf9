#pragma once

#include "impulse/AudioFileArrangement.h"
#include "impulse_edits/AudioPeakFinder.h"
#include "impulse_edits/BuildCancellation.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <memory>
#include <optional>

namespace VantLib
{

/** The measurements of the impulse that the kernel builds share: the auto-gain factor and the
    early-reflection peak list. Measured on a load of the arrangement at a fixed rate, so they do
    not depend on the host rate or the pitch, and measured again only when the arrangement or a
    setting they depend on changed.

    Builds call analyse (one at a time; it holds the arrangement's lock only to copy its items);
    any thread reads the results. The peak list is replaced whole under its lock; the old list
    lives on while a build or a view holds it, and only the peaks' gains ever change afterwards.
*/
class ImpulseAnalysis
{
public:
    struct Settings
    {
        int autoGainMethod = 3;
        double windowSizeMs = 300.0;
        double peakDistanceMs = 2.0;
        double relativeThresholdDb = 36.0;
    };

    static constexpr double analysisSampleRate = 44100.0;

    ImpulseAnalysis();

    /** Measures the arrangement unless the last completed analysis had the same inputs. Answers
        whether a new peak list was published. When the arrangement yields no impulse the gain
        becomes 1 and the next call tries again; a cancelled analysis publishes nothing. */
    bool analyse (const AudioFileArrangement& arrangement, const Settings& settings, double maxLengthSeconds,
                  const BuildCancellation& cancellation);

    float getAutoGain() const noexcept { return autoGain.load(); }

    /** The last published list (never null). */
    std::shared_ptr<AudioPeakFinder::MagnitudePeakArray> getPeakList() const;

    /** Sends when the auto-gain value changed. */
    juce::ChangeBroadcaster autoGainBroadcaster;

    /** Sends when the peak list was replaced, and when a build changed its gains. */
    juce::ChangeBroadcaster peakBroadcaster;

    //==============================================================================================
    /** Peaks of each channel within the analysis window, cut below the level that lies the
        relative threshold under the loudest first peak of all channels. */
    static AudioPeakFinder::MagnitudePeakArray findPeaks (const juce::AudioBuffer<float>& impulse,
                                                          double sampleRate, const Settings& settings);

    /** The least distance in samples (at the analysis rate) between two peaks. */
    static int getPeakDistance (double peakDistanceMs) noexcept;

    /** Thresholds below this many dB act as it. */
    static constexpr double minRelativeThresholdDb = 0.1;

    static constexpr int maxPeaksPerChannel = 1000;

private:
    /** What the results depend on. Doubles are compared by their bits, so that equal inputs
        always match. */
    struct Key
    {
        double windowSizeMs;
        int method;
        juce::int64 fingerprint;
        double relativeThresholdDb;
        int peakDistance;

        bool operator== (const Key& other) const noexcept;
    };

    void publishPeaks (AudioPeakFinder::MagnitudePeakArray peaks);
    void publishAutoGain (float gain);

    juce::CriticalSection analysisLock;
    std::optional<Key> lastKey;

    mutable juce::CriticalSection peakLock;
    std::shared_ptr<AudioPeakFinder::MagnitudePeakArray> peakList;

    std::atomic<float> autoGain{1.0f};
};

} // namespace VantLib
