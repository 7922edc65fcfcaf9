#pragma once

// What the benchmark programs share: the CPU clocks they measure with and the command line of
// the engine benchmarks.

#include "platform/ProcessorFeatures.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace BenchSupport
{

/** CPU seconds of the given clock (CLOCK_THREAD_CPUTIME_ID: the calling thread only, so other load
    on the machine does not count; CLOCK_PROCESS_CPUTIME_ID: every thread of the process). */
inline double cpuSeconds (clockid_t clock = CLOCK_THREAD_CPUTIME_ID)
{
    timespec now{};
    clock_gettime (clock, &now);
    return (double) now.tv_sec + (double) now.tv_nsec * 1.0e-9;
}

/** Reads "[--smoke] [--path sse|avx2]", and "[--repeat n]" (n >= 1) when repeats is given: sets
    smoke and repeats and forces the engine's kernels. Returns false after printing the usage when
    the line holds anything else. */
inline bool parseEngineArguments (int argc, char* argv[], bool& smoke, int* repeats = nullptr)
{
    using namespace VantLib::Platform;
    smoke = false;

    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp (argv[i], "--smoke") == 0)
        {
            smoke = true;
        }
        else if (std::strcmp (argv[i], "--path") == 0 && i + 1 < argc)
        {
            const bool sse = std::strcmp (argv[++i], "sse") == 0;
            setVectorPath (sse ? VectorPath::sse : VectorPath::avx2);
        }
        else if (repeats != nullptr && std::strcmp (argv[i], "--repeat") == 0 && i + 1 < argc &&
                 std::atoi (argv[i + 1]) >= 1)
        {
            *repeats = std::atoi (argv[++i]);
        }
        else
        {
            std::fprintf (stderr, "usage: %s [--smoke] [--path sse|avx2]%s\n", argv[0],
                          repeats != nullptr ? " [--repeat n]" : "");
            return false;
        }
    }

    return true;
}

} // namespace BenchSupport
