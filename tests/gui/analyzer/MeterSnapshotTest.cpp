// The meter array as it is seen: pictures of an output meter in the skin's colours, flat and
// non-flat, with channel names; and the same frame drawn through OpenGL (Mesa's software
// renderer under Xvfb), read back from the context.

#include "gui/analyzer/MeterTestSupport.h"
#include "gui/analyzer/VuMeterArrayComponent.h"

#include "gui/WidgetTestSupport.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <dlfcn.h>
#include <mutex>

using namespace tovi::test;
using namespace tovi::test::meters;
using VantLib::VuMeterArrayComponent;

namespace
{
class StereoMeterNames : public VantLib::ChannelNamesCallback
{
public:
    juce::String getInputChannelDisplayName (int channel, bool) override
    {
        return "In " + juce::String (channel);
    }
    juce::String getOutputChannelDisplayName (int channel, bool) override { return channel == 0 ? "L" : "R"; }
};

/** The output meter of the editor, 100 x 300, with a fixed set of levels: bar 0 at -6 dB with
    its hold at -3 dB and RMS at -12 dB, bar 1 at +6 dB with its hold at +8 dB and RMS at -20 dB. */
struct OutputMeter
{
    OutputMeter (bool flat, bool names, int bottomMargin)
        : array (names, 0, bottomMargin, juce::Colours::white, flat, false, &channelNames, true, false)
    {
        array.setSize (100, 300);
        array.setVisible (true);
        array.setNumVuVisible (2);
        array.setBarLevel (0, true, -6.0f, -12.0f, -3.0f);
        array.setBarLevel (1, true, 6.0f, -20.0f, 8.0f);
    }

