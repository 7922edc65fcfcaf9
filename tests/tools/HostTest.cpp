/*
 * Checks the plug-in in both formats through the host's own classes, and the host's command line
 * along with it. Tests load an instance with load(), give it chunks or layouts and compare what
 * renderTestSignal() returns; command-line tests call the host's entry point in this process
 * through runHost(), or start the real executable where the log, the terminal output or the
 * written files count. The library must be installed before a plug-in is created: load() sees to
 * that, tests that go another way call hostInstalledLibrary() themselves. The last test opens the
 * editor on the X display and clicks in it.
 */
#include "support/MessageLoop.h"
#include "support/ProgramRun.h"
#include "support/SampleDifference.h"
#include "tools/PointerClick.h"
#include "tools/ToolsTestSupport.h"
#include "tools/Vst2TestHost.h"

#include "reverb/ParameterTable.h"

#include "framework/StateChangeReport.h"
#include "host/HostCommandLine.h"
#include "host/LoadedPlugin.h"
#include "host/Renderer.h"
#include "host/WaveFiles.h"
#include "host/XWindowGrab.h"
#include "reverb/Tovi3AudioProcessor.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <unistd.h>

using ToviHost::LoadedPlugin;

namespace
{
// The host uses the same rate and block size when its command line names none. Tests that start it
// without --rate and --block work out their lengths from these two.
constexpr double hostSampleRate = 48000.0;
constexpr int hostBlockSize = 512;

/** The default impulse and one more, installed once per test process for the running user (the
    plug-in in this process reads the same home). */
const juce::File& hostInstalledLibrary()
{
    // Installed at the first call only; every later call returns the same folder.
    static const auto folder =
        tovi::test::installLibraryForThisUser ({"Church true stereo.tovi3", "Living Room true stereo.tovi3"});
    return folder;
}

// Reports a failed load with the host's message but still returns null, so callers assert on the
// pointer before using it.
std::unique_ptr<LoadedPlugin> load (const juce::File& path)
{
    hostInstalledLibrary();
    juce::String error;
    auto plugin = LoadedPlugin::load (path, hostSampleRate, hostBlockSize, error);
    EXPECT_NE (plugin, nullptr) << error;
    return plugin;
}

// Whatever the caller sets for rate, block size and tail is overwritten; the random block sizes
// and their seed get through. The signal is made from the same arguments each time, which lets
// tests compare two renders sample by sample.
juce::AudioBuffer<float> renderTestSignal (LoadedPlugin& plugin, ToviHost::RenderSettings settings = {})
{
    settings.sampleRate = hostSampleRate;
    settings.blockSize = hostBlockSize;
    settings.tailSeconds = 1.0;
    ToviHost::RenderStatistics statistics;
    const auto signal = ToviHost::makeTestSignal (hostSampleRate, 2, 1, 1.0, 0.0);
    return ToviHost::render (plugin.getInstance(), signal, settings, statistics);
}

// A chunk that can't be read, or that has no such child, gives an invalid tree, whose properties
// read as the default the caller passes.
juce::ValueTree storedParametersOf (const juce::MemoryBlock& chunk)
{
    return juce::ValueTree::readFromData (chunk.getData(), chunk.getSize()).getChildWithName ("Parameters");
}

// Normal output and errors are kept apart, so a test can demand that one of them is empty.
struct CommandResult
{
    int exitCode;
    juce::String output, errors;
};

// Runs the command line inside this process, without starting the executable. The qualified name
// matters: it picks the host's function, not this helper.
CommandResult runHost (const juce::StringArray& arguments)
{
    CommandResult result;
    result.exitCode = ToviHost::runHost (arguments, result.output, result.errors);
    return result;
}

/** Has the host program apply the chunk to the VST 2 plug-in and save it again; empty on failure. */
juce::MemoryBlock resaveThroughHostProgram (const juce::MemoryBlock& chunk)
{
    // A new folder for each call, so a chunk saved by an earlier call can't be mistaken for this
    // one's.
    const auto folder = tovi::test::makeTemporaryFolder ("chunks");
    const auto applied = folder.getChildFile ("applied.chunk");
    const auto saved = folder.getChildFile ("saved.chunk");
    juce::MemoryBlock savedChunk;

    if (! applied.replaceWithData (chunk.getData(), chunk.getSize()))
        return savedChunk;

    const auto result = runHost ({"--plugin", tovi::test::getVstPlugin().getFullPathName(), "--chunk",
                                  applied.getFullPathName(), "--save-chunk", saved.getFullPathName()});
    EXPECT_EQ (result.exitCode, 0) << result.errors;

    // The file is read only after a successful run. The block stays empty otherwise, which callers
    // check before they compare anything.
    if (result.exitCode == 0)
        saved.loadFileAsData (savedChunk);

    return savedChunk;
}

/** A reader of a WAV file the host wrote; null when there is none. JUCE's reader dereferences the
    stream it is given, so a render that wrote no file must not reach it. */
std::unique_ptr<juce::AudioFormatReader> readWave (const juce::File& file)
{
    auto stream = file.createInputStream();

    if (stream == nullptr)
        return {};

    // The reader takes over the released stream; the flag true has the stream deleted as well when
    // the file turns out not to be a WAV file.
    return std::unique_ptr<juce::AudioFormatReader> (
        juce::WavAudioFormat().createReaderFor (stream.release(), true));
}
} // namespace

