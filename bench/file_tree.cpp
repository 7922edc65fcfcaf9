// The impulse browser filling its tree with a folder of many files, in a Release build: from
// setRoot until the listing has ended and the tree shows a row for every file, the message loop
// running meanwhile (the rows arrive as change messages). "fill": 10,000 files (1,000 under
// TOVI_BENCHMARK_SMOKE); the target is under 1 s. Reported as the wall time per fill ("fill_ms").

#include "gui/frame/FileTreeBrowser.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>

namespace
{
juce::File makeFolderOfFiles (int numFiles)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getNonexistentChildFile ("tovi-file-tree", {});
    folder.createDirectory();

    for (int i = 0; i < numFiles; ++i)
        folder.getChildFile ("Impulse " + juce::String (i) + ".wav").create();

    return folder;
}

void fill (benchmark::State& state)
{
    const auto numFiles = std::getenv ("TOVI_BENCHMARK_SMOKE") != nullptr ? 1000 : (int) state.range (0);
    const auto folder = makeFolderOfFiles (numFiles);
    const auto empty = folder.getChildFile ("Empty");
    empty.createDirectory();

    VantLib::FileTreeBrowser browser ("*.wav", {});
    auto& tree = browser.getFileTree();
    double totalMs = 0.0;

    const auto listed = [&] (int rows)
    {
        return ! browser.getDirectoryList().isStillLoading() && tree.getRootItem() != nullptr &&
               tree.getRootItem()->getNumSubItems() == rows;
    };

    for (auto _ : state)
    {
        browser.setRoot (empty);

        while (! listed (0))
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);

        const auto start = std::chrono::steady_clock::now();
        browser.setRoot (folder);

        // Every file and the folder "Empty".
        while (! listed (numFiles + 1))
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);

        const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
        state.SetIterationTime (seconds.count());
        totalMs += 1000.0 * seconds.count();
    }

    state.counters["fill_ms"] = totalMs / (double) state.iterations();
    state.counters["files"] = numFiles;
    folder.deleteRecursively();
}
} // namespace

BENCHMARK (fill)->Arg (10000)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (3);

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);

    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
