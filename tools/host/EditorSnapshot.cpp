#include "host/EditorSnapshot.h"

#include "host/XWindowGrab.h"

namespace ToviHost
{
namespace
{
/** The impulse view's build takes seconds, in a sanitized build ten or more. */
constexpr double editorReadyTimeoutMs = 180000.0;
constexpr int editorReadyPollMs = 20;

/** Runs the message loop until the plug-in says its editor is ready; false when it has not said
    so by the time-out. A format that cannot be asked counts as ready. */
bool waitUntilEditorIsReady (LoadedPlugin& plugin)
{
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + editorReadyTimeoutMs;

    for (;;)
    {
        const auto ready = plugin.isEditorReady();

        if (! ready.has_value() || *ready)
            return true;

        if (juce::Time::getMillisecondCounterHiRes() >= deadline)
            return false;

        juce::MessageManager::getInstance()->runDispatchLoopUntil (editorReadyPollMs);
    }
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

/** The open editor's picture, once it is ready and has run for settleMs more. */
bool takeEditorPicture (LoadedPlugin& plugin, int settleMs, std::vector<std::uint32_t>& pixels, int& width,
                        int& height, juce::String& error, juce::String& warning)
{
    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin.getInstance().createEditorIfNeeded());

    if (editor == nullptr)
    {
        error = "The plug-in has no editor";
        return false;
    }

    allowWindowsWithoutWindowManager();
    editor->setTopLeftPosition (0, 0);
    editor->addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
    editor->setVisible (true);

    if (! waitUntilEditorIsReady (plugin))
        warning = "The editor's impulse view was not ready after " +
                  juce::String (editorReadyTimeoutMs / 1000.0) + " s: its picture may show it empty";

    juce::MessageManager::getInstance()->runDispatchLoopUntil (settleMs);

    width = editor->getWidth();
    height = editor->getHeight();
    auto* peer = editor->getPeer();
    std::string reason;

    const auto grabbed = peer != nullptr && width > 0 && height > 0 &&
                         grabXWindow ((unsigned long) (juce::pointer_sized_uint) peer->getNativeHandle(),
                                      width, height, pixels, reason);

    editor->removeFromDesktop();
    editor.reset();

    if (! grabbed)
        error = "Couldn't take the editor's picture: " +
                (reason.empty() ? juce::String ("its window is not shown") : juce::String (reason));

    return grabbed;
}
} // namespace

bool writeEditorSnapshot (LoadedPlugin& plugin, const RenderSettings& settings, const juce::File& file,
                          int settleMs, juce::String& error, juce::String& warning)
{
    auto& instance = plugin.getInstance();
    instance.setNonRealtime (! settings.realtime);
    instance.prepareToPlay (settings.sampleRate, settings.blockSize);

    std::vector<std::uint32_t> pixels;
    int width = 0, height = 0;
    const auto taken = takeEditorPicture (plugin, settleMs, pixels, width, height, error, warning);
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
