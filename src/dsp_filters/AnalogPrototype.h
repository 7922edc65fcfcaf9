#pragma once

#include "dsp_filters/PoleZeroLayout.h"

namespace Dsp
{

/** What an analog prototype is designed from: the order, the gain of a shelf and the family's own
    values (ripple, stop-band level, transition width) in the order the family reads them. */
struct AnalogPrototypeInput
{
    int order = 1;
    double gainDb = 0.0;
    double extra[2]{};

    bool operator== (const AnalogPrototypeInput& other) const noexcept
    {
        return order == other.order && gainDb == other.gainDb && extra[0] == other.extra[0] &&
               extra[1] == other.extra[1];
    }
};

/** An analog prototype layout that is designed again only when its inputs change.

    Maker provides the layout's normal at construction (normalW, normalGain) and
    `static bool design (PoleZeroLayout&, const AnalogPrototypeInput&)`, which may set the normal
    itself and returns false when it cannot design. A failed design leaves the layout and the
    remembered inputs as they were, so it is never reused half-built.
*/
template <int MaxPoles, class Maker>
class AnalogPrototype
{
public:
    AnalogPrototype() noexcept { layout.setNormal (Maker::normalW, Maker::normalGain); }

    bool design (const AnalogPrototypeInput& input) noexcept
    {
        if (hasDesign && input == designedInput)
            return true;

        PoleZeroLayoutStorage<MaxPoles> fresh;
        fresh.setNormal (layout.getNormalW(), layout.getNormalGain());

        ++designCount;

        if (! Maker::design (fresh, input))
            return false;

        layout.copyFrom (fresh);
        designedInput = input;
        hasDesign = true;
        return true;
    }

    const PoleZeroLayout& getLayout() const noexcept { return layout; }

    /** The number of times the maker ran, failed runs included. */
    int getDesignCount() const noexcept { return designCount; }

private:
    PoleZeroLayoutStorage<MaxPoles> layout;
    AnalogPrototypeInput designedInput;
    bool hasDesign = false;
    int designCount = 0;
};

} // namespace Dsp
