#include "platform/ProcessorFeatures.h"

#include <juce_core/juce_core.h>

#include <thread>

namespace VantLib::Platform
{
namespace
{
std::atomic<int> initialisedFlag{0};
std::atomic<bool> featuresReady{false};
std::atomic<int> initialisationCount{0};
ProcessorFeatures features;
constexpr int pathUnset = -1;
std::atomic<int> forcedPath{pathUnset};
} // namespace

bool initialiseOnce()
{
    int expected = 0;

    if (! initialisedFlag.compare_exchange_strong (expected, 1))
    {
        // Another thread is detecting: wait for its result, which takes microseconds.
        while (! featuresReady.load())
            std::this_thread::yield();

        return false;
    }

    features.hasSSE3 = juce::SystemStats::hasSSE3();
    features.hasAVX = juce::SystemStats::hasAVX();
    features.hasAVX2 = juce::SystemStats::hasAVX2();
    features.hasFMA = juce::SystemStats::hasFMA3();

    initialisationCount.fetch_add (1);
    featuresReady.store (true);
    return true;
}

const ProcessorFeatures& getProcessorFeatures()
{
    if (! featuresReady.load())
        initialiseOnce();

    return features;
}

const char* getVectorLibraryVersion()
{
    return "VantLib vector layer 1.0";
}

int getInitialisationCount()
{
    return initialisationCount.load();
}

VectorPath getBestVectorPath() noexcept
{
#if defined(__x86_64__) || defined(__i386__)
    const auto& f = getProcessorFeatures();

    if (f.hasAVX2 && f.hasFMA)
        return VectorPath::avx2;
#endif

    return VectorPath::sse;
}

VectorPath getVectorPath() noexcept
{
    const int forced = forcedPath.load (std::memory_order_relaxed);
    return forced != pathUnset ? (VectorPath) forced : getBestVectorPath();
}

void setVectorPath (VectorPath path) noexcept
{
    const auto usable = path == VectorPath::avx2 ? getBestVectorPath() : VectorPath::sse;
    forcedPath.store ((int) usable, std::memory_order_relaxed);
}

const char* getVectorPathName (VectorPath path) noexcept
{
    return path == VectorPath::avx2 ? "AVX2" : "SSE";
}

std::atomic<bool>& vectorInstructionsEnabled()
{
    static std::atomic<bool> enabled{false};
    return enabled;
}

} // namespace VantLib::Platform