    StereoMeterNames channelNames;
    VuMeterArrayComponent array;
};

bool allMeterPixelsAre (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
{
    return countPixels (image, area, isColour (colour, 1)) == area.getWidth() * area.getHeight();
}
} // namespace

TEST (MeterSnapshot, aFlatOutputMeterShowsItsZonesMarksAndNamesInTheSkinColours)
{
    SkinStore store;
    const MeterColours c (store);
    OutputMeter meter (true, true, 16);
    const auto picture = takeSnapshot (meter.array, "flat");

    // 284 rows per bar: the -12 dB line 189 rows up (row 95), the 0 dB line 236 rows up (row 48).
    struct Area
    {
        const char* what;
        juce::Rectangle<int> area;
        juce::Colour colour;
    };

    const Area areas[] = {
        {"bar 0 background", {0, 0, 40, 60}, c.background},
        {"bar 0 hold mark, yellow zone", {0, 60, 40, 2}, c.yellow},
        {"bar 0 yellow", {0, 71, 40, 19}, c.yellow},
        {"bar 0 RMS line", {0, 94, 15, 3}, c.red},
        {"bar 0 green", {0, 101, 40, 183}, c.green},
        {"bar 1 hold mark, red zone", {60, 16, 40, 2}, c.red},
        {"bar 1 background between", {60, 18, 40, 6}, c.background},
        {"bar 1 red above 0 dB", {60, 24, 40, 24}, c.red},
        {"bar 1 yellow", {60, 48, 40, 47}, c.yellow},
        {"bar 1 green", {60, 95, 40, 27}, c.green},
        {"bar 1 RMS line", {60, 126, 15, 3}, c.red},
        {"between the bars", {40, 0, 20, 300}, juce::Colours::transparentBlack},
    };

    for (const auto& a : areas)
        EXPECT_TRUE (allMeterPixelsAre (picture, a.area, a.colour)) << a.what;

    // The RMS marker: a diamond on the line's middle row.
    EXPECT_TRUE (allMeterPixelsAre (picture, {19, 92, 2, 7}, c.red));

    // The names, in the label colour, below each bar; nothing between the bars.
    EXPECT_GT (countPixels (picture, {0, 284, 40, 16}, isColour (juce::Colours::white, 40)), 3);
    EXPECT_GT (countPixels (picture, {60, 284, 40, 16}, isColour (juce::Colours::white, 40)), 3);
    EXPECT_EQ (countPixels (picture, {40, 284, 20, 16}, widgets::isVisible()), 0);
}

TEST (MeterSnapshot, nonFlatBarsSitInASoftShadowFrame)
{
    SkinStore store;
    OutputMeter meter (false, false, 5);
    const auto picture = takeSnapshot (meter.array, "non-flat");

    // Bar 0 is inset to (2, 1, 36, 293); its frame's outer ring (alpha 0x66, three quarters on the
    // sides) lies two pixels outside it, its inner ring at half of that.
    const auto side = [] (juce::Colour colour, double share)
    { return colour.withAlpha ((juce::uint8) juce::roundToInt (0x66 * share * 0.75)); };

    EXPECT_TRUE (allMeterPixelsAre (picture, {0, 10, 1, 270}, side (juce::Colours::black, 1.0)));
    EXPECT_TRUE (allMeterPixelsAre (picture, {1, 10, 1, 270}, side (juce::Colours::black, 0.5)));
    EXPECT_TRUE (allMeterPixelsAre (picture, {38, 10, 1, 270}, side (juce::Colours::white, 0.5)));
    EXPECT_TRUE (allMeterPixelsAre (picture, {39, 10, 1, 270}, side (juce::Colours::white, 1.0)));
    EXPECT_TRUE (
        allMeterPixelsAre (picture, {3, 294, 34, 1}, juce::Colours::white.withAlpha ((juce::uint8) 0x33)));
    EXPECT_TRUE (
        allMeterPixelsAre (picture, {3, 295, 34, 1}, juce::Colours::white.withAlpha ((juce::uint8) 0x66)));

    // Inside the bar, above the level: grey rows on even rows of the bar, shaded dark rows between.
    const auto shadedRow =
        paintedOver (juce::Colour (56, 56, 56), juce::Colours::black.withAlpha ((juce::uint8) 0x73));
    EXPECT_TRUE (allMeterPixelsAre (picture, {10, 10, 20, 1}, shadedRow));
    EXPECT_TRUE (allMeterPixelsAre (picture, {10, 11, 20, 1}, juce::Colour (85, 85, 85)));
}

TEST (MeterSnapshot, aSkinChangeRecoloursTheZones)
{
    SkinStore store;
    OutputMeter meter (true, false, 16);
    const juce::Colour blue (0xff2040e0), orange (0xffe08020);
    widgets::setSkinColour (store, "FlatDesign_Level_Meter_Green", blue);
    widgets::setSkinColour (store, "FlatDesign_Level_Meter_Yellow", orange);

    const auto picture = takeSnapshot (meter.array, "recoloured");
    EXPECT_TRUE (allMeterPixelsAre (picture, {0, 101, 40, 183}, blue));
    EXPECT_TRUE (allMeterPixelsAre (picture, {0, 71, 40, 19}, orange));

    widgets::setSkinColour (store, "FlatDesign_Level_Meter_Green", juce::Colour (0xff32cd32));
    widgets::setSkinColour (store, "FlatDesign_Level_Meter_Yellow", juce::Colour (0xffffff00));
}

namespace
{
/** Keeps Mesa's software driver loaded to the end (what it holds at exit is then no leak). */
void keepMeterOpenGLDriverLoaded()
{
    static void* const driver =
        dlopen ("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", RTLD_NOW | RTLD_NODELETE);
    (void) driver;
}

/** Between the context and the meter: lets the meter draw a frame, then reads it back. */
class MeterFrameReader : public juce::OpenGLRenderer
{
public:
    explicit MeterFrameReader (juce::OpenGLRenderer& rendererToRead)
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

        glClearColor (1.0f, 0.0f, 1.0f, 1.0f);
        glClear (GL_COLOR_BUFFER_BIT);
        renderer.renderOpenGL();

        std::vector<juce::uint32> pixels ((size_t) (width * height));
        glPixelStorei (GL_PACK_ALIGNMENT, 4);
        glReadPixels (0, 0, width, height, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
        juce::Image read (juce::Image::ARGB, width, height, false, juce::SoftwareImageType());

        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                read.setPixelAt (x, height - 1 - y,
                                 juce::Colour (pixels[(size_t) (y * width + x)]).withAlpha (1.0f));

        const std::lock_guard<std::mutex> lock (mutex);
        frame = read;
        ++frames;
    }

    juce::Image getFrame()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return frame.createCopy();
    }

