/*
 * Decides for each sample whether the gate is open, using the threshold and a hold counter that
 * runs on between blocks; the base class glides the gain to the resulting target.
 */
#include "reverb/GateBasicDsp.h"

namespace VantLib
{

void GateBasicDsp::setParameters (float thresholdDb, float reductionDb, double attackSeconds,
                                  double holdSeconds, double releaseSeconds, double rmsSeconds) noexcept
{
    threshold = thresholdDb;
    reduction = reductionDb;
    holdTime = holdSeconds;
    // Whole samples, rounded down: 0.04 s at 48000 Hz is 1920.
    holdLength = (int) (holdTime * getSampleRate());

    setAttackTime (attackSeconds);
    setReleaseTime (releaseSeconds);
    setRmsTime (rmsSeconds);
}

void GateBasicDsp::reset() noexcept
{
    // Computed again because prepare() ends in a reset and may have brought a new sample rate.
    holdLength = (int) (holdTime * getSampleRate());
    holdCounter = 0;
    DynamicsDsp::reset();
}

float GateBasicDsp::computeTargetDb (float detectedDb) noexcept
{
    bool isOpenNow = true;

    if (detectedDb - threshold > 0.0f)
    {
        // Loud samples count towards the hold too, up to its length. With a length of 3, one loud
        // sample sets 1, two quiet ones raise it to 3 while open, and the next closes the gate.
        // After three or more loud samples the first quiet one closes it.
        holdCounter = std::min (holdCounter + 1, holdLength);
    }
    else if (holdCounter != 0)
    {
        // Open for at least the hold length from the sample it opened on.
        if (holdCounter++ >= holdLength)
        {
            isOpenNow = false;
            holdCounter = 0;
        }
    }
    else
    {
        isOpenNow = false;
    }

    open.store (isOpenNow, std::memory_order_relaxed);
    return isOpenNow ? 0.0f : reduction;
}

} // namespace VantLib
