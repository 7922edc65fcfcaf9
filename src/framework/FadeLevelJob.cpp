/*
 * Starts or redirects the processor's output ramp by rewriting its start, target and length; a job
 * for the target already set changes nothing.
 */
#include "framework/FadeLevelJob.h"

namespace VantLib
{

VantAudioProcessor::FadeLevelJob::FadeLevelJob (VantAudioProcessor& processorToFade, float targetLevelToReach,
                                                float secondsToTake)
    : processor (&processorToFade)
    , targetLevel (targetLevelToReach)
    , fadeSeconds (secondsToTake)
{
    dueSamples = 0;
}

void VantAudioProcessor::FadeLevelJob::execute()
{
    auto& p = *processor;

    if (targetLevel == p.rampTargetLevel)
        return;

    // Needs the old ramp's fields, so it comes before they are overwritten: from 1 to 0 over 1000
    // samples with 250 left, the new start is 0.25.
    if (p.rampRemaining > 0)
        p.rampStartLevel = p.rampStartLevel + static_cast<float> (p.rampLength - p.rampRemaining) /
                                                  static_cast<float> (p.rampLength) *
                                                  (p.rampTargetLevel - p.rampStartLevel);

    auto length = static_cast<int> (p.getSampleRate() * static_cast<double> (fadeSeconds));

    // A later job may divide by this length, so it must not be zero.
    if (length <= 0)
        length = 1;

    p.rampLength = length;
    p.rampTargetLevel = targetLevel;
    p.rampRemaining = length;
}

} // namespace VantLib
