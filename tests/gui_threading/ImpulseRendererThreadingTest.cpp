#include "gui/impulse/ImpulseViewTestSupport.h"

using namespace tovi::test;
using namespace tovi::test::impulse_views;
using VantLib::ConvolutionPluginGUIIRRender;

namespace
{
/** A stereo impulse whose display builds wait on a gate while it is set. */
struct GatedRenderer : ::testing::Test, RenderedModel
{
    GatedRenderer()
    {
        loadStereoNoise();
        mainData.buildGate = &gate;
    }

    ~GatedRenderer() override
    {
        stopRenderer();
        mainData.buildGate = nullptr;
    }

    /** Starts the renderer and waits until its first build is held at the gate. */
    void startHeldBuild()
    {
        renderer = std::make_unique<ConvolutionPluginGUIIRRender> (mainData);
        ASSERT_TRUE (pumpMessagesUntil ([this] { return mainData.gatedWaits.load() > 0; }, 20000));
    }

    juce::WaitableEvent gate;
};
} // namespace

TEST_F (GatedRenderer, theViewsLockIsFreeWhileABuildRuns)
{
    startHeldBuild();
    ASSERT_EQ (mainData.buildsInProgress.load(), 1);

    {
        const juce::ScopedTryLock tryLock (renderer->getLock());
        EXPECT_TRUE (tryLock.isLocked());
    }

    EXPECT_EQ (renderer->getPublished().thumbnail, nullptr);
    renderer->requestSamplesPerPoint (64);

    // Let it go: the held build publishes at 256, the request then gives a build at 64.
    mainData.buildGate = nullptr;
    gate.signal();
    ASSERT_TRUE (pumpMessagesUntil (
        [this]
        {
            const auto published = renderer->getPublished();
            return published.thumbnail != nullptr && published.thumbnail->getSamplesPerPoint() == 64;
        },
        20000));
    EXPECT_EQ (renderer->getPublished().numChannels, 2);
}

TEST_F (GatedRenderer, destroyingTheRendererMidBuildStopsTheBuildAndWaitsUntilItHasEnded)
{
    startHeldBuild();
    ASSERT_EQ (mainData.buildsInProgress.load(), 1);

    // The gate stays shut: only the stop request can end the build.
    stopRenderer();
    EXPECT_EQ (mainData.buildsInProgress.load(), 0);
}

TEST (ImpulseRendererShutdown, aRendererDestroyedAtAnyPointOfItsWorkLeavesNothingRunning)
{
    RenderedModel model;
    model.loadTrueStereoNoise();

    for (int i = 0; i < 20; ++i)
    {
        model.renderer = std::make_unique<ConvolutionPluginGUIIRRender> (model.mainData);

        // Changes that wake the thread while it may be building, then the end at once.
        model.mainData.getThumbnailSettings().setShowSingleChannel (i % 3 - 1);
        model.renderer->requestSamplesPerPoint (i % 2 == 0 ? 64 : 256);
        juce::Thread::sleep (i % 4);

        model.stopRenderer();
        EXPECT_EQ (model.mainData.buildsInProgress.load(), 0);
    }
}
