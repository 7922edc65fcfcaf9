#pragma once

#include <algorithm>
#include <cmath>

namespace VantLib
{

/** A value that moves to a new target with a constant ratio per sample (even steps in dB).

    Values are floored at 1e-10 before their logarithm, so a ramp from or to 0 starts or ends
    there and then jumps to the target.
*/
class MultiplicativeRamp
{
public:
    static constexpr double lowestValue = 1e-10;

    /** The length of later ramps; a running ramp keeps its own. */
    void setSteps (int numSteps) noexcept { steps = numSteps; }
    int getSteps() const noexcept { return steps; }

    /** A target that differs from the stored one starts a ramp from the value reached, or takes
        effect at once when the ramp length is 0. */
    void setTarget (float newTarget) noexcept
    {
        if (newTarget == target)
            return;

        target = newTarget;
        countdown = steps;

        if (steps <= 0)
        {
            current = target;
            return;
        }

        factor = std::exp ((std::log (std::max ((double) target, lowestValue)) -
                            std::log (std::max (current, lowestValue))) /
                           steps);
    }

    /** The target at once, without a ramp. */
    void jumpTo (float newTarget) noexcept
    {
        target = newTarget;
        reset();
    }

    /** Ends any ramp: the value stands at the target. */
    void reset() noexcept
    {
        current = std::max ((double) target, lowestValue);
        countdown = 0;
    }

    bool isRamping() const noexcept { return countdown > 0; }
    float getTarget() const noexcept { return target; }
    double getCurrent() const noexcept { return current; }
    int getCountdown() const noexcept { return countdown; }

    float getNextValue() noexcept
    {
        if (countdown <= 0)
            return target;

        --countdown;
        current *= factor;
        return (float) current;
    }

private:
    float target = 0.0f;
    double current = lowestValue;
    double factor = 1.0;
    int countdown = 0, steps = 0;
};

} // namespace VantLib