    std::atomic<int> frames{0};

private:
    juce::OpenGLRenderer& renderer;
    std::mutex mutex;
    juce::Image frame;
};

/** A meter on the desktop with an OpenGL context that draws it. */
struct MeterOnOpenGL
{
    explicit MeterOnOpenGL (VuMeterArrayComponent& meterToDraw)
        : meter (meterToDraw)
        , reader (meterToDraw)
        , host (meterToDraw)
    {
        setenv ("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        keepMeterOpenGLDriverLoaded();
        context.setRenderer (&reader);
        context.setComponentPaintingEnabled (false);
        meter.setOpenGLContext (&context);
        meter.setOpenGLActive (true);
    }

    ~MeterOnOpenGL()
    {
        context.detach();
        meter.setOpenGLContext (nullptr);
    }

    /** Starts the context and waits for a frame drawn after the call; false when none comes (no
        OpenGL on this display). */
    bool renderFrame()
    {
        if (! context.isAttached())
            context.attachTo (meter);

        const int before = reader.frames;
        return pumpMessagesUntil (
            [&]
            {
                context.triggerRepaint();
                return reader.frames > before + 1;
            },
            30000);
    }

    VuMeterArrayComponent& meter;
    MeterFrameReader reader;
    widgets::DesktopHost host;
    juce::OpenGLContext context;
};

/** The share of pixels whose red, green and blue lie within tolerance of the other image's. */
double shareOfMatchingPixels (const juce::Image& a, const juce::Image& b, int tolerance)
{
    if (a.getBounds() != b.getBounds())
        return 0.0;

    int matching = 0;

    for (int y = 0; y < a.getHeight(); ++y)
    {
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            matching += std::abs (p.getRed() - q.getRed()) <= tolerance &&
                                std::abs (p.getGreen() - q.getGreen()) <= tolerance &&
                                std::abs (p.getBlue() - q.getBlue()) <= tolerance
                            ? 1
                            : 0;
        }
    }

    return (double) matching / (double) (a.getWidth() * a.getHeight());
}

/** Keeps a PNG of a frame in the snapshots folder, as takeSnapshot does for components. */
void keepMeterPicture (const juce::Image& image, const juce::String& name)
{
    juce::ImageComponent picture;
    picture.setImage (image, juce::RectanglePlacement::stretchToFit);
    picture.setBounds (image.getBounds());
    takeSnapshot (picture, name);
}

/** A picture over opaque black, as the OpenGL frame shows it. */
juce::Image overBlack (const juce::Image& picture)
{
    juce::Image result (juce::Image::ARGB, picture.getWidth(), picture.getHeight(), true,
                        juce::SoftwareImageType());
    juce::Graphics g (result);
    g.fillAll (juce::Colours::black);
    g.drawImageAt (picture, 0, 0);
    return result;
}
} // namespace

TEST (MeterSnapshot, theOpenGLFrameMatchesTheSoftwarePicture)
{
    SkinStore store;

    for (const bool clipped : {false, true})
    {
        SCOPED_TRACE (clipped ? "with a clip block" : "without");
        VuMeterArrayComponent array (false, 0, 5, juce::Colours::white, true, false, nullptr, true, clipped);
        array.setSize (100, 300);
        array.setVisible (true);
        array.setNumVuVisible (2);
        array.setBarLevel (0, false, 0.5f, -12.0f, 0.7f);
        array.setBarLevel (1, false, 2.0f, -20.0f, 2.5f);
        const auto software = overBlack (takeSnapshot (array, clipped ? "software clipped" : "software"));

        MeterOnOpenGL gl (array);

        if (! gl.renderFrame())
            GTEST_SKIP() << "no OpenGL frames on this display";

        ASSERT_TRUE (array.hasShader());
        const auto frame = gl.reader.getFrame();
        keepMeterPicture (frame, clipped ? "opengl clipped" : "opengl");
        EXPECT_GE (shareOfMatchingPixels (frame, software, 2), 0.99);
    }
}

TEST (MeterSnapshot, aMeterShaderThatDoesNotBuildLeavesTheFrameCleared)
{
    SkinStore store;
    VuMeterArrayComponent array (false, 0, 5, juce::Colours::white, true, false, nullptr, true, false);
    array.setSize (100, 300);
    array.setNumVuVisible (2);
    array.setBarLevel (0, true, -6.0f, -12.0f, -3.0f);
    array.setShaderSources ({VantLib::MeterShaderProgram::standardSources().vertex,
                             "void main() { gl_FragColor = undefinedColour; }\n"});

    MeterOnOpenGL gl (array);

    if (! gl.renderFrame())
        GTEST_SKIP() << "no OpenGL frames on this display";

    EXPECT_FALSE (array.hasShader());
    const auto frame = gl.reader.getFrame();
    EXPECT_EQ (countPixels (frame, frame.getBounds(), isColour (juce::Colours::black, 0)),
               frame.getWidth() * frame.getHeight())
        << "cleared to transparent black, nothing drawn";
}
