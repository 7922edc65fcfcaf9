/*
 * Checks that a build needing the arrangement's item lock runs at once when the lock is free, is
 * put off without blocking while another thread holds it, and is made up for by a later timer
 * callback, which the test calls itself.
 */
#include "gui/impulse/ArrangementReadRetry.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
/** Holds the arrangement's item lock on a thread of its own until released. */
struct LockHolder
{
    explicit LockHolder (const VantLib::AudioFileArrangement& arrangement)
        : thread (
              [this, &arrangement]
              {
                  const juce::ScopedLock sl (arrangement.getItemLock());
                  held.signal();
                  released.wait (-1);
              })
    {
        // Returns only once the thread has the lock, so the test cannot run ahead of it.
        held.wait (-1);
    }

    ~LockHolder()
    {
        // The thread waits for this signal without a time limit, so join() would never return if
        // it came first.
        released.signal();
        thread.join();
    }

    // Declared before the thread, which uses both events as soon as it starts.
    juce::WaitableEvent held, released;
    std::thread thread;
};
} // namespace

TEST (ArrangementReadRetry, aBusyLockPutsTheBuildOffUntilARetryFindsItFree)
{
    VantLib::AudioFileArrangement arrangement;
    int builds = 0;
    bool lockHeldDuringBuild = false;
    VantLib::ArrangementReadRetry read (arrangement,
                                        [&]
                                        {
                                            ++builds;
                                            lockHeldDuringBuild = arrangement.getItemLock().tryEnter();

                                            if (lockHeldDuringBuild)
                                                arrangement.getItemLock().exit();
                                        });

    EXPECT_TRUE (read.run());
    EXPECT_EQ (builds, 1);
    EXPECT_TRUE (lockHeldDuringBuild) << "re-entered by the thread that holds it";
    EXPECT_FALSE (read.isRetryPending());

    {
        // A state load or a kernel build reading the impulse.
        LockHolder load (arrangement);

        EXPECT_FALSE (read.run()) << "returns at once";
        EXPECT_EQ (builds, 1);
        EXPECT_TRUE (read.isRetryPending());

        read.timerCallback();
        EXPECT_EQ (builds, 1) << "still busy";
        EXPECT_TRUE (read.isRetryPending());
    }

    read.timerCallback();
    EXPECT_EQ (builds, 2);
    EXPECT_FALSE (read.isRetryPending());
}
