#include "host/EditorSnapshot.h"

#include "host/XWindowGrab.h"
#include "platform/BoundedValueTreeReader.h"

#include <fstream>
#include <string>
#include <sys/types.h>
#include <unistd.h>

namespace ToviHost
{
namespace
{
constexpr int editorPollMs = 100;

/** The picture must stay the same this long, with the plug-in's threads nearly idle, before the
    editor counts as settled: the impulse view's build keeps a thread busy without changing the
    picture until it ends. */
constexpr double settledMs = 800.0;
constexpr double busyShareOfACore = 0.25;

/** CPU seconds of every thread of this process but the calling one (the message thread, which
    also takes the pictures). */
double cpuSecondsOfOtherThreads()
{
    const auto self = (long) ::gettid();
    const auto ticksPerSecond = (double) ::sysconf (_SC_CLK_TCK);
    double seconds = 0.0;

    for (const auto& entry : juce::RangedDirectoryIterator (juce::File ("/proc/self/task"), false, "*",
                                                            juce::File::findDirectories))
    {
        if (entry.getFile().getFileName().getLargeIntValue() == self)
            continue;

        std::ifstream stream (entry.getFile().getChildFile ("stat").getFullPathName().toStdString());
        std::string line;
        std::getline (stream, line);
        // "tid (name) state ..." with utime and stime the 12th and 13th fields after the name.
        const auto fields = juce::StringArray::fromTokens (
            juce::String (line).fromLastOccurrenceOf (")", false, false), false);

        if (fields.size() > 12)
            seconds +=
                (double) (fields[11].getLargeIntValue() + fields[12].getLargeIntValue()) / ticksPerSecond;
    }

    return seconds;
}

/** Whether the plug-in's state chunk (the same in both formats) names an impulse: its
    arrangement of impulse files holds an item. */
bool chunkNamesAnImpulse (const juce::MemoryBlock& chunk)
{
    const auto arrangement = VantLib::Platform::BoundedValueTreeReader{}
                                 .read (chunk.getData(), chunk.getSize())
                                 .getChildWithName ("ConvolutionPluginMainData")
                                 .getChildWithName ("AudioFileArrangement");
    return arrangement.getChildWithName ("Item").isValid();
}

/** Whether the editor counts as ready: the plug-in says so where the format can ask (VST 2, the
    host's private query EditorReadyQuery; without an impulse its impulse view never is), and in
    both formats its picture has stopped changing while the plug-in's own threads are nearly
    idle. */
class EditorReadiness
{
public:
    EditorReadiness (LoadedPlugin& pluginToAsk, bool askPlugin, unsigned long windowToWatch, int width,
                     int height)
        : plugin (pluginToAsk)
        , asksPlugin (askPlugin)
        , window (windowToWatch)
        , pictureWidth (width)
        , pictureHeight (height)
    {
    }

    /** Runs the message loop until the editor is ready or the time-out has passed; false then. */
    bool waitUntilReady (double timeoutMs)
    {
        const auto deadline = juce::Time::getMillisecondCounterHiRes() + timeoutMs;

        for (;;)
        {
            juce::MessageManager::getInstance()->runDispatchLoopUntil (editorPollMs);

            if (isReady())
                return true;

            if (juce::Time::getMillisecondCounterHiRes() >= deadline)
                return false;
        }
    }

    /** False when the plug-in said at the last look that its impulse view is not ready. */
    bool didPluginSayReady() const noexcept { return pluginSaysReady; }

private:
    bool isReady()
    {
        const auto answer = asksPlugin ? plugin.isEditorReady() : std::nullopt;
        pluginSaysReady = ! answer.has_value() || *answer;

        std::vector<std::uint32_t> picture;
        std::string reason;
        const auto now = juce::Time::getMillisecondCounterHiRes();
        const auto cpuSeconds = cpuSecondsOfOtherThreads();

        if (! grabXWindow (window, pictureWidth, pictureHeight, picture, reason) || picture != lastPicture)
        {
            lastPicture = std::move (picture);
            sameSinceMs = now;
            cpuSecondsThen = cpuSeconds;
            return false;
        }

        const auto spanMs = now - sameSinceMs;
        const auto idle = (cpuSeconds - cpuSecondsThen) * 1000.0 < busyShareOfACore * spanMs;

        if (! idle)
        {
            sameSinceMs = now;
            cpuSecondsThen = cpuSeconds;
        }

        return pluginSaysReady && idle && spanMs >= settledMs;
    }

