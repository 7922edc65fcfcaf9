/*
 * Runs the command-line host from its argument list to an exit code. A parser turns the arguments
 * into one options value or the first problem; runHost then checks paths and display, reads the
 * audio and the chunk, and loads the plug-in only once all that has succeeded. Layout, chunk,
 * parameter list, render, saved chunk and editor picture follow in that fixed order on the one
 * loaded instance, so each step sees what the earlier ones did to it. Results are appended to one
 * string, problems and warnings to another, and a step that fails ends the run at once.
 */
#include "host/HostCommandLine.h"

#include "host/EditorSnapshot.h"
#include "host/LoadedPlugin.h"
#include "host/Renderer.h"
#include "host/WaveFiles.h"
#include "host/XWindowGrab.h"

#include <optional>

namespace ToviHost
{
namespace
{
constexpr int exitDone = 0;
constexpr int exitBadCommandLine = 1;
constexpr int exitFailed = 2;

constexpr double defaultSampleRate = 48000.0;
constexpr double testSignalSeconds = 2.0;
// 64 MiB, that is 67108864 bytes; readChunkFile still takes a file of exactly this size.
constexpr juce::int64 maxChunkBytes = 64 * 1024 * 1024;

struct Options
{
    juce::File plugin;
    bool listParameters = false;
    // -1 means that no --layout was given. 0 can't serve for that, since 0x2 is a layout that can
    // be asked for. parseLayout sets both together, so runHost tests numInputs alone.
    int numInputs = -1, numOutputs = -1;
    juce::File chunk, saveChunk, input, output, editorSnapshot, log;
    SnapshotTiming snapshot;
    bool testSignal = false;
    // Tells --rate 48000 apart from the default of the same value: with an input file, only a rate
    // that was asked for is passed on to readAudioFile.
    bool rateGiven = false;
    RenderSettings render;
};

/** The command line, one option at a time; the first problem stops it. */
class Parser
{
public:
    explicit Parser (const juce::StringArray& argumentsToParse)
        : arguments (argumentsToParse)
    {
    }

    // Gives the options or, with error set, nothing. The checks after the loop hold for the
    // options as a whole, so the order on the command line doesn't matter to them; each one first
    // tests that problem is empty, which keeps the earliest message.
    std::optional<Options> parse (juce::String& error)
    {
        Options options;
        options.render.sampleRate = defaultSampleRate;
        options.render.tailSeconds = 3.0;

        // nextValue moves index on to the value it takes, so the loop's own step lands on the next
        // option. With --block 256 --realtime, index goes 0, then 1 inside parseOption, then 2.
        for (index = 0; index < arguments.size() && problem.isEmpty(); ++index)
            parseOption (arguments[index], options);

        // A default File stands for "not given" throughout. An empty argument after --plugin ends
        // here too, as nextFile turns it into a default File.
        if (problem.isEmpty() && options.plugin == juce::File())
            problem = "--plugin is missing";

        if (problem.isEmpty() && options.input != juce::File() && options.testSignal)
            problem = "--input and --test-signal exclude each other";

        // --chunk alone isn't enough: it changes only the loaded instance, and nothing of that
        // would reach the user.
        if (problem.isEmpty() && options.output == juce::File() && ! options.listParameters &&
            options.saveChunk == juce::File() && options.editorSnapshot == juce::File())
            problem = "Nothing to do: give --output, --list-parameters, --save-chunk or --editor-snapshot";

        if (problem.isNotEmpty())
        {
            error = problem;
            return std::nullopt;
        }

        return options;
    }

private:
    // Handles one option and takes its value, if it has one, through the next... methods. An
    // option given twice keeps its last value, and --chunk and --preset share one field, so the
    // later of the two wins. A value that fails is still stored, which does no harm because parse
    // then returns no options at all.
    void parseOption (const juce::String& option, Options& options)
    {
        if (option == "--plugin")
            options.plugin = nextFile();
        else if (option == "--list-parameters")
            options.listParameters = true;
        else if (option == "--layout")
            parseLayout (nextValue(), options);
        else if (option == "--chunk" || option == "--preset")
            options.chunk = nextFile();
        else if (option == "--save-chunk")
            options.saveChunk = nextFile();
        else if (option == "--input")
            options.input = nextFile();
        else if (option == "--test-signal")
            options.testSignal = true;
        else if (option == "--output")
            options.output = nextFile();
        else if (option == "--rate")
        {
            options.render.sampleRate = nextNumber (8000.0, 384000.0);
            options.rateGiven = true;
        }
        else if (option == "--block")
            options.render.blockSize = (int) nextNumber (1.0, 8192.0, true);
        else if (option == "--random-blocks")
            options.render.randomBlocks = true;
        else if (option == "--seed")
            options.render.seed = (juce::uint32) nextNumber (0.0, 4294967295.0, true);
        else if (option == "--bpm")
            options.render.bpm = nextNumber (20.0, 999.0);
        else if (option == "--tail")
            options.render.tailSeconds = nextNumber (0.0, 600.0);
        else if (option == "--tail-floor")
            options.render.tailFloorDecibels = nextNumber (1.0, 300.0);
        else if (option == "--realtime")
            options.render.realtime = true;
        else if (option == "--editor-snapshot")
            options.editorSnapshot = nextFile();
        else if (option == "--settle")
            options.snapshot.settleMs = (int) nextNumber (0.0, 600000.0, true);
        else if (option == "--ready-timeout")
            options.snapshot.readyTimeoutSeconds = nextNumber (0.0, 3600.0);
        else if (option == "--log")
            options.log = nextFile();
        else
            problem = "Unknown option " + option;
    }

