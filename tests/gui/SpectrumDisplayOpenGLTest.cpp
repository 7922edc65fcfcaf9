// The spectrum display's OpenGL modes under Xvfb with Mesa's software renderer: the frames they
// draw, read back from the context.

#include "gui/analyzer/SpectrumDisplayComponent.h"

#include "gui/SpectrumDisplayTestSupport.h"
#include "gui/WidgetTestSupport.h"
#include "skins/SkinTestSupport.h"

#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <dlfcn.h>
#include <mutex>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
// JUCE's context keeps the X visual list it asks for when it attaches and never frees it, and
// Mesa's software driver keeps buffers of contexts that came and went (the editor's tests make and
// drop several). One definition serves the whole program.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:XGetVisualInfo\nleak:swrast_dri.so\n";
}
#endif

namespace
{
/** Keeps Mesa's software driver (Debian's path) loaded to the end, so that what it holds at exit
    is found through its data instead of being taken for a leak once it is unloaded. */
void keepOpenGLDriverLoaded()
{
    static void* const driver =
        dlopen ("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", RTLD_NOW | RTLD_NODELETE);
    (void) driver;
}
} // namespace

using namespace tovi::test;
using namespace tovi::test::spectrum;
using VantLib::SpectrumDisplayComponent;
using VantLib::SpectrumImageTexture;

namespace
{
/** A colour nothing of the display draws. */
const juce::Colour unpainted (0xffff00ff);

/** Between the context and the renderer under test: clears to the unpainted colour, lets the
    renderer draw, then reads the frame back (and lets the test look at the renderer's state on
    the OpenGL thread). */
class ReadingRenderer : public juce::OpenGLRenderer
{
public:
    explicit ReadingRenderer (juce::OpenGLRenderer& rendererToRead)
        : renderer (rendererToRead)
    {
    }

    void newOpenGLContextCreated() override { renderer.newOpenGLContextCreated(); }
    void openGLContextClosing() override { renderer.openGLContextClosing(); }

    void renderOpenGL() override
    {
        using namespace juce::gl;
        GLint viewport[4] = {};
        glGetIntegerv (GL_VIEWPORT, viewport);
        const int width = viewport[2], height = viewport[3];

        SpectrumImageTexture::clear (unpainted);
        renderer.renderOpenGL();

        std::vector<juce::uint32> pixels ((size_t) (width * height));
        glPixelStorei (GL_PACK_ALIGNMENT, 4);
        glReadPixels (0, 0, width, height, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
        juce::Image read (juce::Image::ARGB, width, height, false, juce::SoftwareImageType());

        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                read.setPixelAt (x, height - 1 - y, juce::Colour (pixels[(size_t) (y * width + x)]));

        const std::lock_guard<std::mutex> lock (mutex);
        frame = read;

        if (onFrame)
            onFrame();

        ++frames;
    }

    juce::Image getFrame()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return frame.createCopy();
    }

    std::mutex mutex;
    std::function<void()> onFrame; ///< on the OpenGL thread, under the mutex
    std::atomic<int> frames{0};

private:
    juce::OpenGLRenderer& renderer;
    juce::Image frame;
};

/** A window with an OpenGL context whose renderer is read back. */
struct OpenGLWindow
{
    OpenGLWindow (juce::Component& componentToShow, juce::OpenGLRenderer& renderer)
        : reader (renderer)
        , component (componentToShow)
        , host (componentToShow)
    {
        context.setRenderer (&reader);
        context.setComponentPaintingEnabled (false);
    }

    ~OpenGLWindow() { context.detach(); }

    /** Starts the context (its thread then calls the renderer). */
    void attach() { context.attachTo (component); }

    /** Asks for frames until the condition holds on one that was drawn after this call. */
    bool renderUntil (const std::function<bool()>& condition)
    {
        const int before = reader.frames;
        return pumpMessagesUntil (
            [&]
            {
                context.triggerRepaint();
                return reader.frames > before + 1 && condition();
            },
            30000);
    }