//==============================================================================
TEST (Host, bothFormatsLoadAsTovi3WithTwoInputsAndTwoOutputsAndRenderTheTestSignalAlike)
{
    auto vst = load (tovi::test::getVstPlugin());
    auto vst3 = load (tovi::test::getVst3Plugin());
    ASSERT_TRUE (vst != nullptr && vst3 != nullptr);

    for (auto* plugin : {vst.get(), vst3.get()})
    {
        EXPECT_EQ (plugin->getInstance().getName(), "Tovi3") << plugin->getFormatName();
        EXPECT_EQ (plugin->getInstance().getTotalNumInputChannels(), 2) << plugin->getFormatName();
        EXPECT_EQ (plugin->getInstance().getTotalNumOutputChannels(), 2) << plugin->getFormatName();
    }

    const auto viaVst = renderTestSignal (*vst);
    const auto viaVst3 = renderTestSignal (*vst3);

    // A tolerance of 1e-6 allows for rounding, no more: both formats are expected to do the same
    // work.
    EXPECT_LE (tovi::test::largestSampleDifference (viaVst, viaVst3), 1.0e-6f);
    // Two silent renders would agree as well, so the level is checked too.
    EXPECT_GT (viaVst.getMagnitude (0, viaVst.getNumSamples()), 0.1f);
}

TEST (Host, randomBlockSizesRenderAsFixedBlocksDo)
{
    auto plugin = load (tovi::test::getVstPlugin());
    ASSERT_NE (plugin, nullptr);

    // Both renders use the same instance, one after the other, so the first must leave nothing
    // behind that changes the second.
    const auto fixed = renderTestSignal (*plugin);
    ToviHost::RenderSettings random;
    random.randomBlocks = true;
    // A fixed seed gives the same sequence of block sizes in each run, so a failure can be
    // repeated.
    random.seed = 5;

    EXPECT_LE (tovi::test::largestSampleDifference (renderTestSignal (*plugin, random), fixed), 1.0e-5f);
}

TEST (Host, eachFormatTakesMonoAndStereoButRefusesStereoToMono)
{
    struct Row
    {
        int inputs, outputs;
        bool supported;
    };

    // Only the last row, two channels folded down to one, is expected to be refused.
    const Row rows[] = {{1, 1, true}, {2, 2, true}, {1, 2, true}, {2, 1, false}};

    for (const auto& path : {tovi::test::getVstPlugin(), tovi::test::getVst3Plugin()})
    {
        auto plugin = load (path);
        ASSERT_NE (plugin, nullptr);

        for (const auto& row : rows)
            EXPECT_EQ (plugin->supportsLayout (row.inputs, row.outputs), row.supported)
                << plugin->getFormatName() << ": " << row.inputs << " in, " << row.outputs << " out";
    }
}

TEST (Host, noInputIsRefusedUnderVst2AndHeardAsSilenceWhenAVst3HostSwitchesTheInputOff)
{
    auto vst = load (tovi::test::getVstPlugin());
    ASSERT_NE (vst, nullptr);
    // Asked, not rendered: under VST 2 the layout without inputs never gets as far as audio.
    EXPECT_FALSE (vst->supportsLayout (0, 2));

    // VST3 lets a host switch any bus off, and JUCE's wrapper answers for the plug-in: the
    // plug-in keeps its stereo input, which gets silence.
    auto vst3 = load (tovi::test::getVst3Plugin());
    ASSERT_NE (vst3, nullptr);
    ASSERT_TRUE (vst3->setLayout (0, 2));

    // The test signal is still handed to the renderer. An output of exactly zero shows that none
    // of it gets through the bus that was switched off.
    const auto output = renderTestSignal (*vst3);
    EXPECT_EQ (output.getMagnitude (0, output.getNumSamples()), 0.0f);
}

TEST (Host, tailIsUnknownUnderVst2AndTheImpulseLengthAndTwoSecondsUnderVst3)
{
    // VST 2 asked by the interface's own number (effGetTailSize), not through JUCE's hosting, which
    // shares the plug-in's headers.
    {
        // This host opens the plug-in without load(), so the library has to be installed here.
        hostInstalledLibrary();
        tovi::test::Vst2TestHost host (tovi::test::getVstPlugin(), hostSampleRate, hostBlockSize);
        ASSERT_TRUE (host.isOpen());
        host.resume();
        // In VST 2 an answer of 0 leaves the tail undeclared, while 1 would mean that there is
        // none.
        EXPECT_EQ (host.dispatch (tovi::test::Vst2TestHost::effGetTailSize), 0);
    }

    const auto impulse = tovi::test::readLibraryFile (hostInstalledLibrary(), "Church true stereo.tovi3");
    auto plugin = load (tovi::test::getVst3Plugin());
    ASSERT_NE (plugin, nullptr);
    auto& instance = plugin->getInstance();
    // Prepared at the rate by which the expected length is divided below.
    instance.prepareToPlay (hostSampleRate, hostBlockSize);

    // The samples are divided by the rate and two seconds added: 144000 samples at 48000 Hz would
    // make 3 + 2 = 5 s. One sample's duration is allowed as error.
    EXPECT_NEAR (instance.getTailLengthSeconds(), impulse.getNumSamples() / hostSampleRate + 2.0,
                 1.0 / hostSampleRate);

    instance.releaseResources();
}