    // Takes the argument after the current option. One that starts with two dashes counts as the
    // next option, so --output --realtime is reported as a missing value; a file with such a name
    // has to be written as ./--name. A single dash passes, so that -5 reaches the range check and
    // gets its message.
    juce::String nextValue()
    {
        if (index + 1 >= arguments.size() || arguments[index + 1].startsWith ("--"))
        {
            // index hasn't moved yet, so this names the option and not its value.
            problem = arguments[index] + " needs a value";
            return {};
        }

        return arguments[++index];
    }

    // A relative path is taken from the working directory, an absolute one stays as it is. The
    // empty text is kept apart because getChildFile would turn it into the working directory
    // itself.
    juce::File nextFile()
    {
        const auto text = nextValue();
        return text.isEmpty() ? juce::File() : juce::File::getCurrentWorkingDirectory().getChildFile (text);
    }

    // Both limits are allowed values. The characters are checked as well as the range because
    // getDoubleValue stops at the first character it can't use: 48000Hz would pass as 48000. With
    // wholeNumber, 512.5 and 1e3 are refused, while --rate 1e4 is taken as 10000.
    double nextNumber (double minimum, double maximum, bool wholeNumber = false)
    {
        // Copied before nextValue moves index on to the value, as the message below names the
        // option.
        const auto option = arguments[index];
        const auto text = nextValue().trim();

        if (problem.isNotEmpty())
            return minimum;

        const bool numeric =
            text.isNotEmpty() && text.containsOnly (wholeNumber ? "0123456789" : "0123456789.-+eE");
        const double value = text.getDoubleValue();

        // Written as a negated "inside the range", so that a value which compares false with
        // everything is refused too.
        if (! numeric || ! (value >= minimum && value <= maximum))
            problem = option + " takes a " + (wholeNumber ? "whole number" : "number") + " from " +
                      juce::String (minimum) + " to " + juce::String (maximum) + ", not \"" + text + "\"";

        return value;
    }

    // Splits at the first x: 1x2 gives 1 and 2, while 2x2x2 leaves 2x2 as outputs and is refused
    // for its second x. Two digits at most keep the counts from 0 to 99; whether the plug-in takes
    // them is decided later by LoadedPlugin::setLayout.
    void parseLayout (const juce::String& text, Options& options)
    {
        const auto inputs = text.upToFirstOccurrenceOf ("x", false, false);
        const auto outputs = text.fromFirstOccurrenceOf ("x", false, false);

        // If nextValue has already reported a missing value, text is empty and that message must
        // stay.
        if (problem.isEmpty() && (! text.contains ("x") || ! inputs.containsOnly ("0123456789") ||
                                  ! outputs.containsOnly ("0123456789") || inputs.isEmpty() ||
                                  outputs.isEmpty() || inputs.length() > 2 || outputs.length() > 2))
        {
            problem = "--layout takes inputs x outputs, for example 2x2, not \"" + text + "\"";
            return;
        }

        options.numInputs = inputs.getIntValue();
        options.numOutputs = outputs.getIntValue();
    }

