#pragma once

#include "impulse/AudioFileArrangement.h"

#include <juce_events/juce_events.h>

#include <functional>

namespace VantLib
{

/** Runs a message-thread build that reads an arrangement only while the arrangement's item lock
    can be had without waiting. A state load or a kernel build may hold that lock through a long
    read of the impulse, and the GUI thread must never wait for it: when the lock is busy the
    build is tried again retryMs later, until it runs. The build runs with the lock held, so the
    arrangement's own getters (the lock is recursive) take it again at once. Message thread only.
*/
class ArrangementReadRetry : private juce::Timer
{
public:
    static constexpr int retryMs = 20;

    ArrangementReadRetry (const AudioFileArrangement& arrangementToRead, std::function<void()> buildToRun);
    ~ArrangementReadRetry() override;

    /** Runs the build now when the lock is free, else later. Returns whether it ran now. */
    bool run();

    bool isRetryPending() const { return isTimerRunning(); }

    /** A retry (tests step it). */
    void timerCallback() override;

private:
    const AudioFileArrangement& arrangement;
    const std::function<void()> build;

    JUCE_DECLARE_NON_COPYABLE (ArrangementReadRetry)
};

} // namespace VantLib
