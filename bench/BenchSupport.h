#pragma once

// What the benchmark programs share: the CPU clocks they measure with and the command line of
// the engine benchmarks.

#include "platform/ProcessorFeatures.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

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

/** Sorts the measured milliseconds and reports their median and 99th percentile as the
    counters "median_ms" and "p99_ms" of a Google Benchmark state. */
template <typename State>
void reportPercentiles (State& state, std::vector<double>& ms)
{
    if (ms.empty())
        return;

    std::sort (ms.begin(), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["p99_ms"] = ms[ms.size() * 99 / 100];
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
