// How often the threads of one idle instance wake up: a prepared processor with its convolution
// model, no audio blocks and no editor, as in a host whose transport stands still. Every thread
// that sleeps and wakes again counts a voluntary context switch (/proc/self/task/*/status); the
// figure is the sum over the threads the instance started, per second. Run it by hand under a
// display (xvfb-run); the message thread is this one, and it dispatches what the timers post.

#include "kernel/ConvolutionPluginV2_MainData.h"
#include "support/FolderCallback.h"
#include "support/TestProcessor.h"

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>

namespace
{
/** Voluntary context switches of each thread of this process, by thread id, with its name. */
struct ThreadSwitches
{
    std::string name;
    long switches = 0;
};

std::map<int, ThreadSwitches> readThreadSwitches()
{
    std::map<int, ThreadSwitches> result;

    for (const auto& task :
         juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
    {
        ThreadSwitches entry;
        entry.name = task.getChildFile ("comm").loadFileAsString().trim().toStdString();

        for (const auto& line :
             juce::StringArray::fromLines (task.getChildFile ("status").loadFileAsString()))
            if (line.startsWith ("voluntary_ctxt_switches:"))
                entry.switches = line.fromFirstOccurrenceOf (":", false, false).trim().getLargeIntValue();

        result[task.getFileName().getIntValue()] = entry;
    }

    return result;
}

class IdleInstance
{
public:
    IdleInstance()
    {
        processor.prepareLikeHost (48000.0, 512);
        mainData.prepareToPlay();
    }

    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory);
    tovi::test::TestProcessor processor;
    tovi::test::FolderCallback library{folder.getFullPathName(), "UserImpulses"};
    VantLib::ConvolutionPluginV2_MainData mainData{processor, {&library}, nullptr};
};

void idleInstanceWakeUps (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    constexpr int measuredMs = 3000;
    const auto threadsBefore = readThreadSwitches();

    for (auto _ : state)
    {
        IdleInstance instance;

        // Let the start-up settle (the creation thread fills its stock), then count.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (500);
        const auto before = readThreadSwitches();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (measuredMs);
        const auto after = readThreadSwitches();

        long total = 0;

        for (const auto& [id, entry] : after)
        {
            if (threadsBefore.count (id) > 0)
                continue; // not the instance's: this thread and JUCE's own

            const auto previous = before.count (id) > 0 ? before.at (id).switches : 0;
            const auto perSecond = (double) (entry.switches - previous) * 1000.0 / measuredMs;
            state.counters[entry.name + "_" + std::to_string (id)] = perSecond;
            total += entry.switches - previous;
        }

        state.counters["instance_wakeups_per_second"] = (double) total * 1000.0 / measuredMs;
    }
}
} // namespace

BENCHMARK (idleInstanceWakeUps)->Unit (benchmark::kMillisecond)->Iterations (1);

BENCHMARK_MAIN();