    // A reference, not a copy: the array must outlive the parser.
    const juce::StringArray& arguments;
    int index = 0;
    // Empty as long as all is well; the loop in parse stops as soon as it is set.
    juce::String problem;
};

// Tab-separated, a heading and then one row for each parameter. The last column is the current
// value's text, not the default's, so after --chunk it shows what the chunk set.
juce::String describeParameters (LoadedPlugin& plugin)
{
    juce::String text ("index\tid\tname\tlabel\tdefault\ttext\n");

    for (const auto& p : plugin.getParameters())
        text << p.index << "\t" << p.id << "\t" << p.name << "\t" << p.label << "\t"
             << juce::String (p.defaultValue, 6) << "\t" << p.text << "\n";

    return text;
}

// The size is tested before the data is loaded, so a file over the limit never gets into memory.
bool readChunkFile (const juce::File& file, juce::MemoryBlock& chunk, juce::String& error)
{
    if (! file.existsAsFile() || file.getSize() > maxChunkBytes || ! file.loadFileAsData (chunk))
    {
        error = "Can't read the chunk or preset file " + file.getFullPathName();
        return false;
    }

    return true;
}

// Writes to a temporary file beside the target and moves it over the target only when its size is
// right. A write cut short, by a full disk for example, leaves an existing target as it was.
bool writeChunkFile (const juce::File& file, const juce::MemoryBlock& chunk, juce::String& error)
{
    juce::TemporaryFile temporary (file, juce::TemporaryFile::useHiddenFile);

    if (! temporary.getFile().replaceWithData (chunk.getData(), chunk.getSize()) ||
        temporary.getFile().getSize() != (juce::int64) chunk.getSize() ||
        ! temporary.overwriteTargetFileWithTemporary())
    {
        error = "Couldn't write the file " + file.getFullPathName();
        return false;
    }

    return true;
}

int fail (juce::String& errors, const juce::String& message)
{
    errors << message << "\n";
    return exitFailed;
}

/** JUCE's own log lines (its plug-in hosting says what it loads and opens) appended to a file
    instead of standard error, while this exists. */
class LogFile final : public juce::Logger
{
public:
    // Becomes the current logger only if the file opened; otherwise JUCE's logger stays what it
    // was, and runHost finds out through openedOk.
    explicit LogFile (const juce::File& file)
        : stream (file)
    {
        if (stream.openedOk())
            juce::Logger::setCurrentLogger (this);
    }

    // JUCE keeps a plain pointer to its logger, so it must be cleared before the stream goes. A
    // logger that someone else has set since is left in place.
    ~LogFile() override
    {
        if (juce::Logger::getCurrentLogger() == this)
            juce::Logger::setCurrentLogger (nullptr);
    }

    bool openedOk() const { return stream.openedOk(); }

