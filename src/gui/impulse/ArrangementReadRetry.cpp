/*
 * Tries the arrangement's item lock and runs the build under it. A failed try starts a repeating
 * timer that makes the same attempt, until one succeeds and stops it.
 */
#include "gui/impulse/ArrangementReadRetry.h"

namespace VantLib
{

ArrangementReadRetry::ArrangementReadRetry (const AudioFileArrangement& arrangementToRead,
                                            std::function<void()> buildToRun)
    : arrangement (arrangementToRead)
    , build (std::move (buildToRun))
{
}

ArrangementReadRetry::~ArrangementReadRetry()
{
    stopTimer();
}

bool ArrangementReadRetry::run()
{
    const juce::ScopedTryLock items (arrangement.getItemLock());

    if (! items.isLocked())
    {
        // Restarting a running timer would push the pending retry back.
        if (! isTimerRunning())
            startTimer (retryMs);

        return false;
    }

    stopTimer();
    build();
    return true;
}

void ArrangementReadRetry::timerCallback()
{
    run();
}

} // namespace VantLib
