#pragma once

#include <atomic>
#include <vector>

namespace VantLib
{

/** The early-reflection peaks of an impulse: per channel, the strongest samples of the first part,
    each the largest of its neighbourhood. */
class AudioPeakFinder
{
public:
    /** One peak. Magnitude and time never change after the analysis; the gain is written by the
        kernel builds while the early-reflection view reads it, so it is an atomic value. */
    class MagnitudePeak
    {
    public:
        MagnitudePeak (float peakMagnitude, double peakTime) noexcept
            : magnitude (peakMagnitude)
            , time (peakTime)
        {
        }

        MagnitudePeak (const MagnitudePeak& other) noexcept
            : magnitude (other.magnitude)
            , time (other.time)
            , gain (other.getGain())
        {
        }

        MagnitudePeak& operator= (const MagnitudePeak& other) noexcept
        {
            magnitude = other.magnitude;
            time = other.time;
            setGain (other.getGain());
            return *this;
        }

        float getGain() const noexcept { return gain.load(); }
        void setGain (float newGain) noexcept { gain.store (newGain); }

        /** The absolute sample value. */
        float magnitude;

        /** Seconds from the start of the recording. */
        double time;

    private:
        std::atomic<float> gain{1.0f};
    };

    using MagnitudePeakList = std::vector<MagnitudePeak>;

    /** One list per impulse channel, each largest magnitude first. */
    using MagnitudePeakArray = std::vector<MagnitudePeakList>;

    /** Up to maxPeaks peaks among the first windowSize samples, kept more than distance samples
        apart: a louder sample within distance of a kept peak moves that peak. Largest first, times
        in seconds at sampleRate, every gain 1. */
    static MagnitudePeakList findMagnitudePeaks (const float* samples, int windowSize, int distance,
                                                 int maxPeaks, double sampleRate);
};

} // namespace VantLib