    // Log lines can come from more than one thread, and the lock keeps each one whole. The flush
    // after each line means that what was logged before a plug-in crash is already in the file.
    void logMessage (const juce::String& message) override
    {
        const juce::ScopedLock sl (lock);
        stream << message << "\n";
        stream.flush();
    }

private:
    juce::CriticalSection lock;
    juce::FileOutputStream stream;
};
} // namespace

// The defaults are typed out here by hand: 48000, 3, 10 and 1500 repeat defaultSampleRate, the
// tail set in Parser::parse and SnapshotTiming, and have to be changed along with them.
juce::String getHostUsage()
{
    return "Usage: tovi_host --plugin <Tovi3.so | Tovi3.vst3> [options]\n"
           "  --list-parameters        list index, id, name, label, default and text of every parameter\n"
           "  --layout <in>x<out>      main bus channels, for example 1x2 (default: the plug-in's)\n"
           "  --chunk <file>           apply a saved state chunk (--preset <file>: a preset file)\n"
           "  --save-chunk <file>      save the plug-in's state chunk after rendering\n"
           "  --input <audio file>     render this file (WAV, AIFF, FLAC, Ogg Vorbis)\n"
           "  --test-signal            render seeded plucks and clicks, then silence\n"
           "  --output <file.wav>      write the rendered audio as a 32-bit float WAV file\n"
           "  --rate <Hz>              sample rate (default: the input file's, else 48000)\n"
           "  --block <samples>        block size the plug-in is prepared for (default 512)\n"
           "  --random-blocks          blocks of 1 to <block> samples, drawn from --seed\n"
           "  --seed <n>               seed of the test signal and the random blocks (default 1)\n"
           "  --bpm <n>                tempo of the play head (default 120)\n"
           "  --tail <seconds>         silence rendered after the input (default 3)\n"
           "  --tail-floor <dB>        end the tail sooner, once the last 100 ms lie <dB> below the peak\n"
           "  --realtime               render as a real-time host would (default: offline)\n"
           "  --editor-snapshot <file.png>  prepare the plug-in as --rate and --block say, move the\n"
           "                           pointer away, open its editor on the X display, wait until it\n"
           "                           is ready (see --ready-timeout), let it run --settle more and\n"
           "                           write its picture\n"
           "  --ready-timeout <s>      wait at most this long for the editor to be ready: its impulse\n"
           "                           view built (VST 2 asks the plug-in) and its picture no longer\n"
           "                           changing; then take the picture anyway and say so (default 10)\n"
           "  --settle <ms>            how long the ready editor runs before its picture (default 1500)\n"
           "  --log <file>             append JUCE's own log lines (what its plug-in hosting loads and\n"
           "                           opens) to this file instead of standard error\n";
}

// A failure doesn't undo earlier steps: if saving the chunk fails, a WAV file written before it
// stays.
int runHost (const juce::StringArray& arguments, juce::String& output, juce::String& errors)
{
    juce::String problem;
    const auto parsed = Parser (arguments).parse (problem);

    if (! parsed)
    {
        errors << problem << "\n" << getHostUsage();
        return exitBadCommandLine;
    }

    // A copy that can be changed, since the input file may replace the sample rate.
    auto options = *parsed;

    // Everything that can be checked before the plug-in runs is checked first.
    for (const auto& file : {options.output, options.saveChunk, options.editorSnapshot, options.log})
        if (file != juce::File() && ! canWriteFile (file, problem))
            return fail (errors, problem);

    // Declared before the plug-in and therefore destroyed after it, so lines logged while the
    // plug-in closes still go to the file.
    std::optional<LogFile> log;

    if (options.log != juce::File() && ! log.emplace (options.log).openedOk())
        return fail (errors, "Couldn't write the file " + options.log.getFullPathName());

    // The display is tried only for a picture; a plain render needs none.
    if (std::string reason; options.editorSnapshot != juce::File() && ! canOpenXDisplay (reason))
        return fail (errors, "Can't open the editor for its picture: " + juce::String (reason));

    // Filled here from the input file, or after loading with the test signal, which needs the
    // plug-in's channel count.
    juce::AudioBuffer<float> signal;

    if (options.input != juce::File())
    {
        // 0 stands for no rate asked for. readAudioFile takes rate by reference, and what it
        // leaves there becomes the rate of the whole run.
        double rate = options.rateGiven ? options.render.sampleRate : 0.0;
        juce::String warning;

        if (! readAudioFile (options.input, rate, signal, problem, warning))
            return fail (errors, problem);

        if (warning.isNotEmpty())
            errors << warning << "\n";

        // Has to precede the load, which creates the plug-in with this rate; the render and the
        // WAV file use the same one.
        options.render.sampleRate = rate;
    }

    juce::MemoryBlock chunk;

    if (options.chunk != juce::File() && ! readChunkFile (options.chunk, chunk, problem))
        return fail (errors, problem);

    auto plugin =
        LoadedPlugin::load (options.plugin, options.render.sampleRate, options.render.blockSize, problem);

    if (plugin == nullptr)
        return fail (errors, problem);

    // Comes before the test signal is made, because that takes its channels from the layout in
    // force.
    if (options.numInputs >= 0 && ! plugin->setLayout (options.numInputs, options.numOutputs))
        return fail (errors, "The plug-in refuses " + juce::String (options.numInputs) + " input(s) and " +
                                 juce::String (options.numOutputs) + " output(s)");

    if (options.chunk != juce::File())
        plugin->setChunk (chunk);

    if (options.listParameters)
        output << describeParameters (*plugin);

    if (options.output != juce::File())
    {
        auto& instance = plugin->getInstance();

        // At least one channel, so a plug-in without inputs still gets a signal buffer that isn't
        // empty of channels.
        if (options.input == juce::File())
            signal = makeTestSignal (options.render.sampleRate,
                                     juce::jmax (1, instance.getTotalNumInputChannels()), options.render.seed,
                                     testSignalSeconds, 0.0);

        RenderStatistics statistics;
        const auto rendered = render (instance, signal, options.render, statistics);

        if (! writeFloatWaveFile (options.output, rendered, options.render.sampleRate, problem))
            return fail (errors, problem);

        output << plugin->getFormatName() << " " << instance.getName() << ": " << statistics.describe()
               << "\n"
               << options.output.getFullPathName() << "\n";
    }

    // Taken after the render, so it holds whatever state the render left. Without --output it is
    // the state just after loading, or after the chunk from --chunk was applied.
    if (options.saveChunk != juce::File() &&
        ! writeChunkFile (options.saveChunk, plugin->getChunk(), problem))
        return fail (errors, problem);

    // Last, because it prepares and releases the plug-in on its own; what the open editor changes
    // is therefore not in the saved chunk.
    if (options.editorSnapshot != juce::File())
    {
        juce::String warning;

        if (! writeEditorSnapshot (*plugin, options.render, options.editorSnapshot, options.snapshot, problem,
                                   warning))
            return fail (errors, problem);

        // A warning doesn't change the exit code: the picture was written, so the run still
        // returns 0.
        if (warning.isNotEmpty())
            errors << warning << "\n";

        output << options.editorSnapshot.getFullPathName() << "\n";
    }

    return exitDone;
}

} // namespace ToviHost
