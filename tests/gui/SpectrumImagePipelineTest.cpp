// The spectrum display's background rendering, one pass of its loop at a time on the test's
// thread: afterglow, skipped, dropped and resized images, and the statistics of the images.

#include "gui/analyzer/SpectrumDisplayComponent.h"

#include "gui/SpectrumDisplayTestSupport.h"

#include <gtest/gtest.h>

using namespace tovi::test;
using namespace tovi::test::spectrum;
using VantLib::SpectrumDisplayComponent;

namespace
{
constexpr double frameMs = 1000.0 / 60.0;

/** A display that paints directly (so that its own thread does not run) over an idle analyser;
    the test runs the render passes and takes the images as a paint would. */
struct Pipeline
{
    explicit Pipeline (const std::vector<Setting>& settings = {})
        : analyzer (settings)
    {
        analyzer.configuration->copyFrom ({(int) 0xffffd040});
        analyzer.setGeometry (200, 100);
        display.getPainter().setBackgroundColours (top, bottom);
    }

    /** One pass for a result of the given size, with one bar from x 50 to 100 when asked, a
        frame later than the previous pass. */
    void render (bool withBar, int width = 200, int height = 100)
    {
        auto result = makeResult (width, height, 1);

        if (withBar)
            addSegment (*result, 1, {50.0f, 0.0f, 50.0f, (float) height});

        deliver (display, std::move (result));
        display.renderPass();
        clock.advance (frameMs);
    }

    juce::Image takeImage()
    {
        auto* image = images().takeNewestImage();
        return image != nullptr ? image->createCopy() : juce::Image();
    }

    VantLib::BackgroundRenderingManager& images() { return display.getImageManager(); }

    juce::Colour top{0xff202830}, bottom{0xff405060};
    IdleAnalyzer analyzer;
    SteppedClock clock;
    SpectrumDisplayComponent display{analyzer.thread, false, 0, SpectrumDisplayComponent::directPaint,
                                     clock.source()};
};
} // namespace

TEST (SpectrumImagePipeline, theAfterglowKeepsAFallingShareOfThePreviousFrame)
{
    struct Factor
    {
        double fps, seconds, expected;
    };

    // A tenth is left after the given seconds at any frame rate; below one frame a second counts
    // as one.
    const Factor factors[] = {
        {60.0, 0.4, std::pow (0.1, 1.0 / 24.0)},
        {30.0, 0.4, std::pow (0.1, 1.0 / 12.0)},
        {0.5, 0.4, std::pow (0.1, 2.5)},
        {60.0, 0.0, 0.0},
        {60.0, 0.00005, 0.0},
    };

    for (const auto& f : factors)
        EXPECT_NEAR (SpectrumDisplayComponent::afterglowFactor (f.fps, f.seconds), f.expected, 1.0e-6)
            << f.fps << " fps, " << f.seconds << " s";

    EXPECT_NEAR (SpectrumDisplayComponent::afterglowFactor (60.0, 0.4), 0.9085, 0.0001);

    struct Case
    {
        const char* what;
        std::vector<Setting> settings;
        double factor;
    };

    const Case cases[] = {
        {"ShineTrough 0.4 at 60 frames a second", {{"ShineTrough", 0.4}}, std::pow (0.1, 1.0 / 24.0)},
        {"no ShineTrough", {}, 0.0},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Pipeline p (c.settings);
        p.render (true);
        const auto withBar = p.takeImage();
        p.render (false);
        const auto after = p.takeImage();
        keepPicture (after, c.what);

        EXPECT_NEAR (p.display.getFramesPerSecond(), 60.0, 1.0e-6);
        ASSERT_EQ (after.getBounds(), juce::Rectangle<int> (0, 0, 200, 100));

        for (int y = 0; y < 100; y += 9)
        {
            const auto background = backgroundAt (p.top, p.bottom, y, 100);
            EXPECT_TRUE (isColour (lerp (background, withBar.getPixelAt (75, y), c.factor),
                                   2) (after.getPixelAt (75, y)))
                << y << ": " << after.getPixelAt (75, y).toDisplayString (true);
            EXPECT_TRUE (isColour (background, 2) (after.getPixelAt (150, y))) << y;
        }
    }
}

TEST (SpectrumImagePipeline, twoFramesBetweenTwoPaintsShowTheNewerAndSkipTheOlder)
{
    Pipeline p;
    p.render (true);
    p.render (false);
    const auto shown = p.takeImage();

    EXPECT_EQ (p.images().imagesSkipped, 1);
    EXPECT_EQ (p.images().imagesCreated, 2);
    EXPECT_TRUE (isColour (backgroundAt (p.top, p.bottom, 50, 100), 2) (shown.getPixelAt (75, 50)))
        << "the newer frame has no bar";

    // Nothing new: the current image stays.
    EXPECT_EQ (p.images().takeNewestImage(), nullptr);
    EXPECT_NE (p.images().getCurrentImage(), nullptr);
}

TEST (SpectrumImagePipeline, whenNothingTakesTheImagesTheThirdWaitsForRoomAndIsDropped)
{
    Pipeline p;
    p.render (true);
    p.render (true);
    EXPECT_EQ (p.images().imagesDropped, 0);

    p.render (true);
    EXPECT_EQ (p.images().imagesDropped, 1);
    EXPECT_EQ (p.images().imagesCreated, 3);

    // The next frame is drawn into a new image again and meets the same fate.
    p.render (true);
    EXPECT_EQ (p.images().imagesDropped, 2);
    EXPECT_EQ (p.images().imagesCreated, 4);
}

TEST (SpectrumImagePipeline, aNewPixelScaleReplacesTheSpareImagesOneByOne)
{
    Pipeline p;

    // Two images in use: one shown, one spare.
    p.render (true);
    p.render (true);
    p.takeImage();
    p.render (true);
    p.takeImage();
    ASSERT_EQ (p.images().imagesCreated, 2);
    ASSERT_EQ (p.images().imagesResized, 0);

    p.display.getPainter().setImageScale (2.0f);
    const int expectedResized[] = {1, 2, 2, 2};

    for (const int resized : expectedResized)
    {
        p.render (true);
        const auto image = p.takeImage();
        EXPECT_EQ (image.getBounds(), juce::Rectangle<int> (0, 0, 400, 200));
        EXPECT_EQ (p.images().imagesResized, resized);
        EXPECT_EQ (p.images().imagesCreated, 2);
    }
}

TEST (SpectrumImagePipeline, theStatisticsLineEndsWithTheImageCounters)
{
    Pipeline p ({{"ShowStatisticalData", true}});
    p.render (true);
    p.render (true);
    p.takeImage();
    p.render (true);

    // Counted before the third pass: two images made, none dropped or resized, one skipped.
    EXPECT_TRUE (p.display.getPainter().getStatisticsText().endsWith ("dB  ImgR: 2 0 0 1 P1.00"))
        << p.display.getPainter().getStatisticsText();
}

TEST (SpectrumImagePipeline, aResultWithoutASizeDrawsNoImageButStillNotifiesTheDisplay)
{
    Pipeline p;
    p.display.cancelPendingUpdate();
    p.render (true, 0, 100);
    EXPECT_TRUE (p.display.isUpdatePending());
    EXPECT_EQ (p.images().imagesCreated, 0);
    EXPECT_EQ (p.images().takeNewestImage(), nullptr);

    // Without a new result there is nothing to notify.
    p.display.cancelPendingUpdate();
    p.display.renderPass();
    EXPECT_FALSE (p.display.isUpdatePending());
}
