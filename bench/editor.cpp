// What the open editor costs, idle and while the host plays, and how long its layout pass takes.
//
// Thread shares: one plug-in instance (the generated content library's church impulse), prepared
// at 48 kHz in blocks of 512 as a host prepares it. Four spans of 20 s, each after 3 s of settling:
// the instance alone, with a plain window of the editor's size (what JUCE costs for any window: on
// Linux it repaints by a timer at the display's rate, 100 Hz where the display gives none, as
// Xvfb), with its editor (the scaling wrapper the host gets) open in a window, and with the editor
// open while noise goes through processBlock in real time on a feeder thread that stands for the
// host's audio thread (its own cost is shown apart), the equaliser panel's analyser on at the
// processor's defaults. Every thread's CPU time is read from /proc/self/task/*/schedstat and shown
// as a share of one core, by the name the system gives the thread, with its wake-ups per second
// (voluntary context switches: on a virtual machine each costs more than most timer callbacks
// do). The editor's cost is the sum over the message thread, "Spectrometer" and the threads that
// opening the editor started: the impulse view's render thread, the browser's scan thread and
// "Background Repaint", whose names are longer than the system keeps. JUCE's timer thread, shared
// by every timer of the process, is shown but not counted. The message loop blocks until a message
// comes, as a host's does (runDispatchLoopUntil polls every millisecond, which would be counted
// here).
//
// Layout: the editor resized through a cycle of sizes within its limits, the message loop run
// after each resize; the CPU time of the message thread in each layoutContent pass, as median and
// 99th percentile.
//
// State loads: with the editor open at its default size and noise playing, a host thread loads 60
// states, taking turns between the church impulse and a plain wave file (so that every load
// changes the impulse and starts a kernel build), 100 ms apart; the longest single callback of
// the message thread (one message, or one round of timers, as a host's idle call runs them) while
// they load and for a second after, beside their median.
//
// Run it by hand in a Release build under a display (xvfb-run -a); aims: below 1 % of a core idle,
// below 5 % while playing, the longest callback during state loads below 20 ms. With --smoke (CI)
// it measures spans of 1 s after 0.3 s, 40 layout passes and 6 state loads, and fails only on a
// plainly wrong result: the editor not on the screen or its timer not running, a layout that does
// not follow its size, a state load that did not load.

#include "BenchSupport.h"

#include "content_library/ContentLibraryWriter.h"
#include "editor/EQPanel.h"
#include "editor/Tovi3AudioProcessorEditorScaleWrapper.h"
#include "editor/Tovi3AudioProcessorWithEditor.h"
#include "gui/analyzer/SpectrumDisplayComponent.h"
#include "support/DesktopWindows.h"
#include "support/TemporaryHome.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <unistd.h>
#include <vector>

