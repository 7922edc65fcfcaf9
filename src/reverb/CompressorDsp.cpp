/*
 * Supplies the compressor's gain target; level detection, smoothing and applying the gain stay in
 * the base class.
 */
#include "reverb/CompressorDsp.h"

namespace VantLib
{

void CompressorDsp::setParameters (float thresholdDb, float newRatio, double attackSeconds,
                                   double releaseSeconds, double rmsSeconds) noexcept
{
    threshold = thresholdDb;

    // A ratio of 0 or below is ignored and the last valid slope stays, which also rules out a
    // division by zero.
    if (newRatio != ratio && newRatio > 0.0f)
    {
        ratio = newRatio;
        // A ratio of 4 gives a slope of -0.75.
        slope = 1.0f / ratio - 1.0f;
    }

    setAttackTime (attackSeconds);
    setReleaseTime (releaseSeconds);
    setRmsTime (rmsSeconds);
}

float CompressorDsp::computeTargetDb (float detectedDb) noexcept
{
    // With a threshold of -20 dB and that slope, a level of -12 dB is 8 dB over, so the target is
    // -6 dB.
    const float over = detectedDb - threshold;
    return over > 0.0f ? over * slope : 0.0f;
}

} // namespace VantLib
