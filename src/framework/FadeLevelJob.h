#pragma once

#include "core/BasicPool.h"
#include "core/InheritablePool.h"
#include "framework/VantAudioProcessor.h"

namespace VantLib
{

/** Ramps the processor's output level to targetLevel over fadeSeconds, starting from the level
    a running ramp has reached, so that a reversed fade never jumps. Deleted jobs go back to a
    pool of 5, so the audio thread that deletes them does not reach the heap. */
class VantAudioProcessor::FadeLevelJob final
    : public VantAudioProcessor::Job,
      public virtual InheritablePool<VantAudioProcessor::FadeLevelJob, 5, BasicPool>
{
public:
    FadeLevelJob (VantAudioProcessor& processorToFade, float targetLevelToReach, float secondsToTake);

    void execute() override;

    VantAudioProcessor* processor;
    float targetLevel;
    float fadeSeconds;
};

} // namespace VantLib
