/*
 * A poll loop that counts the polls without an audio block, runs the waiting jobs when the count
 * reaches its limit, and serves the audio thread's requests each time.
 */
#include "framework/QueueControlThread.h"

namespace VantLib
{

VantAudioProcessor::QueueControlThread::QueueControlThread (VantAudioProcessor& owner)
    : juce::Thread ("QueueControlThread")
    , processor (&owner)
{
}

void VantAudioProcessor::QueueControlThread::run()
{
    int pollsWithoutBlock = 0;

    while (! threadShouldExit())
    {
        // Read and cleared in one step, so a block arriving right after it counts for the next
        // poll.
        const bool arrived = processor->blockArrived.exchange (false);
        processor->hostCalledInLastPoll = processor->hostCalled.exchange (false);

        if (arrived)
            pollsWithoutBlock = 0;
        else
            ++pollsWithoutBlock;

        if (pollsWithoutBlock >= pollsWithoutBlockBeforeRunning)
        {
            // Counting starts anew: in a stopped host, jobs run about every 11 polls, or 1.1 s.
            pollsWithoutBlock = 0;
            processor->runQueuedJobs();
        }

        processor->serviceAudioThreadRequests();
        ++processor->controlThreadPolls;

        wait (pollIntervalMs);
    }
}

} // namespace VantLib