    LoadedPlugin& plugin;
    const bool asksPlugin;
    const unsigned long window;
    const int pictureWidth, pictureHeight;
    std::vector<std::uint32_t> lastPicture;
    double sameSinceMs = 0.0, cpuSecondsThen = 0.0;
    bool pluginSaysReady = false;
};

/** What the host saw that leaves the picture without an impulse or taken too soon; empty when
    the editor was ready with an impulse loaded. */
juce::String describeProblems (bool impulseNamed, bool ready, bool pluginSaidReady, double timeoutSeconds)
{
    juce::StringArray problems;

    if (! impulseNamed)
        problems.add ("The plug-in has no impulse loaded, so its impulse view has nothing to show: is the "
                      "content library missing (tovi_make_library or the installer puts it in place)?");

    if (! ready)
    {
        auto seconds = juce::String (timeoutSeconds, 3);

        while (seconds.containsChar ('.') && (seconds.endsWithChar ('0') || seconds.endsWithChar ('.')))
            seconds = seconds.dropLastCharacters (1);

        const auto within = " within " + seconds + " s (--ready-timeout)";
        problems.add ((pluginSaidReady
                           ? "The editor did not settle" + within +
                                 ": its picture kept changing or the plug-in kept working"
                           : "The plug-in did not say that its editor's impulse view was ready" + within) +
                      "; its picture was taken anyway.");
    }

    return problems.joinIntoString ("\n");
}

bool writePngFile (const juce::Image& picture, const juce::File& file, juce::String& error)
{
    juce::TemporaryFile temporary (file, juce::TemporaryFile::useHiddenFile);
    bool written = false;

    if (auto stream = temporary.getFile().createOutputStream())
    {
        juce::PNGImageFormat png;
        written = png.writeImageToStream (picture, *stream);
        stream->flush();
        written = written && stream->getStatus().wasOk();
    }

    if (! written || ! temporary.overwriteTargetFileWithTemporary())
    {
        error = "Couldn't write the file " + file.getFullPathName();
        return false;
    }

    return true;
}

/** The open editor's picture, once it is ready (or the time-out has passed) and has run for
    settleMs more. */
bool takeEditorPicture (LoadedPlugin& plugin, const SnapshotTiming& timing,
                        std::vector<std::uint32_t>& pixels, int& width, int& height, juce::String& error,
                        juce::String& warning)
{
    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin.getInstance().createEditorIfNeeded());

    if (editor == nullptr)
    {
        error = "The plug-in has no editor";
        return false;
    }

    allowWindowsWithoutWindowManager();
    editor->setTopLeftPosition (0, 0);
    // No hover state in the picture: the pointer leaves the window's place before it appears, and
    // its real place once it is there (a window manager may have moved it).
    movePointerOutside (0, 0, editor->getWidth(), editor->getHeight());
    editor->addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
    editor->setVisible (true);

    width = editor->getWidth();
    height = editor->getHeight();
    auto* peer = editor->getPeer();
    const auto window =
        peer != nullptr ? (unsigned long) (juce::pointer_sized_uint) peer->getNativeHandle() : 0ul;

    if (window != 0)
        movePointerOutsideWindow (window);

    // The host loads no impulse itself: what the state names when the editor opens stays.
    const auto impulseNamed = chunkNamesAnImpulse (plugin.getChunk());
    EditorReadiness readiness (plugin, impulseNamed, window, width, height);
    const auto ready = readiness.waitUntilReady (timing.readyTimeoutSeconds * 1000.0);
    warning =
        describeProblems (impulseNamed, ready, readiness.didPluginSayReady(), timing.readyTimeoutSeconds);

    juce::MessageManager::getInstance()->runDispatchLoopUntil (timing.settleMs);

    std::string reason;
    const auto grabbed = window != 0 && width > 0 && height > 0 && editor->getPeer() != nullptr &&
                         grabXWindow (window, width, height, pixels, reason);

    editor->removeFromDesktop();
    editor.reset();

    if (! grabbed)
        error = "Couldn't take the editor's picture: " +
                (reason.empty() ? juce::String ("its window is not shown") : juce::String (reason));

    return grabbed;
}
} // namespace

bool writeEditorSnapshot (LoadedPlugin& plugin, const RenderSettings& settings, const juce::File& file,
                          const SnapshotTiming& timing, juce::String& error, juce::String& warning)
{
    auto& instance = plugin.getInstance();
    instance.setNonRealtime (! settings.realtime);
    instance.prepareToPlay (settings.sampleRate, settings.blockSize);

    std::vector<std::uint32_t> pixels;
    int width = 0, height = 0;
    const auto taken = takeEditorPicture (plugin, timing, pixels, width, height, error, warning);
    instance.releaseResources();

    if (! taken)
        return false;

    juce::Image picture (juce::Image::RGB, width, height, false);
    const juce::Image::BitmapData bitmap (picture, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bitmap.setPixelColour (x, y, juce::Colour (pixels[(size_t) y * (size_t) width + (size_t) x]));

    return writePngFile (picture, file, error);
}

} // namespace ToviHost