TEST (Host, chunkSavedThroughTheHostBringsTheImpulseBackInANewInstance)
{
    // A state that plays another impulse than the default one.
    juce::MemoryBlock otherImpulse;

    {
        // The state is made by a processor in this process and outlives it as bytes; the scope
        // ends before any plug-in is loaded.
        Tovi3AudioProcessor processor;
        processor.getMainData().loadImpulseFiles (
            {hostInstalledLibrary()
                 .getChildFile ("Library.Tovi3/Living Room true stereo.tovi3")
                 .getFullPathName()});
        processor.getStateInformation (otherImpulse);
    }

    auto saving = load (tovi::test::getVstPlugin());
    ASSERT_NE (saving, nullptr);
    // Rendered before the chunk is applied, since this instance plays the other impulse
    // afterwards.
    const auto defaultSound = renderTestSignal (*saving);
    saving->setChunk (otherImpulse);
    const auto savedSound = renderTestSignal (*saving);
    const auto chunk = saving->getChunk();

    // A chunk saved by the VST 2 plug-in has to work in both formats, so the VST3 one reads a VST
    // 2 state here.
    for (const auto& path : {tovi::test::getVstPlugin(), tovi::test::getVst3Plugin()})
    {
        auto restoring = load (path);
        ASSERT_NE (restoring, nullptr);
        restoring->setChunk (chunk);

        EXPECT_LE (tovi::test::largestSampleDifference (renderTestSignal (*restoring), savedSound), 1.0e-6f)
            << restoring->getFormatName();
    }

    // Without this, a plug-in that ignored its chunks would pass: all renders would then hold the
    // default impulse.
    EXPECT_GT (tovi::test::largestSampleDifference (savedSound, defaultSound), 0.01f);
}

TEST (Host, bothFormatsShowEveryParameterWithItsNameLabelAndDefaultText)
{
    const auto table = tovi::test::makeParameterTable();

    for (const auto& path : {tovi::test::getVstPlugin(), tovi::test::getVst3Plugin()})
    {
        auto plugin = load (path);
        ASSERT_NE (plugin, nullptr);
        const auto isVst3 = plugin->getFormat() == LoadedPlugin::Format::vst3;
        const auto parameters = plugin->getParameters();

        // A VST3 host gets one more: the wrapper's own bypass switch.
        ASSERT_EQ (parameters.size(), table.size() + (isVst3 ? 1 : 0)) << plugin->getFormatName();

        for (const auto& row : table)
        {
            SCOPED_TRACE (plugin->getFormatName() + " " + juce::String (row.index) + " " + row.id);
            // The table's index serves both formats, because the wrapper's bypass comes after the
            // plug-in's own parameters.
            const auto& shown = parameters[(size_t) row.index];
            // Placeholder rows are shown with an empty label and the text "0.00", whatever the
            // table says of them.
            const auto isPlaceholder = row.id.startsWith ("RESERVED");

            EXPECT_EQ (shown.name, row.name);
            EXPECT_EQ (shown.label, isPlaceholder ? juce::String() : row.label);
            EXPECT_EQ (shown.text, isPlaceholder ? juce::String ("0.00") : row.defaultText);

            // VST 2 carries no defaults.
            if (isVst3)
            {
                EXPECT_NEAR (shown.defaultValue, row.getDefaultNormalised(), 1.0e-6);
            }
        }

        if (isVst3)
        {
            // Being last, the extra parameter shifts none of the indices used above.
            EXPECT_EQ (parameters.back().name, "Bypass");
        }
    }
}

