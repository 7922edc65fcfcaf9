/*
 * Resets a core in two steps when the job runs: the chosen default layout, then each band in index
 * order.
 */
#include "equalizer/EQResetJob.h"

namespace VantLib::Equalizer
{

EQResetJob::EQResetJob (int layoutToUse, Core& coreToReset) noexcept
    : layout (layoutToUse)
    , core (coreToReset)
{
}

void EQResetJob::execute()
{
    core.resetToDefaultBands (true, layout);

    for (int band = 0; band < core.getNumBands(); ++band)
        core.resetBand (band);
}

} // namespace VantLib::Equalizer
