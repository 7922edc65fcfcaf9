#pragma once

// What the tests of the editor base and its wrapper share: a product whose plug-in properties
// live in a home folder of the test's choice (saved, so a later "run" reads them from disk), a
// probe editor on the base holding the standard frame, and a probe OpenGL renderer that reads
// back what it drew.

#include "FrameTestSupport.h"

#include "core/PresetIndepenentState.h"
#include "gui/frame/ScaleAbleAudioProcessEditorWrapper.h"
#include "gui/frame/VantAudioProcessorEditor.h"

#include <atomic>
#include <cstdlib>
#include <dlfcn.h>
#include <mutex>
#include <optional>
#include <vector>

namespace tovi::test::editor
{

/** The test processor with plug-in properties that are saved into the given home folder. */
class EditorProduct : public TestProcessor
{
public:
    explicit EditorProduct (const juce::File& home = makeTemporaryFolder ("home"), bool withProperties = true)
    {
        if (withProperties)
        {
            pluginProperties = std::make_unique<VantLib::PluginProperties> ("Tovi3", "Kelvarn",
                                                                            home.getFullPathName(), false);
            properties = pluginProperties.get();
        }
    }

    juce::Identifier getProductNamePrefix() override { return "Tovi3"; }
    juce::String getVersionString() override { return version; }

    juce::PropertiesFile& file() { return *pluginProperties->propertiesFile; }

    /** The lines of the message list, or of the error list. */
    juce::StringArray messages() { return getMessages().getLines(); }
    juce::StringArray errors() { return getErrors().getLines(); }

    juce::String version{"1.1.038"};
    std::unique_ptr<VantLib::PluginProperties> pluginProperties;
};

/** What a key holds in the saved file itself, read apart from any properties object; void when
    the file or the key is absent. */
inline juce::var savedValue (EditorProduct& product, const juce::String& key)
{
    const auto file = product.file().getFile();
    juce::PropertiesFile::Options options;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.ignoreCaseOfKeyNames = true;
    options.doNotSave = true;
    juce::PropertiesFile onDisk (file, options);

    return onDisk.containsKey (key) ? juce::var (onDisk.getValue (key)) : juce::var();
}

/** Whether the X server offers OpenGL: a context attached to a shown window comes up. */
inline bool isOpenGLAvailable();

/** Renders into the probe's viewport: clears it to a colour and reads it back, with the viewport
    the multi-renderer gave. Can report an error through the editor's callback, or stay in a
    frame until told to go on. */
class ProbeRenderer : public juce::OpenGLRenderer
{
public:
    static inline const juce::Colour clearColour{0xff2080c0};

    void newOpenGLContextCreated() override { ++contextsCreated; }
    void openGLContextClosing() override { ++contextsClosed; }
    void renderOpenGL() override;

    /** The last frame read back (top row first) and its viewport. */
    juce::Image getFrame();
    juce::Rectangle<int> getViewport();

    std::atomic<int> frames{0}, contextsCreated{0}, contextsClosed{0};
    std::atomic<bool> reportError{false};
    std::atomic<int> slowFrameMs{0};
    std::atomic<bool> inSlowFrame{false};
    std::function<void (juce::String)> onError;

private:
    std::mutex mutex;
    juce::Image frame;
    juce::Rectangle<int> viewport;
};

/** An editor on the base over the test processor, holding the standard frame, sized from the
    stored "GuiWidth"/"GuiHeight"; in OpenGL mode it registers the probe renderer over a child
    area when asked to. Its timers are stepped by the tests. */
struct ProbeEditor : public VantLib::VantAudioProcessorEditor
{
    static inline const juce::Colour background{0xff303840};
    static inline const juce::Rectangle<int> probeArea{100, 50, 200, 120};

    explicit ProbeEditor (juce::AudioProcessor* processorToUse, bool withFrame = true)
        : VantLib::VantAudioProcessorEditor (processorToUse)
    {
        allowDesktopWindows();
        constrainer.setSizeLimits (960, 740, 1600, 2040);

        if (auto* vant = dynamic_cast<VantLib::VantAudioProcessor*> (processorToUse);
            vant != nullptr && withFrame)
            frame = std::make_unique<VantLib::StandardBasicGuiElements> (vant, this, *logo, 34.0f, 0,
                                                                         "Tovi3Preset", true, 1);

        auto* vant = getProcessor();
        auto* state = vant != nullptr ? vant->getPresetIndependentState() : nullptr;
        setSize (state != nullptr ? state->getInt ("GuiWidth", 1020) : 1020,
                 state != nullptr ? state->getInt ("GuiHeight", 768) : 768);
    }

    ~ProbeEditor() override { frame.reset(); }

    void paint (juce::Graphics& g) override { g.fillAll (background); }

    juce::ComponentBoundsConstrainer* getConstrainer() override
    {
        return constrained ? &constrainer : nullptr;
    }

    void layoutContent() override
    {
        ++layouts;
        probe.setBounds (probeArea);

        if (frame != nullptr)
            frame->layoutOverlays();
    }

    void renderingModeChanged() override { ++modeChanges; }

    void createOpenGLComponents (VantLib::MultiRenderer& renderer, juce::OpenGLContext&,
                                 std::function<void (juce::String)> onError) override
    {
        ++openGLSetups;
        probeRenderer.onError = onError;

        if (drawsProbe)
            renderer.add (&probe, &probeRenderer, false, true);
    }