TEST (Host, aChunkSavedThroughTheHostRestoresEveryValueUnderItsIdentifier)
{
    const auto table = tovi::test::makeParameterTable();
    auto saving = load (tovi::test::getVstPlugin());
    ASSERT_NE (saving, nullptr);
    auto& savingParameters = saving->getInstance().getParameters();
    // Checked first, because the table's indices are used on this list and on the values collected
    // from it.
    ASSERT_EQ (savingParameters.size(), (int) table.size());

    std::vector<float> values;

    for (auto* parameter : savingParameters)
    {
        // Spreads the values over the range so that neighbours differ: the first three are 0.3,
        // 0.918 and 0.536 (1.536 less its whole part). A value restored to the parameter next door
        // would show.
        parameter->setValue (std::fmod (0.3f + 0.618f * (float) values.size(), 1.0f));
        // Read back, not computed again: what the parameter holds after the call is what the chunk
        // has to carry.
        values.push_back (parameter->getValue());
    }

    const auto chunk = saving->getChunk();
    const auto stored = storedParametersOf (chunk);

    // The default -1 lies outside the normalised range, so a missing property can't pass for a
    // stored value. A float survives the way through double unchanged, which permits an exact
    // comparison.
    for (const auto& row : table)
        EXPECT_EQ ((float) (double) stored.getProperty ("id_" + row.id, -1.0), values[(size_t) row.index])
            << row.id;

    for (const auto& path : {tovi::test::getVstPlugin(), tovi::test::getVst3Plugin()})
    {
        auto restoring = load (path);
        ASSERT_NE (restoring, nullptr);
        restoring->setChunk (chunk);
        // In VST3 this list ends with the wrapper's bypass; only the table's rows are compared.
        auto& restored = restoring->getInstance().getParameters();

        for (const auto& row : table)
            EXPECT_EQ (restored[row.index]->getValue(), values[(size_t) row.index])
                << restoring->getFormatName() << " " << row.id;
    }

    // The host program applies the chunk and saves it again unchanged.
    const auto savedChunk = resaveThroughHostProgram (chunk);
    ASSERT_FALSE (savedChunk.isEmpty());
    const auto resaved = storedParametersOf (savedChunk);

    for (const auto& row : table)
    {
        const juce::Identifier key ("id_" + row.id);
        // The two sides treat a missing property differently: -1 here, 0 in the original chunk. An
        // identifier absent from both therefore still fails.
        EXPECT_EQ ((float) (double) resaved.getProperty (key, -1.0),
                   (float) (double) stored.getProperty (key))
            << key.toString();
    }
}

//==============================================================================
TEST (HostCommandLine, listsEveryParameterWithIndexIdNameLabelDefaultAndText)
{
    // Needed here because the host runs before load() is called for the first time.
    hostInstalledLibrary();
    const auto result =
        runHost ({"--plugin", tovi::test::getVst3Plugin().getFullPathName(), "--list-parameters"});
    ASSERT_EQ (result.exitCode, 0) << result.errors;

    auto plugin = load (tovi::test::getVst3Plugin());
    ASSERT_NE (plugin, nullptr);
    // The expected values come from a second instance, independent of the one that made the
    // listing.
    const auto parameters = plugin->getParameters();
    const auto lines = juce::StringArray::fromLines (result.output.trimEnd());

    // One line more than there are parameters, for the heading.
    ASSERT_EQ (lines.size(), (int) parameters.size() + 1);
    EXPECT_EQ (lines[0], "index\tid\tname\tlabel\tdefault\ttext");

    for (const auto& p : parameters)
        EXPECT_EQ (lines[p.index + 1], juce::String (p.index) + "\t" + p.id + "\t" + p.name + "\t" + p.label +
                                           "\t" + juce::String (p.defaultValue, 6) + "\t" + p.text);
}

TEST (HostCommandLine, problemsGiveAClearMessageAndANonZeroExitAndWriteNothing)
{
    hostInstalledLibrary();
    const auto folder = tovi::test::makeTemporaryFolder ("cli");
    // Shared by nearly all cases and never created; the file and blocker written next are the only
    // entries the folder may ever hold.
    const auto output = folder.getChildFile ("out.wav");
    const auto notAudio = folder.getChildFile ("notes.wav");
    ASSERT_TRUE (notAudio.replaceWithText ("not audio"));
    // A plain file used as if it were a folder: a path below it can't be created, whatever rights
    // the user has.
    const auto blocker = folder.getChildFile ("a file");
    ASSERT_TRUE (blocker.replaceWithText ("in the way"));
    const auto plugin = tovi::test::getVstPlugin().getFullPathName();

    // Exit code 1 stands for a command line that can't be understood or asks for nothing; 2 for a
    // request that was understood but failed, such as an unreadable file or a refused layout.
    struct Case
    {
        const char* what;
        juce::StringArray arguments;
        int exitCode;
        // Only a part of the expected error text, looked up with contains().
        juce::String message;
        // Usually the shared output path; the blocked folder has its own.
        juce::File mustNotExist;
    };

    const Case cases[] = {
        {"missing plug-in",
         {"--plugin", folder.getChildFile ("none.so").getFullPathName(), "--test-signal", "--output",
          output.getFullPathName()},
         2,
         folder.getChildFile ("none.so").getFullPathName(),
         output},
        {"unreadable audio file",
         {"--plugin", plugin, "--input", notAudio.getFullPathName(), "--output", output.getFullPathName()},
         2,
         "Can't read the audio file",
         output},
        {"unknown option", {"--plugin", plugin, "--bogus"}, 1, "Unknown option --bogus", output},
        {"bad number",
         {"--plugin", plugin, "--rate", "fast", "--test-signal", "--output", output.getFullPathName()},
         1,
         "--rate takes a number",
         output},
        {"block size out of range",
         {"--plugin", plugin, "--block", "0", "--test-signal", "--output", output.getFullPathName()},
         1,
         "--block takes a whole number",
         output},
        {"value missing", {"--plugin", plugin, "--output"}, 1, "--output needs a value", output},
        {"bad layout",
         {"--plugin", plugin, "--layout", "3", "--test-signal", "--output", output.getFullPathName()},
         1,
         "--layout takes",
         output},
        {"nothing to do", {"--plugin", plugin}, 1, "Nothing to do", output},
        {"folder that cannot hold files",
         {"--plugin", plugin, "--test-signal", "--output",
          blocker.getChildFile ("out.wav").getFullPathName()},
         2,
         blocker.getFullPathName(),
         blocker.getChildFile ("out.wav")},
        {"output is a folder",
         {"--plugin", plugin, "--test-signal", "--output", folder.getFullPathName()},
         2,
         "is a folder",
         output},
        {"refused layout",
         {"--plugin", plugin, "--layout", "2x1", "--test-signal", "--output", output.getFullPathName()},
         2,
         "refuses 2 input(s) and 1 output(s)",
         output},
        {"unreadable chunk",
         {"--plugin", plugin, "--chunk", folder.getChildFile ("none.chunk").getFullPathName(),
          "--test-signal", "--output", output.getFullPathName()},
         2,
         "Can't read the chunk",
         output},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto result = runHost (c.arguments);

        EXPECT_EQ (result.exitCode, c.exitCode);
        EXPECT_TRUE (result.errors.contains (c.message)) << result.errors;
        EXPECT_FALSE (c.mustNotExist.existsAsFile());
        // The two entries are notes.wav and the blocker. Looking at the whole folder also catches
        // files under names no case expects, such as a temporary file left after a failure.
        EXPECT_EQ (folder
                       .findChildFiles (juce::File::findFilesAndDirectories, false, "*",
                                        juce::File::FollowSymlinks::no)
                       .size(),
                   2);
    }
}

