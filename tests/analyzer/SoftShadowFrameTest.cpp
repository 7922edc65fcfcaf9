#include "analyzer/SoftShadowFrame.h"

#include <gtest/gtest.h>

namespace
{
/** The frame drawn on a transparent 20 x 20 image. */
juce::Image drawFrame (int x, int y, int w, int h, int border, bool outerRingStrongest)
{
    juce::Image image (juce::Image::ARGB, 20, 20, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    VantLib::drawSoftShadowFrame (g, x, y, w, h, border, juce::Colour (0x66000000u),
                                  juce::Colour (0x66ffffffu), outerRingStrongest);
    return image;
}

int alphaAt (const juce::Image& image, int x, int y)
{
    return image.getPixelAt (x, y).getAlpha();
}
} // namespace

TEST (SoftShadowFrame, theMeterBevelHasItsOuterRingAtFullAlphaAndItsSidesAtThreeQuarters)
{
    // Border 2 around (2, 3, 12, 10): the outer ring on the rectangle's edge, the inner one inside it.
    const auto image = drawFrame (2, 3, 12, 10, 2, true);

    struct Pixel
    {
        int x, y, alpha;
        bool white;
    };

    const Pixel pixels[] = {
        {2, 3, 0x66, false}, {13, 3, 0x66, false}, // outer top, both ends
        {2, 4, 77, false},   {2, 11, 77, false},   // outer left: 0x66 x 0.75, rounded
        {2, 12, 0x66, true}, {13, 12, 0x66, true}, // outer bottom
        {13, 4, 77, true},   {13, 11, 77, true},   // outer right
        {3, 4, 0x33, false}, {12, 4, 0x33, false}, // inner top at half
        {3, 5, 38, false},   {3, 10, 38, false},   // inner left: 0x66 x 0.375, rounded
        {3, 11, 0x33, true}, {12, 11, 0x33, true}, // inner bottom
        {12, 5, 38, true},   {12, 10, 38, true},   // inner right
        {7, 7, 0, false},    {1, 3, 0, false},     // inside and outside the frame
        {14, 3, 0, false},   {2, 13, 0, false},
    };

    for (const auto& p : pixels)
    {
        EXPECT_EQ (alphaAt (image, p.x, p.y), p.alpha) << p.x << ", " << p.y;

        if (p.alpha > 0)
        {
            EXPECT_EQ (image.getPixelAt (p.x, p.y).getRed() > 128, p.white) << p.x << ", " << p.y;
        }
    }
}

TEST (SoftShadowFrame, withoutTheFadeFlagTheInnermostRingIsStrongestAndTheOuterOneInvisible)
{
    const auto image = drawFrame (2, 3, 12, 10, 2, false);

    EXPECT_EQ (alphaAt (image, 2, 3), 0);
    EXPECT_EQ (alphaAt (image, 13, 12), 0);
    EXPECT_EQ (alphaAt (image, 3, 4), 0x33);
    EXPECT_EQ (alphaAt (image, 3, 5), 38);
}

TEST (SoftShadowFrame, aBorderOfOneIsASingleRingAlongTheEdge)
{
    const auto strong = drawFrame (4, 4, 8, 6, 1, true);
    EXPECT_EQ (alphaAt (strong, 4, 4), 0x66);  // top-left corner, top side
    EXPECT_EQ (alphaAt (strong, 11, 4), 0x66); // top-right corner
    EXPECT_EQ (alphaAt (strong, 4, 5), 77);    // left side
    EXPECT_EQ (alphaAt (strong, 4, 9), 0x66);  // bottom side at y + h - 1
    EXPECT_EQ (alphaAt (strong, 11, 8), 77);   // right side at x + w - 1
    EXPECT_EQ (alphaAt (strong, 5, 5), 0);

    const auto faint = drawFrame (4, 4, 8, 6, 1, false);
    EXPECT_EQ (alphaAt (faint, 4, 4), 0);
    EXPECT_EQ (alphaAt (faint, 4, 9), 0);
}

TEST (SoftShadowFrame, aBorderBelowOneDrawsNothing)
{
    for (int border : {0, -2})
    {
        const auto image = drawFrame (2, 2, 10, 10, border, true);

        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x)
                ASSERT_EQ (alphaAt (image, x, y), 0) << border;
    }
}