    ReadingRenderer reader;
    juce::Component& component;
    widgets::DesktopHost host;
    juce::OpenGLContext context;
};

/** The largest difference of any channel of any pixel; -1 when the sizes differ. */
int largestDifference (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return -1;

    int largest = 0;

    for (int y = 0; y < a.getHeight(); ++y)
    {
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            largest =
                juce::jmax (largest, std::abs (p.getRed() - q.getRed()),
                            std::abs (p.getGreen() - q.getGreen()), std::abs (p.getBlue() - q.getBlue()));
        }
    }

    return largest;
}

/** A result with bars of two heights and a peak. */
std::unique_ptr<Output> barsFor (int width, int height)
{
    auto result = makeResult (width, height, 1);
    addSegment (*result, 1,
                {(float) width * 0.1f, (float) height * 0.3f, (float) width * 0.2f, (float) height * 0.7f});
    addSegment (*result, 1,
                {(float) width * 0.6f, (float) height * 0.6f, (float) width * 0.3f, (float) height * 0.4f});
    return result;
}

/** The display in an OpenGL mode over an idle analyser, with skin colours of its own. */
struct OpenGLDisplay
{
    OpenGLDisplay (int mode, int width, int height)
    {
        setenv ("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        keepOpenGLDriverLoaded();
        widgets::setSkinColour (store, "Spectrum_Display_Background_Top", top);
        widgets::setSkinColour (store, "Spectrum_Display_Background_Bottom", bottom);
        analyzer.configuration->copyFrom ({(int) 0xffe0a040});

        display = std::make_unique<SpectrumDisplayComponent> (analyzer.thread, false, 0, mode);
        display->setFrequencyRange (20.0, 22050.0);
        display->setSize (width, height);

        // The owner of the context hands it over and makes the display its renderer.
        window = std::make_unique<OpenGLWindow> (*display, *display);
        display->setOpenGLContext (&window->context);
        window->attach();
    }

    ~OpenGLDisplay()
    {
        window.reset();
        display->setOpenGLContext (nullptr);
    }

    /** Hands a result over as the analyser thread does. */
    void deliverResult (std::unique_ptr<Output> result)
    {
        deliver (*display, std::move (result));
        display->spectrumReady();
    }

    juce::Colour top{0xff283848}, bottom{0xff506070};
    SkinStore store;
    IdleAnalyzer analyzer;
    std::unique_ptr<SpectrumDisplayComponent> display;
    std::unique_ptr<OpenGLWindow> window;
};
} // namespace

TEST (SpectrumDisplayOpenGL, theTextureModeClearsToTheMiddleColourThenShowsTheRenderedImages)
{
    struct Case
    {
        const char* what;
        int width, height;
    };

    // Textures have power-of-two sizes: the second image fills only part of its texture.
    const Case cases[] = {{"an image as large as its texture", 256, 128},
                          {"a texture larger than the image", 1000, 250}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        juce::Image shown; // the display's image, copied on the OpenGL thread after each frame
        OpenGLDisplay d (SpectrumDisplayComponent::backgroundImageOpenGL, c.width, c.height);
        auto& reader = d.window->reader;

        ASSERT_TRUE (d.window->renderUntil ([] { return true; }));
        const auto middle = lerp (d.top, d.bottom, 0.5);
        const auto cleared = reader.getFrame();
        ASSERT_EQ (cleared.getBounds(), juce::Rectangle<int> (0, 0, c.width, c.height));
        EXPECT_EQ (countOtherPixels (cleared, cleared.getBounds(), middle, 1), 0) << "before the first image";

        reader.onFrame = [&]
        {
            if (auto* image = d.display->getImageManager().getCurrentImage())
                shown = image->createCopy();
        };

        d.deliverResult (barsFor (c.width, c.height));
        ASSERT_TRUE (d.window->renderUntil (
            [&]
            {
                const std::lock_guard<std::mutex> lock (reader.mutex);
                return shown.isValid();
            }));

        const auto frame = reader.getFrame();
        keepPicture (frame, c.what);
        const std::lock_guard<std::mutex> lock (reader.mutex);
        EXPECT_LE (largestDifference (frame, shown), 2);
        EXPECT_EQ (countPixels (frame, frame.getBounds(), isColour (unpainted, 0)), 0);
        EXPECT_GT (countOtherPixels (frame, frame.getBounds(), middle, 30), c.width * c.height / 10)
            << "bars";
    }
}

