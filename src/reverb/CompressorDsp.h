#pragma once

#include "reverb/DynamicsDsp.h"

namespace VantLib
{

/** A downward compressor: above the threshold the gain follows the level's excess times
    1 / ratio - 1; the gain falls with the attack time and rises with the release time. */
class CompressorDsp : public DynamicsDsp
{
public:
    /** Per block, before processing (dB, ratio, seconds). */
    void setParameters (float thresholdDb, float newRatio, double attackSeconds, double releaseSeconds,
                        double rmsSeconds) noexcept;

    float getSlope() const noexcept { return slope; }

protected:
    float computeTargetDb (float detectedDb) noexcept override;
    bool usesAttack (float currentDb, float targetDb) const noexcept override { return currentDb > targetDb; }
    float getRestingGainDb() const noexcept override { return 0.0f; }

private:
    float threshold = 0.0f;
    float slope = 0.0f;
    float ratio = 1.0f;
};

} // namespace VantLib