TEST (HostCommandLine, aLayoutWithoutOutputsIsRefusedAlikeInBothFormatsAndWritesNothing)
{
    hostInstalledLibrary();
    const auto folder = tovi::test::makeTemporaryFolder ("no-outputs");
    // One path for all rounds: a file written by any of them would make the later ones fail as
    // well.
    const auto output = folder.getChildFile ("out.wav");

    // JUCE's VST3 hosting offers a bus of no channels as switched off, which the component takes
    // without asking the plug-in: rendered, that gave a file of no channels.
    const juce::String layouts[] = {"2x0", "1x0", "0x0"};

    for (const auto& layout : layouts)
    {
        // The number before the "x" goes into the message: "2x0" gives "The plug-in refuses 2
        // input(s) and 0 output(s)".
        const auto refusal = "The plug-in refuses " + layout.upToFirstOccurrenceOf ("x", false, false) +
                             " input(s) and 0 output(s)\n";

        for (const auto& plugin : {tovi::test::getVstPlugin(), tovi::test::getVst3Plugin()})
        {
            SCOPED_TRACE (layout + " " + plugin.getFileName());
            const auto result = runHost ({"--plugin", plugin.getFullPathName(), "--layout", layout,
                                          "--test-signal", "--output", output.getFullPathName()});

            EXPECT_EQ (result.exitCode, 2);
            // The whole text is compared, not just a part, so the formats may not differ by so
            // much as an extra line.
            EXPECT_EQ (result.errors, refusal);
            EXPECT_EQ (result.output, juce::String());
            EXPECT_FALSE (output.exists());
        }
    }
}

TEST (HostCommandLine, programRendersTheTestSignalToAFloatWaveFileAndSavesTheChunk)
{
    hostInstalledLibrary();
    const auto folder = tovi::test::makeTemporaryFolder ("program");
    const auto output = folder.getChildFile ("demo.wav");
    const auto chunk = folder.getChildFile ("state.chunk");

    // Starts the real executable, so its exit code and printed text are checked the way a user
    // gets them; runHost() would bypass the program's start.
    const auto program = tovi::test::runProgram (
        {tovi::test::getHostProgram().getFullPathName(), "--plugin",
         tovi::test::getVstPlugin().getFullPathName(), "--test-signal", "--tail", "1.5", "--output",
         output.getFullPathName(), "--save-chunk", chunk.getFullPathName()},
        120000);
    const auto& printed = program.output;
    // Comes before the exit code, which says nothing about a program that never started or was
    // stopped at the time-out.
    ASSERT_TRUE (program.started && ! program.timedOut) << printed;

    EXPECT_EQ (program.exitCode, 0) << printed;
    EXPECT_TRUE (printed.contains ("CPU seconds per audio second")) << printed;
    EXPECT_TRUE (printed.contains (output.getFullPathName())) << printed;

    const auto reader = readWave (output);
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->numChannels, 2u);
    EXPECT_EQ (reader->sampleRate, 48000.0);
    EXPECT_EQ (reader->bitsPerSample, 32u);
    EXPECT_TRUE (reader->usesFloatingPointData);
    // The test signal lasts 2 s and the tail 1.5 s, so 168000 frames. Without --tail-floor the
    // tail isn't ended early.
    EXPECT_EQ (reader->lengthInSamples, (juce::int64) (3.5 * 48000.0));

    // The saved chunk is the plug-in's own state.
    juce::MemoryBlock saved;
    ASSERT_TRUE (chunk.loadFileAsData (saved));
    // Parsed directly as a value tree: the host adds no header of its own around the plug-in's
    // bytes.
    const auto root = juce::ValueTree::readFromData (saved.getData(), saved.getSize());
    EXPECT_EQ (root.getType().toString(), "Data");
    EXPECT_TRUE (root.getChildWithName ("ConvolutionPluginMainData").isValid());
}

