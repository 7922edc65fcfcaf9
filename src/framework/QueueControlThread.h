#pragma once

#include "framework/VantAudioProcessor.h"

namespace VantLib
{

/** Runs the queued jobs when the host stops delivering audio blocks (more than 10 polls of
    100 ms without one), so that fades and resets still happen in a stopped host. On every poll
    it also does what the audio thread may not: it returns finished jobs to their pool, asks the
    message thread to prepare again after a layout change, and has the message lines handed
    over by the audio thread delivered. */
class VantAudioProcessor::QueueControlThread : public juce::Thread
{
public:
    static constexpr int pollIntervalMs = 100;
    static constexpr int pollsWithoutBlockBeforeRunning = 11;

    explicit QueueControlThread (VantAudioProcessor& owner);

    void run() override;

private:
    VantAudioProcessor* processor;
};

} // namespace VantLib
