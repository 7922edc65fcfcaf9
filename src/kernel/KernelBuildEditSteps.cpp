#include "kernel/KernelBuild.h"

// The impulse analysis and edits of a kernel build. Until they are written, each step passes
// the impulse through unchanged.

namespace VantLib
{

void KernelBuild::analyseImpulse() {}

void KernelBuild::convertOldDampingFormat (double durationSeconds)
{
    juce::ignoreUnused (durationSeconds);
}

void KernelBuild::shapeEarlyReflections() {}

void KernelBuild::reverseImpulse() {}

void KernelBuild::applyDecay() {}

void KernelBuild::applyDamping() {}

void KernelBuild::applyEnvelopes() {}

void KernelBuild::limitTailPeak() {}

void KernelBuild::trimAndFade() {}

} // namespace VantLib
