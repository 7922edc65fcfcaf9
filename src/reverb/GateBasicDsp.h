#pragma once

#include "reverb/DynamicsDsp.h"

#include <atomic>

namespace VantLib
{

/** A gate: open (0 dB) while the level is above the threshold and for at least the hold time from
    the sample it opened, else closed at the reduction. It opens with the attack time and closes
    with the release time. */
class GateBasicDsp : public DynamicsDsp
{
public:
    /** Per block, before processing (dB, seconds). */
    void setParameters (float thresholdDb, float reductionDb, double attackSeconds, double holdSeconds,
                        double releaseSeconds, double rmsSeconds) noexcept;

    /** Closed, at the reduction; whether it was open is kept for the meter. */
    void reset() noexcept override;

    int getHoldLength() const noexcept { return holdLength; }
    bool isOpen() const noexcept { return open.load (std::memory_order_relaxed); }

protected:
    float computeTargetDb (float detectedDb) noexcept override;
    bool usesAttack (float currentDb, float targetDb) const noexcept override { return targetDb > currentDb; }
    float getRestingGainDb() const noexcept override { return reduction; }

private:
    float threshold = 0.0f;
    float reduction = -100.0f;
    double holdTime = 0.04;
    int holdCounter = 0;
    int holdLength = 0;
    std::atomic<bool> open{false};
};

} // namespace VantLib