    void createSoftwareComponents (VantLib::MultiRenderer&) override { ++softwareSetups; }

    /** The delayed OpenGL re-evaluation and the beta notice, as their timers fire. */
    void stepOpenGLSetting() { getOpenGLSettingTimer().timerCallback(); }
    void stepBetaNotice() { getBetaNoticeTimer().timerCallback(); }
    int getOpenGLSettingDelay() { return getOpenGLSettingTimer().getTimerInterval(); }
    bool isBetaNoticePending() { return getBetaNoticeTimer().isTimerRunning(); }
    int getBetaNoticeTimerInterval() { return getBetaNoticeTimer().getTimerInterval(); }

    juce::ComponentBoundsConstrainer constrainer;
    bool constrained = true;
    bool drawsProbe = true;
    juce::Component probe;
    ProbeRenderer probeRenderer;
    int layouts = 0, modeChanges = 0, openGLSetups = 0, softwareSetups = 0;

    std::unique_ptr<juce::Drawable> logo =
        tovi::test::frame::makeLogo (120.0f, 34.0f, tovi::test::frame::logoColour);
    std::unique_ptr<VantLib::StandardBasicGuiElements> frame;
};

using ProbeWrapper = VantLib::ScaleAbleAudioProcessEditorWrapper<ProbeEditor>;

/** The keys of the OpenGL state, written as a run of the host left them. */
inline void writeOpenGLState (juce::PropertiesFile& file, std::optional<bool> enabled,
                              std::optional<bool> checked, std::optional<bool> errorIndicator)
{
    const auto write = [&file] (const char* key, std::optional<bool> value)
    {
        if (value.has_value())
            file.setValue (key, *value);
        else
            file.removeValue (key);
    };

    write ("OpenGLEnabled", enabled);
    write ("OpenGLChecked", checked);
    write ("OpenGLErrorIndicatorFlag", errorIndicator);
}

//==============================================================================
namespace detail
{
/** Keeps Mesa's software driver loaded to the end, so that what it holds at exit is not taken
    for a leak once it is unloaded. */
inline void keepEditorOpenGLDriverLoaded()
{
    static void* const driver =
        dlopen ("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", RTLD_NOW | RTLD_NODELETE);
    (void) driver;
}

/** Whether the X server offers GLX (JUCE's context on Linux reports itself attached either way). */
inline bool tryOpenGLContext()
{
    setenv ("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    keepEditorOpenGLDriverLoaded();

    auto* x11 = dlopen ("libX11.so.6", RTLD_NOW);

    if (x11 == nullptr)
        return false;

    using OpenDisplay = void* (*) (const char*);
    using QueryExtension = int (*) (void*, const char*, int*, int*, int*);
    using CloseDisplay = int (*) (void*);
    const auto openDisplay = reinterpret_cast<OpenDisplay> (dlsym (x11, "XOpenDisplay"));
    const auto queryExtension = reinterpret_cast<QueryExtension> (dlsym (x11, "XQueryExtension"));
    const auto closeDisplay = reinterpret_cast<CloseDisplay> (dlsym (x11, "XCloseDisplay"));
    auto* display = openDisplay != nullptr ? openDisplay (nullptr) : nullptr;

    if (display == nullptr || queryExtension == nullptr || closeDisplay == nullptr)
        return false;

    int opcode = 0, event = 0, error = 0;
    const auto offered = queryExtension (display, "GLX", &opcode, &event, &error) != 0;
    closeDisplay (display);
    return offered;
}
} // namespace detail

inline bool isOpenGLAvailable()
{
    static const bool available = detail::tryOpenGLContext();
    return available;
}

inline void ProbeRenderer::renderOpenGL()
{
    using namespace juce::gl;

    if (const auto pause = slowFrameMs.load(); pause > 0)
    {
        inSlowFrame = true;
        juce::Thread::sleep (pause);
        inSlowFrame = false;
    }

    GLint area[4] = {};
    glGetIntegerv (GL_VIEWPORT, area);
    const int width = area[2], height = area[3];

    glClearColor (clearColour.getFloatRed(), clearColour.getFloatGreen(), clearColour.getFloatBlue(), 1.0f);
    glClear (GL_COLOR_BUFFER_BIT);

    std::vector<juce::uint32> pixels ((size_t) juce::jmax (0, width * height));
    glPixelStorei (GL_PACK_ALIGNMENT, 4);

    if (! pixels.empty())
        glReadPixels (area[0], area[1], width, height, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());

    juce::Image read (juce::Image::ARGB, juce::jmax (1, width), juce::jmax (1, height), true,
                      juce::SoftwareImageType());

    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            read.setPixelAt (x, height - 1 - y, juce::Colour (pixels[(size_t) (y * width + x)]));

    {
        const std::lock_guard<std::mutex> lock (mutex);
        frame = read;
        viewport = {area[0], area[1], width, height};
    }

    if (reportError.exchange (false) && onError != nullptr)
        onError ("probe failure");

    ++frames;
}

inline juce::Image ProbeRenderer::getFrame()
{
    const std::lock_guard<std::mutex> lock (mutex);
    return frame.createCopy();
}

inline juce::Rectangle<int> ProbeRenderer::getViewport()
{
    const std::lock_guard<std::mutex> lock (mutex);
    return viewport;
}

} // namespace tovi::test::editor