TEST (SpectrumDisplayOpenGL, theDirectModeDrawsTheSpectrumIntoTheContext)
{
    OpenGLDisplay d (SpectrumDisplayComponent::directOpenGL, 400, 200);
    deliver (*d.display, barsFor (400, 200));

    ASSERT_TRUE (d.window->renderUntil ([&] { return d.display->getPainter().getHeader().width == 400; }));
    ASSERT_TRUE (d.window->renderUntil ([] { return true; }));
    const auto frame = d.window->reader.getFrame();
    keepPicture (frame, "mode 3");

    const auto bar = fillColour (juce::Colour (0xffe0a040), lerp (d.top, d.bottom, 0.5), 1.5);

    for (int y = 0; y < 200; y += 20)
    {
        EXPECT_EQ (countOtherPixels (frame, {0, y, 30, 1}, backgroundAt (d.top, d.bottom, y, 200), 3), 0)
            << y;

        if (y > 70)
        {
            EXPECT_EQ (countOtherPixels (frame, {50, y, 60, 1}, bar, 3), 0) << y;
        }
    }
}

namespace
{
/** Draws one image with a texture of its own shaders. */
class TextureRenderer : public juce::OpenGLRenderer
{
public:
    TextureRenderer (juce::OpenGLContext& contextToUse, SpectrumImageTexture::ShaderSources shaderSources,
                     juce::Image imageToShow)
        : context (contextToUse)
        , sources (std::move (shaderSources))
        , image (std::move (imageToShow))
    {
    }

    void newOpenGLContextCreated() override
    {
        texture = std::make_unique<SpectrumImageTexture> (context, sources);
        hasShader = texture->hasShader();
    }

    void renderOpenGL() override
    {
        texture->upload (image);
        texture->draw();
    }

    void openGLContextClosing() override { texture.reset(); }

    std::atomic<bool> hasShader{false};

private:
    juce::OpenGLContext& context;
    const SpectrumImageTexture::ShaderSources sources;
    const juce::Image image;
    std::unique_ptr<SpectrumImageTexture> texture;
};
} // namespace

TEST (SpectrumDisplayOpenGL, aShaderThatFailsToBuildDrawsNothing)
{
    setenv ("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    keepOpenGLDriverLoaded();
    const auto image =
        PainterHarness::render (300, 100,
                                [] (juce::Graphics& g)
                                {
                                    VantLib::SpectrumPainter::fillVerticalGradient (
                                        g, 300, 100, juce::Colours::navy, juce::Colours::orange);
                                });

    struct Case
    {
        const char* what;
        juce::String fragment;
        bool draws;
    };

    const Case cases[] = {
        {"the display's shader", SpectrumImageTexture::standardShaders().fragment, true},
        {"a fragment stage that does not compile", "void main() { gl_FragColor = undefinedColour; }\n",
         false},
        {"a fragment stage without its entry point", "uniform sampler2D backgroundImage;\n", false},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        juce::Component canvas;
        canvas.setSize (300, 100);
        std::unique_ptr<TextureRenderer> renderer;

        // The renderer is made with the window's context, before the context starts.
        struct Forwarder : juce::OpenGLRenderer
        {
            void newOpenGLContextCreated() override { target->newOpenGLContextCreated(); }
            void renderOpenGL() override { target->renderOpenGL(); }
            void openGLContextClosing() override { target->openGLContextClosing(); }
            TextureRenderer* target = nullptr;
        } forwarder;

        auto window = std::make_unique<OpenGLWindow> (canvas, forwarder);
        renderer = std::make_unique<TextureRenderer> (
            window->context,
            SpectrumImageTexture::ShaderSources{SpectrumImageTexture::standardShaders().vertex, c.fragment},
            image);
        forwarder.target = renderer.get();
        window->attach();

        ASSERT_TRUE (window->renderUntil ([] { return true; }));
        EXPECT_EQ (renderer->hasShader.load(), c.draws);
        const auto frame = window->reader.getFrame();

        if (c.draws)
            EXPECT_LE (largestDifference (frame, image), 2);
        else
            EXPECT_EQ (countOtherPixels (frame, frame.getBounds(), unpainted, 0), 0);

        window.reset();
    }
}
