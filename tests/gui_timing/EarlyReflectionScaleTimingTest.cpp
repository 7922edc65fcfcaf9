#include "gui/impulse/ConvolutionEarlyRefectionsDiagram.h"

#include "gui/impulse/ImpulseViewTestSupport.h"

using namespace tovi::test;
using namespace tovi::test::impulse_views;
using VantLib::ConvolutionEarlyRefectionsDiagram;
using VantLib::Envelope;

namespace
{
/** The panel at 400 x 260 (the gain editor 385 x 210: inner area x 5 .. 380, y 5 .. 205) with a
    gain envelope whose free point lies three quarters into the time range. */
struct ZoomToEnvelope : ::testing::Test, RenderedModel
{
    ZoomToEnvelope()
    {
        loadStereoNoise();
        startRenderer();

        Envelope gain;
        gain.addPoint (true, false, 0.0, 0.5);
        gain.addPoint (false, false, 0.75, 0.5);
        gain.addPoint (false, true, 1.0, 0.5);
        mainData.getParameters().setEarlyReflectionsGainEnvelope (gain.toValueTree());

        panel = std::make_unique<ConvolutionEarlyRefectionsDiagram> (mainData, *renderer);
        panel->setSize (400, 260);
        EXPECT_TRUE (drainPendingMessages());
        EXPECT_TRUE (pumpMessagesPastTimerInterval (1)) << "the construction's own call";
    }

    ~ZoomToEnvelope() override { panel.reset(); }

    /** Whether the free point is found at the given fraction of the editor's inner width. */
    bool freePointAt (double fraction)
    {
        return panel->getGainEnvelopeEditor().findPointAt (5.0 + 375.0 * fraction, 105.0) == 2;
    }

    /** Delivers the zoom's change message at once, which starts the panel's one-shot timer. */
    void zoomToSecondHalf()
    {
        auto& zoom = mainData.getEarlyReflectionsZoom();
        zoom.setDouble ("ZoomStartPosition", 0.5);
        zoom.setDouble ("ZoomEndPosition", 1.0);
        zoom.dispatchPendingMessages();
    }

    std::unique_ptr<ConvolutionEarlyRefectionsDiagram> panel;
};
} // namespace

TEST_F (ZoomToEnvelope, aZoomChangeReachesTheEnvelopeMappingOneMillisecondLater)
{
    ASSERT_TRUE (freePointAt (0.75));

    zoomToSecondHalf();
    EXPECT_TRUE (freePointAt (0.75)) << "not yet";

    ASSERT_TRUE (pumpMessagesPastTimerInterval (1));
    EXPECT_TRUE (freePointAt (0.5));
    EXPECT_FALSE (freePointAt (0.75));
}

TEST_F (ZoomToEnvelope, deletingThePanelBeforeTheMillisecondHasPassedCancelsTheCall)
{
    zoomToSecondHalf();
    panel.reset();

    // A call that outlived the panel would touch freed memory here (AddressSanitizer).
    EXPECT_TRUE (pumpMessagesPastTimerInterval (1));
}
