#include "equalizer/EqualizerFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>

using namespace equalizer_test;

namespace
{
int countThreads()
{
    return juce::File ("/proc/self/task").getNumberOfChildFiles (juce::File::findDirectories);
}

/** Waits until the process has the number of threads (they leave a moment after they stop). */
bool waitForThreadCount (int expected)
{
    const auto deadline = juce::Time::getMillisecondCounter() + 5000;

    while (countThreads() != expected)
    {
        if (juce::Time::getMillisecondCounter() > deadline)
            return false;

        juce::Thread::sleep (1);
    }

    return true;
}
} // namespace

// The names "BackgroundDeleteQueue" and "BackgroundCreationQueue" are too long for the system to
// show, so the threads are counted: a core brings its creation queue's thread and one
// "ThreadStarter" for all its bands (it realises the changes made on the audio thread), whatever
// their number; the first core brings the shared deletion queue's thread.
TEST (EqualizerThreads, lastCoreDeletesTheSharedDeletionQueueAndANewCoreMakesOne)
{
    TestOwner owner;
    const auto threadsOfACore = [] (int) { return 2; };

    // Threads start before their constructors return; the first core also brings JUCE's timer
    // thread, which stays.
    auto firstEver = std::make_unique<Core> (owner, 8, 0, nullptr);
    const int before = countThreads() - 1 - threadsOfACore (8);
    firstEver.reset();
    ASSERT_TRUE (waitForThreadCount (before));

    {
        auto first = std::make_unique<Core> (owner, 8, 0, nullptr);
        EXPECT_TRUE (waitForThreadCount (before + 1 + threadsOfACore (8)));

        auto second = std::make_unique<Core> (owner, 8, 0, nullptr);
        EXPECT_TRUE (waitForThreadCount (before + 1 + 2 * threadsOfACore (8)));

        first.reset();
        EXPECT_TRUE (waitForThreadCount (before + 1 + threadsOfACore (8)));
    }

    EXPECT_TRUE (waitForThreadCount (before));

    Core core (owner, 1, 0, nullptr);
    EXPECT_TRUE (waitForThreadCount (before + 1 + threadsOfACore (1)));
}

TEST (EqualizerThreads, audioLoopMessageThreadAutomationAndPrepareRunTogetherWithoutDeadlock)
{
    EqualizerFixture eq;
    eq.setLayoutFive();
    std::atomic<int> finished{0};
    constexpr int numJobs = 3;

    std::thread watchdog (
        [&]
        {
            const auto deadline = juce::Time::getMillisecondCounter() + 120000;

            while (finished.load() < numJobs)
            {
                if (juce::Time::getMillisecondCounter() > deadline)
                {
                    std::fprintf (stderr, "Deadlock: the equaliser threads did not finish\n");
                    std::abort();
                }

                std::this_thread::sleep_for (std::chrono::milliseconds (10));
            }
        });

    // The host: blocks under the callback lock, with automation of every kind inside them.
    std::thread audio (
        [&]
        {
            juce::AudioBuffer<float> buffer (2, 512);

            for (int i = 0; i < 3000; ++i)
            {
                for (int c = 0; c < 2; ++c)
                    for (int s = 0; s < 512; ++s)
                        buffer.setSample (c, s, 0.1f * (float) std::sin (0.01 * (s + i * 512) + c));

                const juce::ScopedLock sl (eq.owner.callbackLock);
                auto& band = eq.band (i % 8);

                if (i % 3 == 0)
                    band.setFrequency (100.0 + (i % 100) * 50.0);

                if (i % 50 == 0)
                    band.setType (i % 100 == 0 ? 10 : 7);

                if (i % 70 == 0)
                    band.setBypass (i % 140 == 0);

                eq.core.processBlock (2, VantLib::AudioView (buffer));
            }

            ++finished;
        });

    // The editor and the host's other threads.
    std::thread message (
        [&]
        {
            for (int i = 0; i < 3000; ++i)
            {
                auto& band = eq.band ((i * 3) % 8);
                band.setGain ((i % 24) - 12.0);
                band.setOrder (1 + i % 6);

                if (i % 10 == 0)
                    band.setType (i % 20 == 0 ? 14 : 6);

                if (i % 25 == 0)
                    band.setMsMode (i % 4);

                if (i % 40 == 0)
                    band.setMsChannelActive (i % 8, i % 80 == 0);

                if (i % 500 == 0)
                    band.resetToDefaults();

                std::this_thread::yield();
            }

            ++finished;
        });

    std::thread preparation (
        [&]
        {
            for (int i = 0; i < 40; ++i)
            {
                eq.core.prepare (512, 2, i % 2 == 0 ? 48000.0 : 44100.0);
                std::this_thread::sleep_for (std::chrono::milliseconds (5));
            }

            ++finished;
        });

    audio.join();
    message.join();
    preparation.join();
    watchdog.join();

    EXPECT_EQ (finished.load(), numJobs);
}
