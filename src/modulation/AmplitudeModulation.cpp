/*
 * Sizes the tremolo for a kernel, ignoring the compensation delay.
 */
#include "modulation/AmplitudeModulation.h"

namespace VantLib
{

void AmplitudeModulation::prepare (int maxBlockSize, int numChannels, int, double sampleRate)
{
    // Limited before the casts, which would turn a negative count into a huge one.
    tremolo.prepare (
        {sampleRate, (juce::uint32) std::max (1, maxBlockSize), (juce::uint32) std::max (0, numChannels)});
}

} // namespace VantLib
