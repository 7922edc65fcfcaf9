#include "host/EditorSnapshot.h"

#include "host/XWindowGrab.h"

namespace ToviHost
{
namespace
{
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
} // namespace

bool writeEditorSnapshot (juce::AudioPluginInstance& instance, const juce::File& file, int settleMs,
                          juce::String& error)
{
    std::unique_ptr<juce::AudioProcessorEditor> editor (instance.createEditorIfNeeded());

    if (editor == nullptr)
    {
        error = "The plug-in has no editor";
        return false;
    }

    allowWindowsWithoutWindowManager();
    editor->setTopLeftPosition (0, 0);
    editor->addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
    editor->setVisible (true);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (settleMs);

    const auto width = editor->getWidth();
    const auto height = editor->getHeight();
    auto* peer = editor->getPeer();
    std::vector<std::uint32_t> pixels;
    std::string reason;

    const auto grabbed = peer != nullptr && width > 0 && height > 0 &&
                         grabXWindow ((unsigned long) (juce::pointer_sized_uint) peer->getNativeHandle(),
                                      width, height, pixels, reason);

    editor->removeFromDesktop();
    editor.reset();

    if (! grabbed)
    {
        error = "Couldn't take the editor's picture: " +
                (reason.empty() ? juce::String ("its window is not shown") : juce::String (reason));
        return false;
    }

    juce::Image picture (juce::Image::RGB, width, height, false);
    const juce::Image::BitmapData bitmap (picture, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bitmap.setPixelColour (x, y, juce::Colour (pixels[(size_t) y * (size_t) width + (size_t) x]));

    return writePngFile (picture, file, error);
}

} // namespace ToviHost
