/*
 * Checks that one-time initialisation has a single winner among racing threads, and that the
 * reported processor features agree with what the kernel lists. The initialisation state belongs
 * to the whole process, so an earlier initialiseOnce call in the same run would leave the first
 * test without a winner.
 */
#include "platform/ProcessorFeatures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace VantLib::Platform;

TEST (ProcessorFeatures, initialisationRunsOnceAcrossConcurrentCallers)
{
    std::atomic<int> winners{0};
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;

    for (int i = 0; i < 8; ++i)
        threads.emplace_back (
            [&]
            {
                // The threads wait here until all eight exist; otherwise the first could finish
                // before the last is started, and nothing would race.
                while (! go.load())
                    std::this_thread::yield();

                if (initialiseOnce())
                    ++winners;
            });

    go = true;

    for (auto& t : threads)
        t.join();

    EXPECT_EQ (winners.load(), 1);
    EXPECT_EQ (getInitialisationCount(), 1);
    EXPECT_FALSE (initialiseOnce());
    EXPECT_EQ (getInitialisationCount(), 1);
}

TEST (ProcessorFeatures, reportsWhatTheProcessorSupports)
{
    // The kernel's view: the flags of the first processor in /proc/cpuinfo ("pni" is SSE3). On
    // processors without these instruction sets the line names none of them.
    std::ifstream cpuInfo ("/proc/cpuinfo");

    if (! cpuInfo)
        GTEST_SKIP() << "no /proc/cpuinfo to compare with";

    std::set<std::string> flags;

    for (std::string line; std::getline (cpuInfo, line);)
    {
        // The line is called "flags" on x86 and "Features" on Arm.
        if (line.rfind ("flags", 0) != 0 && line.rfind ("Features", 0) != 0)
            continue;

        std::istringstream words (line.substr (line.find (':') + 1));

        for (std::string flag; words >> flag;)
            flags.insert (flag);

        break;
    }

    const auto& f = getProcessorFeatures();
    EXPECT_EQ (f.hasSSE3, flags.count ("pni") == 1);
    EXPECT_EQ (f.hasAVX, flags.count ("avx") == 1);
    EXPECT_EQ (f.hasAVX2, flags.count ("avx2") == 1);
}
