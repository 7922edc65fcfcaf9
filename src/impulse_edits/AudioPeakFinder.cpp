/*
 * Finds the largest absolute sample values in a window in a single pass, using a short list kept
 * largest first. A louder sample close to a listed peak replaces that peak; elsewhere it pushes
 * out the smallest entry. The results carry their time in seconds.
 */
#include "impulse_edits/AudioPeakFinder.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace VantLib
{
namespace
{
struct Candidate
{
    float magnitude = 0.0f;
    // -1 marks an entry not yet used.
    int position = -1;
};

/** The entry at index has just grown: move it up to keep the list largest first. */
void moveTowardsFront (std::vector<Candidate>& list, size_t index)
{
    while (index > 0 && list[index - 1].magnitude < list[index].magnitude)
    {
        std::swap (list[index - 1], list[index]);
        --index;
    }
}
} // namespace

AudioPeakFinder::MagnitudePeakList AudioPeakFinder::findMagnitudePeaks (const float* samples, int windowSize,
                                                                        int distance, int maxPeaks,
                                                                        double sampleRate)
{
    // At least one entry, so back() and size() - 1 are valid for a maxPeaks of 0.
    std::vector<Candidate> list ((size_t) std::max (maxPeaks, 1));
    float level = 0.0f;

    for (int i = 0; i < windowSize; ++i)
    {
        const float value = std::abs (samples[i]);

        // Written as a negation so that NaN is skipped too. Silence never exceeds the starting
        // level of 0 and gives no peaks.
        if (! (value > level))
            continue;

        bool nearPeak = false;
        size_t changed = list.size() - 1;

        for (size_t k = 0; k < list.size(); ++k)
        {
            const auto position = list[k].position;

            if (position >= 0 && std::abs (i - position) <= distance)
            {
                nearPeak = true;
                changed = k;
                break;
            }
        }

        if (nearPeak && ! (value > list[changed].magnitude))
            continue;

        list[changed] = {value, i};
        moveTowardsFront (list, changed);
        // Stays 0 until the list is full.
        level = list.back().magnitude;
    }

    MagnitudePeakList peaks;

    for (const auto& candidate : list)
        if (candidate.position >= 0)
            peaks.emplace_back (candidate.magnitude, candidate.position / sampleRate);

    return peaks;
}

} // namespace VantLib
