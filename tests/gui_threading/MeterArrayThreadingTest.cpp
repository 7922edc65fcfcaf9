// The meter array between the message thread and the OpenGL thread: ranges changed (every bar
// destroyed and created again) while the OpenGL thread draws the bars.

#include "gui/analyzer/VuMeterArrayComponent.h"

#include "support/DesktopWindows.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <dlfcn.h>

#if defined(__SANITIZE_ADDRESS__)
// JUCE's context keeps the X visual list it asks for when it attaches and never frees it.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:XGetVisualInfo\n";
}
#endif

namespace
{
/** Counts the frames the meter's renderer drew. */
class CountingMeterRenderer : public juce::OpenGLRenderer
{
public:
    explicit CountingMeterRenderer (juce::OpenGLRenderer& meterRenderer)
        : meter (meterRenderer)
    {
    }

    void newOpenGLContextCreated() override { meter.newOpenGLContextCreated(); }
    void openGLContextClosing() override { meter.openGLContextClosing(); }

    void renderOpenGL() override
    {
        meter.renderOpenGL();
        ++frames;
    }

    std::atomic<int> frames{0};

private:
    juce::OpenGLRenderer& meter;
};
} // namespace

TEST (MeterArrayThreading, rangesChangeWhileTheOpenGLThreadDrawsTheBars)
{
    setenv ("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    static void* const driver =
        dlopen ("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", RTLD_NOW | RTLD_NODELETE);
    (void) driver;
    tovi::test::allowDesktopWindows();

    VantLib::VuMeterArrayComponent array (true, 0, 12, juce::Colours::white, false, true, nullptr, true,
                                          true);
    array.setSize (300, 200);
    array.setNumVuVisible (8);
    array.addToDesktop (0);
    array.setVisible (true);

    CountingMeterRenderer renderer (array);
    juce::OpenGLContext context;
    context.setRenderer (&renderer);
    context.setComponentPaintingEnabled (false);
    context.setContinuousRepainting (true);
    array.setOpenGLContext (&context);
    array.setOpenGLActive (true);
    context.attachTo (array);

    if (! tovi::test::pumpMessagesUntil ([&] { return renderer.frames > 2; }, 30000))
    {
        context.detach();
        array.removeFromDesktop();
        GTEST_SKIP() << "no OpenGL frames on this display";
    }

    const int framesBefore = renderer.frames;

    for (int i = 0; i < 1000; ++i)
    {
        array.setDbRange ((float) (-60 - (i % 7) * 6), (float) (6 + (i % 3) * 6));
        array.setBarLevel (i % 8, true, (float) (-(i % 50)), -20.0f, -(float) (i % 40));
    }

    // The OpenGL thread drew while the ranges changed (it draws continuously).
    EXPECT_TRUE (tovi::test::pumpMessagesUntil ([&] { return renderer.frames > framesBefore + 2; }, 30000));
    EXPECT_EQ (array.getNumBars(), 8);

    context.detach();
    array.setOpenGLContext (nullptr);
    array.removeFromDesktop();
}