namespace juce
{
// JUCE's own blocking step of the message loop (runDispatchLoop runs it).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
using Clock = std::chrono::steady_clock;

/** Runs the message loop, blocking while no message comes, until done() holds. */
void runMessageLoopUntil (const std::function<bool()>& done)
{
    while (! done())
        juce::dispatchNextMessageOnSystemQueue (false);
}

void runMessageLoopFor (int milliseconds)
{
    auto ended = std::make_shared<bool> (false);
    juce::Timer::callAfterDelay (milliseconds, [ended] { *ended = true; });
    runMessageLoopUntil ([&ended] { return *ended; });
}

void runPendingMessages()
{
    auto arrived = std::make_shared<bool> (false);
    juce::MessageManager::callAsync ([arrived] { *arrived = true; });
    runMessageLoopUntil ([&arrived] { return *arrived; });
}

//==============================================================================
struct ThreadTime
{
    juce::String name;
    double cpuSeconds = 0.0;
    juce::int64 wakeUps = 0;
};

/** CPU seconds of one thread of this process: schedstat's nanoseconds on a CPU, or, where the
    kernel keeps no schedstat, the user and system ticks of its stat line. */
double readThreadCpuSeconds (const juce::File& task)
{
    const auto schedstat = task.getChildFile ("schedstat").loadFileAsString().trim();

    if (schedstat.isNotEmpty())
        return (double) schedstat.upToFirstOccurrenceOf (" ", false, false).getLargeIntValue() * 1.0e-9;

    // The name in brackets may hold blanks; the fields after it start with the third one.
    const auto fields = juce::StringArray::fromTokens (
        task.getChildFile ("stat").loadFileAsString().fromLastOccurrenceOf (")", false, false), true);

    if (fields.size() < 13)
        return 0.0;

    return (double) (fields[11].getLargeIntValue() + fields[12].getLargeIntValue()) /
           (double) ::sysconf (_SC_CLK_TCK);
}

/** How often the thread went to sleep and was woken: its voluntary context switches. */
juce::int64 readThreadWakeUps (const juce::File& task)
{
    for (const auto& line : juce::StringArray::fromLines (task.getChildFile ("status").loadFileAsString()))
        if (line.startsWith ("voluntary_ctxt_switches:"))
            return line.fromFirstOccurrenceOf (":", false, false).trim().getLargeIntValue();

    return 0;
}

std::map<int, ThreadTime> readThreadTimes()
{
    std::map<int, ThreadTime> result;

    for (const auto& task :
         juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
        result[task.getFileName().getIntValue()] = {task.getChildFile ("comm").loadFileAsString().trim(),
                                                    readThreadCpuSeconds (task), readThreadWakeUps (task)};

    return result;
}

//==============================================================================
/** The reverb editor with the layout passes of its resizes timed on the calling thread's CPU
    clock. */
class LayoutTimedEditor : public Tovi3AudioProcessorEditor
{
public:
    using Tovi3AudioProcessorEditor::Tovi3AudioProcessorEditor;

    void layoutContent() override
    {
        const auto start = BenchSupport::cpuSeconds();
        Tovi3AudioProcessorEditor::layoutContent();

        if (resizing)
            passMs.push_back ((BenchSupport::cpuSeconds() - start) * 1000.0);
    }

    void resizeTo (int width, int height)
    {
        resizing = true;
        setSize (width, height);
        resizing = false;
    }

    std::vector<double> passMs;

private:
    bool resizing = false;
};

/** Shows an editor as a window of its own, as a host does. */
class EditorWindow
{
public:
    explicit EditorWindow (juce::Component& editorToShow)
        : editor (editorToShow)
    {
        tovi::test::allowDesktopWindows();
        editor.setTopLeftPosition (0, 0);
        editor.addToDesktop (0);
        editor.setVisible (true);
    }

    ~EditorWindow() { editor.removeFromDesktop(); }

private:
    juce::Component& editor;
};

/** Plays noise through the processor in real time, one block of 512 per 512 / 48000 s, as a
    host's audio thread does. */
class NoiseFeeder : public juce::Thread
{
public:
    static constexpr const char* threadName = "Bench Feeder";

    explicit NoiseFeeder (juce::AudioProcessor& processorToFeed)
        : juce::Thread (threadName)
        , processor (processorToFeed)
    {
        startThread (juce::Thread::Priority::highest);
    }

    ~NoiseFeeder() override { stopThread (-1); }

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

//==============================================================================
/** Every thread's CPU time over a span of the message loop, after a span of settling. */
struct Span
{
    Span (int settleMs, int measuredMs)
    {
        runMessageLoopFor (settleMs);
        before = readThreadTimes();
        const auto start = Clock::now();
        runMessageLoopFor (measuredMs);
        after = readThreadTimes();
        seconds = std::chrono::duration<double> (Clock::now() - start).count();
    }

    /** The thread's share of a core in percent; negative when it did not live through the span. */
    double shareOf (int id) const
    {
        const auto first = before.find (id), last = after.find (id);

        if (first == before.end() || last == after.end())
            return -1.0;

        return 100.0 * (last->second.cpuSeconds - first->second.cpuSeconds) / seconds;
    }

    /** The thread's wake-ups per second; negative when it did not live through the span. */
    double wakeUpsOf (int id) const
    {
        const auto first = before.find (id), last = after.find (id);

        if (first == before.end() || last == after.end())
            return -1.0;

        return (double) (last->second.wakeUps - first->second.wakeUps) / seconds;
    }

    std::map<int, ThreadTime> before, after;
    double seconds = 0.0;
};

juce::String formatShare (double share)
{
    return share < 0.0 ? juce::String ("-") : juce::String (share, 3);
}

juce::String formatRate (double perSecond)
{
    return perSecond < 0.0 ? juce::String ("-") : juce::String (perSecond, 1);
}

/** A window of the editor's size that only fills itself: what any window costs. */
class PlainWindow : public juce::Component
{
public:
    PlainWindow()
    {
        setOpaque (true);
        setSize (Tovi3AudioProcessorEditor::defaultWidth, Tovi3AudioProcessorEditor::defaultHeight);
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::darkgrey); }
};

bool measureThreadShares (Tovi3AudioProcessorWithEditor& processor, int settleMs, int measuredMs)
{
    // The instance settles first and is measured without an editor, so that the threads it starts
    // on its own are not taken for the editor's; then with a plain window, then with the editor.
    const Span closed (settleMs, measuredMs);

    const auto plain = [settleMs, measuredMs]
    {
        PlainWindow component;
        EditorWindow window (component);
        return Span (settleMs, measuredMs);
    }();

    std::unique_ptr<juce::AudioProcessorEditor> wrapper (processor.createEditor());
    auto* reverbWrapper = dynamic_cast<Tovi3AudioProcessorEditorScaleWrapper*> (wrapper.get());

    if (reverbWrapper == nullptr)
    {
        std::fprintf (stderr, "the processor made no reverb editor\n");
        return false;
    }

    auto* editor = reverbWrapper->getContent();
    EditorWindow window (*wrapper);
    const auto ticksBefore = editor->getTickCount();
    const Span open (settleMs, measuredMs);
    const auto ticks = editor->getTickCount() - ticksBefore;

    auto* equalizer = dynamic_cast<EQPanel*> (editor->getEqualizerFrame().getContent());
    double framesPerSecond = 0.0;

    const auto playing = [&]
    {
        const NoiseFeeder feeder (processor);
        const Span span (settleMs, measuredMs);

        if (equalizer != nullptr)
            framesPerSecond = equalizer->getDiagram().getSpectrumDisplay().getFramesPerSecond();

        return span;
    }();

    std::printf ("%.1f s after %.1f s of settling each: the instance alone, with a plain window, with "
                 "its editor open at %d x %d (%d timer ticks) and with the editor open while noise "
                 "plays\n\n",
                 open.seconds, settleMs / 1000.0, editor->getWidth(), editor->getHeight(), ticks);
    std::printf ("%-16s %8s %10s %10s %10s %10s %10s %10s  %s\n", "thread", "id", "% alone", "% window",
                 "% editor", "% playing", "wakes/s ed", "wakes/s pl", "counted");

    // Threads whose names are longer than the system keeps carry the program's name.
    const auto messageThreadId = (int) ::getpid();
    const auto programName = open.after.at (messageThreadId).name;
    double editorShare = 0.0, playingShare = 0.0, windowShare = 0.0, feederShare = 0.0;
    double editorWakeUps = 0.0, playingWakeUps = 0.0;

    std::map<int, ThreadTime> threads (playing.after);
    threads.insert (open.after.begin(), open.after.end());

    for (const auto& [id, entry] : threads)
    {
        const auto isMessageThread = id == messageThreadId;
        const auto isFeeder = entry.name == NoiseFeeder::threadName;
        const auto isEditors = ! isFeeder && (plain.after.count (id) == 0 || entry.name == "Spectrometer");
        const auto share = open.shareOf (id), playingThreadShare = playing.shareOf (id);

        if ((isMessageThread || isEditors) && share > 0.0)
            editorShare += share;

        if ((isMessageThread || isEditors) && playingThreadShare > 0.0)
            playingShare += playingThreadShare;

        if (isMessageThread || isEditors)
        {
            editorWakeUps += juce::jmax (0.0, open.wakeUpsOf (id));
            playingWakeUps += juce::jmax (0.0, playing.wakeUpsOf (id));
        }

        if (isFeeder)
            feederShare = playingThreadShare;

        if (isMessageThread)
            windowShare = plain.shareOf (id);

        const auto name = isMessageThread
                              ? juce::String ("message thread")
                              : (entry.name == programName ? juce::String ("(no name)") : entry.name);
        std::printf (
            "%-16s %8d %10s %10s %10s %10s %10s %10s  %s\n", name.toRawUTF8(), id,
            formatShare (closed.shareOf (id)).toRawUTF8(), formatShare (plain.shareOf (id)).toRawUTF8(),
            formatShare (share).toRawUTF8(), formatShare (playingThreadShare).toRawUTF8(),
            formatRate (open.wakeUpsOf (id)).toRawUTF8(), formatRate (playing.wakeUpsOf (id)).toRawUTF8(),
            isMessageThread ? "yes" : (isEditors ? "yes, the editor's" : ""));
    }

    std::printf (
        "\nmessage thread and the editor's threads, editor open: %.3f %% of a core (aim: below 1 %%)\n"
        "the same while noise plays: %.3f %% of a core (aim: below 5 %%), the spectrum display at "
        "%.1f frames per second; the feeder (the host's audio thread): %.3f %%\n"
        "message thread with a plain window of that size:   %.3f %% of a core\n"
        "wake-ups of the counted threads: %.0f per second with the editor open, %.0f while noise "
        "plays\n\n",
        editorShare, playingShare, framesPerSecond, feederShare, windowShare, editorWakeUps, playingWakeUps);

    if (! editor->isShowing() || ticks <= 0)
    {
        std::fprintf (stderr, "the editor was not on the screen or its timer did not run\n");
        return false;
    }

    return true;
}

bool measureLayout (Tovi3AudioProcessorWithEditor& processor, int passes)
{
    VantLib::ScaleAbleAudioProcessEditorWrapper<LayoutTimedEditor> wrapper (&processor);
    auto& editor = *wrapper.getContent();
    EditorWindow window (wrapper);
    runPendingMessages();

    for (int pass = 0; pass < passes; ++pass)
    {
        // Every step changes both sides, so every pass moves the frames.
        const auto step = pass % 16;
        const auto width = Tovi3AudioProcessorEditor::minimumWidth + 40 * step;
        const auto height = Tovi3AudioProcessorEditor::minimumHeight + 40 * step;
        editor.resizeTo (width, height);

        const auto diagram = editor.getImpulseDiagram().getBounds();

        if (diagram.getRight() != width - 5 || diagram.getBottom() != height * 40 / 100 - 5)
        {
            std::fprintf (stderr, "at %d x %d the impulse diagram lies at %s\n", width, height,
                          diagram.toString().toRawUTF8());
            return false;
        }

        runPendingMessages();
    }

    auto passMs = editor.passMs;

    if (passMs.size() != (size_t) passes)
    {
        std::fprintf (stderr, "%d resizes ran %d layout passes\n", passes, (int) passMs.size());
        return false;
    }

    std::sort (passMs.begin(), passMs.end());
    std::printf ("layoutContent, %d passes over 16 sizes from %d x %d to %d x %d: median %.3f ms, "
                 "99th percentile %.3f ms (aim: at most 2 ms)\n",
                 (int) passMs.size(), Tovi3AudioProcessorEditor::minimumWidth,
                 Tovi3AudioProcessorEditor::minimumHeight, Tovi3AudioProcessorEditor::minimumWidth + 600,
                 Tovi3AudioProcessorEditor::minimumHeight + 600, passMs[passMs.size() / 2],
                 passMs[std::min (passMs.size() - 1, passMs.size() * 99 / 100)]);
    return true;
}

/** Loads the given states in turn from a thread of its own, as a host's thread does, a pause
    after each. */
class StateLoader : public juce::Thread
{
public:
    StateLoader (juce::AudioProcessor& processorToLoad, std::vector<juce::MemoryBlock> statesToLoad,
                 int loadCount, int pauseMs)
        : juce::Thread ("Bench State Loader")
        , processor (processorToLoad)
        , states (std::move (statesToLoad))
        , loads (loadCount)
        , pause (pauseMs)
    {
        startThread();
    }

    ~StateLoader() override { stopThread (-1); }

    void run() override
    {
        for (int i = 0; i < loads && ! threadShouldExit(); ++i)
        {
            const auto& state = states[(size_t) i % states.size()];
            processor.setStateInformation (state.getData(), (int) state.getSize());
            ++done;
            wait (pause);
        }
    }

    std::atomic<int> done{0};

private:
    juce::AudioProcessor& processor;
    const std::vector<juce::MemoryBlock> states;
    const int loads, pause;
};

/** A stereo impulse of two seconds: noise that decays by 60 dB. */
juce::File writeWaveImpulse()
{
    const auto file = tovi::test::makeTemporaryFolder ("impulses").getChildFile ("Plain Room.wav");
    constexpr double rate = 48000.0;
    juce::AudioBuffer<float> impulse (2, (int) (2.0 * rate));
    juce::Random random (7);

    for (int c = 0; c < impulse.getNumChannels(); ++c)
        for (int i = 0; i < impulse.getNumSamples(); ++i)
            impulse.setSample (c, i,
                               (random.nextFloat() * 2.0f - 1.0f) *
                                   std::pow (10.0f, -3.0f * (float) i / (float) impulse.getNumSamples()));

    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        format.createWriterFor (new juce::FileOutputStream (file), rate, 2, 24, {}, 0));

    if (writer == nullptr || ! writer->writeFromAudioSampleBuffer (impulse, 0, impulse.getNumSamples()))
        return {};

    return file;
}

/** The longest single callback of the message thread while a host thread loads states. */
bool measureStateLoadStall (Tovi3AudioProcessorWithEditor& processor, int loads)
{
    auto& mainData = processor.getMainData();
    std::vector<juce::MemoryBlock> states (2);
    processor.getStateInformation (states[0]);
    const auto wave = writeWaveImpulse();
    mainData.loadImpulseFiles ({wave.getFullPathName()});
    processor.getStateInformation (states[1]);

    if (wave == juce::File() || states[0] == states[1])
    {
        std::fprintf (stderr, "no second impulse to load\n");
        return false;
    }

    processor.setStateInformation (states[0].getData(), (int) states[0].getSize());

    // At the default size, whatever size the layout measurement left stored.
    if (auto* independent = processor.getPresetIndependentState())
    {
        independent->setIntProperty ("GuiWidth", Tovi3AudioProcessorEditor::defaultWidth);
        independent->setIntProperty ("GuiHeight", Tovi3AudioProcessorEditor::defaultHeight);
    }

    std::unique_ptr<juce::AudioProcessorEditor> wrapper (processor.createEditor());
    EditorWindow window (*wrapper);
    const NoiseFeeder feeder (processor);
    runMessageLoopFor (1000);

    // The loads take turns from the church, so an even count ends on the wave file.
    jassert (loads % 2 == 0);

    // One dispatch runs one message, or one round of the timers that are due.
    std::vector<double> callbackMs;
    const auto dispatchFor = [&callbackMs] (const std::function<bool()>& done)
    {
        while (! done())
        {
            const auto start = Clock::now();

            if (juce::dispatchNextMessageOnSystemQueue (true))
                callbackMs.push_back (
                    std::chrono::duration<double, std::milli> (Clock::now() - start).count());
            else
                juce::Thread::sleep (1);
        }
    };

    const auto hashBefore = mainData.getArrangement().getHashCode();
    StateLoader loader (processor, states, loads, 100);
    dispatchFor ([&loader] { return ! loader.isThreadRunning(); });
    const auto settled = Clock::now() + std::chrono::seconds (1);
    dispatchFor ([settled] { return Clock::now() >= settled; });

    if (loader.done.load() != loads || callbackMs.empty() ||
        mainData.getArrangement().getHashCode() == hashBefore)
    {
        std::fprintf (stderr, "the host thread made %d of %d state loads\n", loader.done.load(), loads);
        return false;
    }

    std::sort (callbackMs.begin(), callbackMs.end());
    std::printf ("message thread during %d state loads from a host thread, editor open at %d x %d, noise "
                 "playing: %d callbacks, median %.3f ms, longest %.3f ms (aim: below 20 ms)\n",
                 loads, wrapper->getWidth(), wrapper->getHeight(), (int) callbackMs.size(),
                 callbackMs[callbackMs.size() / 2], callbackMs.back());
    return true;
}

bool installContentLibrary()
{
    const auto folder = tovi::test::makeTemporaryFolder ("library");
    juce::String error;

    if (ContentLibrary::writeLibrary (folder, {"Church true stereo.tovi3"}, error) &&
        ContentLibrary::recordInstallation (folder, InstarroProperties::Scope::currentUser,
                                            VantLib::Platform::FolderLocations::forCurrentUser(), error))
        return true;

    std::fprintf (stderr, "library: %s\n", error.toRawUTF8());
    return false;
}

int run (bool smoke)
{
    if (! installContentLibrary())
        return 1;

    Tovi3AudioProcessorWithEditor processor;
    processor.setRateAndBufferSizeDetails (NoiseFeeder::sampleRate, NoiseFeeder::blockSize);
    processor.prepareToPlay (NoiseFeeder::sampleRate, NoiseFeeder::blockSize);

    const auto sharesMeasured = measureThreadShares (processor, smoke ? 300 : 3000, smoke ? 1000 : 20000);
    const auto layoutMeasured = measureLayout (processor, smoke ? 40 : 2000);
    const auto stallMeasured = measureStateLoadStall (processor, smoke ? 6 : 60);
    processor.releaseResources();
    return sharesMeasured && layoutMeasured && stallMeasured ? 0 : 1;
}
} // namespace

int main (int argc, char* argv[])
{
    const auto smoke = argc == 2 && std::strcmp (argv[1], "--smoke") == 0;

    if (argc > 1 && ! smoke)
    {
        std::fprintf (stderr, "usage: %s [--smoke]\n", argv[0]);
        return 2;
    }

    // HOME and the XDG folders in a temporary folder: the plug-in's properties and the recorded
    // library stay out of the real user's files.
    tovi::test::installTemporaryHome();
    int result = 0;

    {
        const juce::ScopedJuceInitialiser_GUI juce;
        result = run (smoke);
    }

    tovi::test::removeTemporaryHome();
    return result;
}
