// What the open editor costs while the host plays: noise goes through processBlock in real time at
// 48 kHz, 512 samples a block, on a feeder thread that stands for the host's audio thread (its own
// cost is reported apart); the editor shows its equaliser panel with the analyser on at the
// processor's defaults. Reported per thread as a share of one core (utime + stime from
// /proc/self/task/*/stat): the message thread (this one), "Spectrometer" and "Background Repaint"
// (with the editor's other unnamed threads, an upper bound), with the spectrum display's frames per
// second and the share of the time the analyser ran. The idle case runs the same editor without
// audio. Run it by hand in Release under a display (xvfb-run); figures: analyser case below 5 % of
// a core for the editor's threads together, idle case below 1 %.

#include "content_library/ContentLibraryWriter.h"
#include "editor/EQPanel.h"
#include "editor/Tovi3AudioProcessorEditorScaleWrapper.h"
#include "editor/Tovi3AudioProcessorWithEditor.h"
#include "gui/analyzer/SpectrumDisplayComponent.h"
#include "gui/frame/FileTreeBrowser.h"
#include "platform/FolderLocations.h"

#include <X11/Xlib.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <sys/syscall.h>
#include <unistd.h>

namespace
{
/** Xvfb without a window manager lacks some atoms JUCE asks for; Xlib's default handler would end
    the program on those errors, JUCE's applications ignore them. */
int ignoreBenchXError (Display*, XErrorEvent*)
{
    return 0;
}

bool isSmokeRun()
{
    return std::getenv ("TOVI_BENCHMARK_SMOKE") != nullptr;
}

/** A home of its own with the default impulse recorded as the content library, made once. */
bool installBenchLibrary (juce::String& error)
{
    static juce::String failure;
    static const bool installed = [&]
    {
        char pattern[] = "/tmp/tovi-bench-home-XXXXXX";

        if (::mkdtemp (pattern) == nullptr)
        {
            failure = "no temporary home";
            return false;
        }

        const juce::File home (pattern);
        ::setenv ("HOME", pattern, 1);
        ::setenv ("XDG_CONFIG_HOME", home.getChildFile (".config").getFullPathName().toRawUTF8(), 1);
        ::setenv ("XDG_DATA_HOME", home.getChildFile (".local/share").getFullPathName().toRawUTF8(), 1);

        const auto folder = home.getChildFile ("library");
        return ContentLibrary::writeLibrary (folder, {"Church true stereo.tovi3"}, failure) &&
               ContentLibrary::recordInstallation (folder, InstarroProperties::Scope::currentUser,
                                                   VantLib::Platform::FolderLocations::forCurrentUser(),
                                                   failure);
    }();

    error = failure;
    return installed;
}

/** CPU ticks (user + system) of each thread of this process, by thread id, with its name. */
struct ThreadTicks
{
    std::string name;
    long long ticks = 0;
};

std::map<int, ThreadTicks> readThreadTicks()
{
    std::map<int, ThreadTicks> result;

    for (const auto& task :
         juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
    {
        const auto stat = task.getChildFile ("stat").loadFileAsString();
        const auto close = stat.lastIndexOfChar (')');

        if (close < 0)
            continue;

        // After the name: state, then fields 4 ... ; utime and stime are the 14th and 15th.
        const auto fields = juce::StringArray::fromTokens (stat.substring (close + 2), " ", {});

        if (fields.size() < 13)
            continue;

        ThreadTicks entry;
        entry.name = task.getChildFile ("comm").loadFileAsString().trim().toStdString();
        entry.ticks = fields[11].getLargeIntValue() + fields[12].getLargeIntValue();
        result[task.getFileName().getIntValue()] = entry;
    }

    return result;
}

/** Plays noise through the processor in real time, one block per 512 / 48000 s. */
class BenchFeeder : public juce::Thread
{
public:
    explicit BenchFeeder (juce::AudioProcessor& processorToFeed)
        : juce::Thread ("Bench Feeder")
        , processor (processorToFeed)
    {
    }

    void run() override
    {
        juce::AudioBuffer<float> block (2, blockSize);
        juce::MidiBuffer midi;
        juce::Random random (1);
        const auto blockMs = 1000.0 * blockSize / sampleRate;
        auto due = juce::Time::getMillisecondCounterHiRes();

        while (! threadShouldExit())
        {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < blockSize; ++i)
                    block.setSample (c, i, 0.25f * (random.nextFloat() * 2.0f - 1.0f));

            {
                const juce::ScopedLock sl (processor.getCallbackLock());
                processor.processBlock (block, midi);
            }

            due += blockMs;
            const auto wait = due - juce::Time::getMillisecondCounterHiRes();

            if (wait > 1.0)
                juce::Thread::sleep ((int) wait);
        }
    }

    static constexpr double sampleRate = 48000.0;
    static constexpr int blockSize = 512;

private:
    juce::AudioProcessor& processor;
};

void openEditorCost (benchmark::State& state)
{
    const bool withAudio = state.range (0) != 0;

    // JUCE first: what the library writer starts must find the message manager.
    XSetErrorHandler (ignoreBenchXError);
    const juce::ScopedJuceInitialiser_GUI juce;
    juce::String error;

    if (! installBenchLibrary (error))
    {
        state.SkipWithError (error.toRawUTF8());
        return;
    }

    const auto warmUpMs = isSmokeRun() ? 1500 : 3000;
    const auto measuredMs = isSmokeRun() ? 500 : 20000;
    const auto messageThread = (int) ::syscall (SYS_gettid);
    const auto ticksPerSecond = (double) ::sysconf (_SC_CLK_TCK);

    for (auto _ : state)
    {
        auto processor = std::make_unique<Tovi3AudioProcessorWithEditor>();
        processor->setRateAndBufferSizeDetails (BenchFeeder::sampleRate, BenchFeeder::blockSize);
        processor->prepareToPlay (BenchFeeder::sampleRate, BenchFeeder::blockSize);

        // Threads whose names Linux cannot hold (more than 15 bytes, such as "Background Repaint")
        // carry the program's name; those the editor starts count as the editor's.
        const auto beforeEditor = readThreadTicks();
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditor());
        editor->addToDesktop (0);
        editor->setVisible (true);
        auto& content = *dynamic_cast<Tovi3AudioProcessorEditorScaleWrapper&> (*editor).getContent();
        auto* panel =
            dynamic_cast<Tovi3AudioProcessorEditor::EQPanel*> (content.getEqualizerFrame().getContent());

        BenchFeeder feeder (*processor);

        if (withAudio)
            feeder.startThread (juce::Thread::Priority::highest);

        juce::MessageManager::getInstance()->runDispatchLoopUntil (warmUpMs);
        auto& analyzer = processor->getAnalyzerThread();
        const auto before = readThreadTicks();
        int slices = 0, running = 0;

        // In slices of 100 ms, noting each time whether the analyser runs.
        for (; slices < measuredMs / 100; ++slices)
        {
            juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
            running += analyzer.isThreadRunning() ? 1 : 0;
        }

        const auto after = readThreadTicks();

        double editorShare = 0.0;
        const auto programName =
            beforeEditor.count (messageThread) > 0 ? beforeEditor.at (messageThread).name : std::string();

        for (const auto& [id, entry] : after)
        {
            const auto previous = before.count (id) > 0 ? before.at (id).ticks : 0;
            const auto share =
                (double) (entry.ticks - previous) / ticksPerSecond / (measuredMs / 1000.0) * 100.0;
            const auto name = id == messageThread ? std::string ("message") : entry.name;

            const auto startedByEditor = beforeEditor.count (id) == 0 && entry.name == programName;

            if (id == messageThread || entry.name == "Spectrometer" || startedByEditor)
                editorShare += share;

            if (share > 0.0)
                state.counters[name + "_" + std::to_string (id) + "_percent"] = share;
        }

        state.counters["editor_threads_percent"] = editorShare;
        state.counters["analyzer_running_share"] = (double) running / juce::jmax (1, slices);
        state.counters["analyzer_input_seen"] = analyzer.isInputSeen() ? 1.0 : 0.0;

        if (panel != nullptr)
            state.counters["spectrum_frames_per_second"] =
                panel->getDiagram().getSpectrumDisplay().getFramesPerSecond();

        feeder.stopThread (2000);
        editor.reset();

        // The browser's selection timers end at their next tick once their tree is gone.
        using SelectionTimer = VantLib::FileTreeBrowser::SelectDeeplyNestedFileTimer;

        for (auto* timer : juce::Array<SelectionTimer*> (SelectionTimer::getLiveTimers()))
            timer->timerCallback();

        processor->releaseResources();
        processor.reset();
    }
}
} // namespace

BENCHMARK (openEditorCost)->Arg (1)->Arg (0)->Unit (benchmark::kMillisecond)->Iterations (1);

BENCHMARK_MAIN();
