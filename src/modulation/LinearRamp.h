#pragma once

namespace VantLib
{

/** A value that moves to a new target in a straight line over a fixed number of samples.

    Each value of a ramp is computed from the target and the samples left, not by adding a step,
    so a ramp ends on its target exactly whatever the rounding on the way.
*/
class LinearRamp
{
public:
    /** The length of later ramps; a running ramp keeps its own. */
    void setSteps (int numSteps) noexcept
    {
        steps = numSteps;
        stepsAsFloat = (float) numSteps;
    }

    int getSteps() const noexcept { return steps; }

    /** A target that differs from the stored one starts a ramp from the value reached, or takes
        effect at once when the ramp length is 0. */
    void setTarget (float newTarget) noexcept
    {
        if (newTarget == target)
            return;

        target = newTarget;
        difference = current - target;
        countdown = steps;

        if (steps <= 0)
            current = target;
    }

    /** Ends any ramp on the target. */
    void jumpToTarget() noexcept
    {
        current = target;
        difference = 0.0f;
        countdown = 0;
    }

    bool isRamping() const noexcept { return countdown > 0; }
    float getTarget() const noexcept { return target; }

    float getNextValue() noexcept
    {
        if (countdown <= 0)
            return target;

        --countdown;
        current = target + difference * (float) countdown / stepsAsFloat;
        return current;
    }

private:
    float current = 0.0f, target = 0.0f, difference = 0.0f, stepsAsFloat = 0.0f;
    int countdown = 0, steps = 0;
};

} // namespace VantLib