TEST (Host, analyserSettingsOfAChunkComeBackThroughTheHostProgram)
{
    hostInstalledLibrary();
    juce::MemoryBlock chunk;

    {
        // The settings are made in this process and leave it only as the chunk, which the host
        // then applies to the loaded plug-in.
        Tovi3AudioProcessor processor;
        auto& configuration = processor.getAnalyzerConfiguration();
        processor.setAnalyzerMode (true);
        configuration.setProperty ("FFTSizePowerOfTwo", 12);
        configuration.setProperty ("DisplayMaxDb", 6.0);
        // The value stays below 2^31, so it comes back from the property as the same positive int.
        configuration.setArrayValue (3, 0x7f102030);
        processor.getStateInformation (chunk);
    }

    const auto savedChunk = resaveThroughHostProgram (chunk);
    ASSERT_FALSE (savedChunk.isEmpty());
    // Takes the root's last child, so it relies on the analyser's settings being written last.
    // With no children the result is an invalid tree, and the type check below fails.
    const auto analyserOf = [] (const juce::MemoryBlock& data)
    {
        const auto root = juce::ValueTree::readFromData (data.getData(), data.getSize());
        return root.getChild (root.getNumChildren() - 1);
    };

    const auto before = analyserOf (chunk);
    const auto after = analyserOf (savedChunk);
    ASSERT_TRUE (after.hasType ("SpectrumAnalyzerConfiguration"));
    // Compares the whole tree, including settings this test didn't touch.
    EXPECT_TRUE (after.isEquivalentTo (before)) << after.toXmlString();
    // The single values guard against a chunk that lacked the changes from the start: before and
    // after would then agree as well.
    EXPECT_EQ ((int) after["AnalzerMode"], 1);
    EXPECT_EQ ((int) after["FFTSizePowerOfTwo"], 12);
    EXPECT_EQ ((int) (*after["ChannelColourArray"].getArray())[3], 0x7f102030);
}

TEST (Host, testSignalFadesOutToSilenceInsteadOfStoppingDead)
{
    constexpr double seconds = 2.0;
    // Two seconds of signal are followed by half a second that has to be silent.
    const auto signal = ToviHost::makeTestSignal (hostSampleRate, 2, 1, seconds, 0.5);
    // At 48000 Hz the signal covers 96000 samples, with its last at index 95999, and 10 ms are 480
    // samples.
    const int active = (int) (seconds * hostSampleRate);
    const int tenMilliseconds = (int) (0.01 * hostSampleRate);
    // The largest level over all channels; each channel's end is measured against this one peak.
    const auto peak = signal.getMagnitude (0, active);

    ASSERT_GT (peak, 0.1f);

    for (int c = 0; c < signal.getNumChannels(); ++c)
    {
        // Exactly zero, so the step into the silence that follows can't click.
        EXPECT_EQ (signal.getSample (c, active - 1), 0.0f) << "channel " << c;
        EXPECT_LT (signal.getMagnitude (c, active - tenMilliseconds, tenMilliseconds), peak * 1.0e-3f)
            << "channel " << c << ": the last 10 ms lie more than 60 dB below the peak";
        EXPECT_EQ (signal.getMagnitude (c, active, signal.getNumSamples() - active), 0.0f);
    }
}

