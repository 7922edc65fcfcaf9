/*
 * Detects the processor's vector features once per process and hands them out. The first caller to
 * claim the flag does the detection; others wait until the result is published, then read the
 * shared structure without a lock.
 */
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
} // namespace

bool initialiseOnce()
{
    int expected = 0;

    // Changes 0 to 1 for exactly one thread; for the others the exchange fails and they wait.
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

    initialisationCount.fetch_add (1);
    // Must follow the writes to features: this store is what makes those plain fields visible to
    // threads that load true.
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

std::atomic<bool>& vectorInstructionsEnabled()
{
    static std::atomic<bool> enabled{false};
    return enabled;
}

} // namespace VantLib::Platform
