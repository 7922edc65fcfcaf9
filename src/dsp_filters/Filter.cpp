/*
 * Holds the parameter handling shared by all designs: storing the target set, collecting defaults
 * and caching where each parameter id sits.
 */
#include "dsp_filters/Filter.h"

#include <algorithm>

namespace Dsp
{

Filter::Filter() noexcept
{
    // -1 means both "not looked up yet" and "no such parameter".
    std::fill (std::begin (paramIndex), std::end (paramIndex), -1);
}

void Filter::setParams (const Params& newParams)
{
    params = newParams;
    doSetParams (newParams);
}

Params Filter::getDefaultParams() const
{
    Params defaults;
    const int count = std::min (getNumParams(), Params::maxParams);

    for (int i = 0; i < count; ++i)
        defaults[i] = getParamInfo (i).defaultValue;

    return defaults;
}

// Calls virtual methods of the concrete design, so it cannot run from the base constructor.
void Filter::findParamIndices()
{
    // Every design has the sample rate at position 0, so its entry marks the cache as filled.
    if (paramIndex[idSampleRate] != -1)
        return;

    const int count = getNumParams();

    for (int id = 0; id < numParamIds; ++id)
    {
        int found = -1;

        // Searches from the end, so the last position wins if an id occurs twice.
        for (int position = count; --position >= 0;)
        {
            if (getParamInfo (position).id == id)
            {
                found = position;
                break;
            }
        }

        paramIndex[id] = found;
    }
}

} // namespace Dsp