TEST (HostCommandLine, demoAsTheReadmeRendersItEndsNinetyDecibelsBelowItsPeakOrTenSecondsOn)
{
    hostInstalledLibrary();
    const auto folder = tovi::test::makeTemporaryFolder ("demo");
    const auto output = folder.getChildFile ("Tovi3 demo.wav");
    const auto log = folder.getChildFile ("run.log");
    // Text put there beforehand: it shows further down whether the host appends to the log or
    // starts it afresh.
    ASSERT_TRUE (log.replaceWithText ("configure: done\n", false, false, "\n"));

    // The command of scripts/run.sh: JUCE's hosting log goes after what the log already holds, the
    // terminal shows the host's own lines only.
    const auto plugin = tovi::test::getVstPlugin().getFullPathName();
    const auto program = tovi::test::runProgram (
        {tovi::test::getHostProgram().getFullPathName(), "--plugin", plugin, "--log", log.getFullPathName(),
         "--test-signal", "--tail", "10", "--tail-floor", "90", "--output", output.getFullPathName()},
        120000);
    ASSERT_TRUE (program.started && ! program.timedOut) << program.output;
    ASSERT_EQ (program.exitCode, 0) << program.output;
    EXPECT_TRUE (
        log.loadFileAsString().startsWith ("configure: done\nAttempting to load VST: " + plugin + "\n"))
        << log.loadFileAsString();
    EXPECT_FALSE (program.output.contains ("VST:")) << program.output;
    // The path has to be the last line printed, so that it stands at the end of what the user
    // sees.
    EXPECT_EQ (program.output.trimEnd().fromLastOccurrenceOf ("\n", false, false), output.getFullPathName())
        << program.output;

    const auto reader = readWave (output);
    ASSERT_NE (reader, nullptr);
    juce::AudioBuffer<float> demo ((int) reader->numChannels, (int) reader->lengthInSamples);
    ASSERT_TRUE (reader->read (&demo, 0, demo.getNumSamples(), 0, true, true));

    // The two limits are 96000 samples for the signal alone and 576000 with the full ten seconds
    // of tail.
    const int signalLength = (int) (2.0 * hostSampleRate),
              longest = signalLength + (int) (10.0 * hostSampleRate);
    const int window = (int) (0.1 * hostSampleRate);
    // Amplitude, hence the division by 20: 90 dB below the peak is a factor of 10^-4.5, about
    // 0.00003.
    const auto floor = demo.getMagnitude (0, demo.getNumSamples()) * std::pow (10.0f, -90.0f / 20.0f);
    // The end must be at least one window, 4800 samples, into the file; the length assertion below
    // comes before the first use.
    const auto lastWindowEndingAt = [&] (int end) { return demo.getMagnitude (end - window, window); };

    ASSERT_GT (demo.getNumSamples(), signalLength + window);
    ASSERT_LE (demo.getNumSamples(), longest);

    // A demo of the full length was ended by the ten seconds, not by the floor, so nothing is
    // demanded of its last window.
    if (demo.getNumSamples() < longest)
    {
        EXPECT_LE (lastWindowEndingAt (demo.getNumSamples()), floor) << "the last 100 ms lie 90 dB down";
        // Moves back by hostBlockSize because the tail's end is expected to be decided block by
        // block; the program must be running with that block size.
        EXPECT_GT (lastWindowEndingAt (demo.getNumSamples() - hostBlockSize), floor)
            << "one block earlier they did not: the tail ends as soon as it has died away";
    }

    // The reverberation of the generated church lasts seconds: a tail of the old fixed 3 s was cut.
    EXPECT_GT (demo.getNumSamples(), signalLength + (int) (3.0 * hostSampleRate));
}

TEST (HostCommandLine, audioFileHoldingLessThanItsHeaderClaimsIsRenderedAsFarAsItGoesWithAWarning)
{
    hostInstalledLibrary();
    const auto folder = tovi::test::makeTemporaryFolder ("short");
    // The cut leaves 1000 whole frames of four bytes, so the file ends between frames and not
    // inside a sample.
    constexpr int claimed = 4800, held = 1000, bytesPerFrame = 4; // 16-bit stereo

    for (const auto* extension : {".wav", ".aiff"})
    {
        for (const auto cut : {false, true})
        {
            SCOPED_TRACE (juce::String (extension) + (cut ? ", cut short" : ", whole"));
            const auto input = folder.getChildFile (juce::String ("input") + extension);
            const auto output = folder.getChildFile ("out.wav");
            // JUCE's output stream appends to a file that exists, and the second round uses the
            // same name.
            input.deleteFile();

            {
                juce::AudioFormatManager formats;
                formats.registerBasicFormats();
                juce::AudioBuffer<float> ramp (2, claimed);

                for (int i = 0; i < claimed; ++i)
                    for (int c = 0; c < 2; ++c)
                        ramp.setSample (c, i, 0.5f * (float) i / claimed);

                // The writer owns the released stream. It has to be destroyed at the end of this
                // scope, before the size is taken, so that all samples and the finished header are
                // on disk.
                std::unique_ptr<juce::AudioFormatWriter> writer (
                    formats.findFormatForFileExtension (extension)->createWriterFor (
                        input.createOutputStream().release(), hostSampleRate, 2, 16, {}, 0));
                ASSERT_NE (writer, nullptr);
                ASSERT_TRUE (writer->writeFromAudioSampleBuffer (ramp, 0, claimed));
            }

            // Everything beyond the 19200 bytes of samples counts as header. The cut therefore
            // works for both file types, provided the samples come last in the file.
            const auto header = input.getSize() - (juce::int64) claimed * bytesPerFrame;

            if (cut)
            {
                // Shortens the file behind its header's back: 4000 bytes of samples remain while
                // the header goes on claiming 4800 frames.
                ASSERT_EQ (::truncate (input.getFullPathName().toRawUTF8(), header + held * bytesPerFrame),
                           0);
            }

            // With a tail of 0 the output is as long as the input that was read, which the length
            // check at the end depends on.
            const auto result =
                runHost ({"--plugin", tovi::test::getVstPlugin().getFullPathName(), "--input",
                          input.getFullPathName(), "--tail", "0", "--output", output.getFullPathName()});

            ASSERT_EQ (result.exitCode, 0) << result.errors;
            // An uncut file must print nothing at all, so the warning can't become a habit.
            EXPECT_EQ (result.errors, cut ? "Warning: " + input.getFullPathName() +
                                                " holds 1000 of the 4800 sample "
                                                "frames its header claims; "
                                                "rendering those\n"
                                          : juce::String());

            const auto reader = readWave (output);
            ASSERT_NE (reader, nullptr);
            EXPECT_EQ (reader->lengthInSamples, cut ? held : claimed);
        }
    }
}

