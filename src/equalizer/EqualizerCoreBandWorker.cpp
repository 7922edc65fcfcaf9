#include "equalizer/EqualizerCoreBandWorker.h"

#include "equalizer/EqualizerCoreFilter.h"

namespace VantLib::Equalizer
{

Core::BandWorker::BandWorker (Core& coreToServe)
    : juce::Thread ("ThreadStarter")
    , core (coreToServe)
{
}

Core::BandWorker::~BandWorker()
{
    stopThread (-1);
}

void Core::BandWorker::run()
{
    while (! threadShouldExit())
    {
        // A flag is cleared before its work runs, so a request made meanwhile runs it again.
        for (auto& band : core.bands)
            if (band->deferredWorkRequested.exchange (false))
                band->runDeferredWork();

        wakeUp.wait (-1);
    }
}

} // namespace VantLib::Equalizer
