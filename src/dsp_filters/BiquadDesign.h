#pragma once

#include "dsp_filters/Cascade.h"
#include "dsp_filters/Filter.h"

#include <vector>

namespace Dsp
{

/** The form of the designs that set one second-order stage in closed form.

    Derived provides the constants kind, name, frequencyName and parameterIds, and
    `static bool calculate (const Params&, BiquadStage&)`, which returns false for a set it cannot
    design from. Until the first successful design the cascade has no stage.
*/
template <class Derived>
class BiquadDesign
{
public:
    static constexpr int maxOrder = 0;
    static constexpr int maxStages = 1;

    /** Returns false, keeping the previous stage, when the set cannot be designed from. */
    bool setParams (const Params& p) noexcept
    {
        BiquadStage stage;
        return Derived::calculate (p, stage) && cascade.setStage (stage);
    }

    const Cascade& getCascade() const noexcept { return cascade; }

    std::vector<PoleZeroPair> getPoleZeros() const
    {
        if (cascade.getNumStages() == 0)
            return {};

        return {biquadPoleState (cascade[0])};
    }

private:
    CascadeStorage<1> cascade;
};

} // namespace Dsp