namespace
{
/** Runs the message loop until the window's picture, taken from the X server (the plug-in's own
    window inside it included), shows more than one colour and has stayed the same over two looks;
    false past the time-out. */
bool waitUntilWindowSettles (juce::Component& window, int timeoutMs)
{
    // The component must already be on the desktop: without a peer there is no native window to
    // ask for.
    const auto handle = (unsigned long) (juce::pointer_sized_uint) window.getPeer()->getNativeHandle();
    // Empty at first, so the first look can't match and at least two successful ones are needed.
    std::vector<std::uint32_t> last;

    return tovi::test::pumpMessagesUntil (
        [&]
        {
            std::vector<std::uint32_t> picture;
            std::string reason;
            // Spaces the looks 200 ms apart and lets the editor draw in between; two grabs in a
            // row without it would nearly always agree.
            tovi::test::pumpMessagesFor (200);

            // A failed grab counts as not settled yet. The previous picture is kept and the next
            // look compares with it.
            if (! ToviHost::grabXWindow (handle, window.getWidth(), window.getHeight(), picture, reason))
                return false;

            // A window filled with a single colour holds still as well, but nothing has been drawn
            // in it yet.
            const auto drawn = std::any_of (picture.begin(), picture.end(),
                                            [&] (std::uint32_t pixel) { return pixel != picture.front(); });
            const auto settled = drawn && picture == last;
            // Moved only after the comparison, since the picture is empty from here on.
            last = std::move (picture);
            return settled;
        },
        timeoutMs);
}
} // namespace

// JUCE's hosting hears a VST3 plug-in's "set dirty" as a non-parameter state change; its VST 2
// hosting hears audioMasterUpdateDisplay as a change of programs and parameters only. A state the
// host loads is no change to report; the user's click on the preset box's "next" arrow after it is,
// once.
TEST (Host, aStateTheVst3HostLoadsIsNotReportedBackAsAChangeButAPresetTheUserPicksAfterItIs)
{
    // A factory preset: another impulse and other oversampling settings than a new instance's.
    juce::MemoryBlock preset;

    {
        Tovi3AudioProcessor processor;
        // The preset's bytes are copied, so they outlive the processor and its list.
        preset = processor.getFactoryPresetNames()[7].data;
    }

    auto plugin = load (tovi::test::getVst3Plugin());
    ASSERT_NE (plugin, nullptr);
    auto& instance = plugin->getInstance();
    instance.prepareToPlay (hostSampleRate, hostBlockSize);

    // Without a window manager the editor's window lies where it is put.
    std::unique_ptr<juce::AudioProcessorEditor> editor (instance.createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    // Has to come before addToDesktop(), which creates the window.
    ToviHost::allowWindowsWithoutWindowManager();
    // At the screen's origin the editor's coordinates are the screen's too, which the click below
    // relies on.
    editor->setTopLeftPosition (0, 0);
    editor->addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
    editor->setVisible (true);
    // Opening the editor may itself bring reports; waiting for a steady picture keeps them out of
    // the starting count.
    ASSERT_TRUE (waitUntilWindowSettles (*editor, 60000));
    const auto reportsBefore = plugin->getStateChangeReports();

    // The count is taken once the load has settled and a look the plug-in retries while the
    // load's builds hold its state has run: a report of the load would be in it. Its assertions
    // end only the lambda, so each call stops the test on a failed wait.
    const auto settled = [&]
    {
        ASSERT_TRUE (waitUntilWindowSettles (*editor, 60000));
        // Twice the retry interval, so that a look put off once has had time to come round again.
        ASSERT_TRUE (tovi::test::pumpMessagesPastTimerInterval (
            2 * VantLib::VantAudioProcessor::StateChangeReport::retryMs));
        // A report may still be waiting in the message queue after the timers have run; it must
        // arrive before the count is read.
        ASSERT_TRUE (tovi::test::drainPendingMessages());
    };

    plugin->setChunk (preset);
    ASSERT_NO_FATAL_FAILURE (settled());
    const auto reportsAfterLoad = plugin->getStateChangeReports();
    // Compared with the count before the load, not with 0, as opening the editor may have raised
    // it already.
    EXPECT_EQ (reportsAfterLoad, reportsBefore);

    // Screen pixels, valid only while the window lies at the origin and the editor's layout keeps
    // the arrow there. A change to the top bar means changing these.
    constexpr int nextPresetArrowX = 957, nextPresetArrowY = 19;
    ASSERT_TRUE (tovi::test::clickOnScreen (nextPresetArrowX, nextPresetArrowY));
    // Waits for any change of the count first, since the report comes some time after the click.
    EXPECT_TRUE (tovi::test::pumpMessagesUntil (
        [&] { return plugin->getStateChangeReports() != reportsAfterLoad; }, 60000));
    // Settles once more, so a second report for the same click would have arrived and would make
    // the exact count below fail.
    ASSERT_NO_FATAL_FAILURE (settled());
    EXPECT_EQ (plugin->getStateChangeReports(), reportsAfterLoad + 1);

    // The editor belongs to the plug-in's instance and must go first. An assertion that leaves the
    // test early keeps this order too, because the editor is declared after the plug-in.
    editor.reset();
    instance.releaseResources();
}
