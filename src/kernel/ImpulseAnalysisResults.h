#pragma once

#include "kernel/AudioPeakFinder.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <memory>

namespace VantLib
{

/** What the impulse analysis publishes for the kernel builds and the editor: the auto-gain
    value and the early-reflection peak list, with a broadcaster each, and the key of the inputs
    of the last completed analysis. Builds analyse with the model's arrangement lock held. */
class ImpulseAnalysisResults
{
public:
    /** A shared reference to the current peak list (never null). */
    std::shared_ptr<AudioPeakFinder::MagnitudePeakArray> getPeakList() const
    {
        const juce::ScopedLock sl (peakListLock);
        return peakList;
    }

    std::atomic<float> autoGain{1.0f};
    juce::uint64 key = 0;

    juce::CriticalSection peakListLock;
    std::shared_ptr<AudioPeakFinder::MagnitudePeakArray> peakList =
        std::make_shared<AudioPeakFinder::MagnitudePeakArray>();

    juce::ChangeBroadcaster gainBroadcaster;
    juce::ChangeBroadcaster peakBroadcaster;
};

} // namespace VantLib
