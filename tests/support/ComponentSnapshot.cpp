/*
 * Renders a component into a software image, writes that image out as a PNG, and scans image
 * pixels with a caller's predicate. The picture returned to the test is the one in memory, so a
 * failed PNG write does not change the result. countPixels and findPixels walk the same clipped
 * area. isColour and isDarkerThan build predicates for them, and paintedOver computes a blended
 * colour to expect.
 */
#include "support/ComponentSnapshot.h"

#include <gtest/gtest.h>

namespace tovi::test
{
namespace
{
juce::File snapshotFolder()
{
    return juce::File (TOVI_SNAPSHOT_FOLDER);
}

// Suite "Knob", test "Draws" and name "idle" give "Knob.Draws.idle.png". Outside a running test
// the prefix is "snapshot". Characters a file name cannot hold are removed, such as the slash in a
// parameterised test's name.
juce::String snapshotName (const juce::String& name)
{
    juce::String testName = "snapshot";

    if (const auto* info = ::testing::UnitTest::GetInstance()->current_test_info())
        testName = juce::String (info->test_suite_name()) + "." + info->name();

    return juce::File::createLegalFileName (testName + "." + name + ".png");
}
} // namespace

juce::Image takeSnapshot (juce::Component& component, const juce::String& name)
{
    // A side of zero is raised to 1, because an image without area would be invalid.
    juce::Image image (juce::Image::ARGB, juce::jmax (1, component.getWidth()),
                       juce::jmax (1, component.getHeight()), true, juce::SoftwareImageType());
    {
        // The scope ends the drawing before the pixels are read. The flag true leaves out the
        // component's own alpha level.
        juce::Graphics g (image);
        component.paintEntireComponent (g, true);
    }

    const auto file = snapshotFolder().getChildFile (snapshotName (name));

    if (snapshotFolder().createDirectory())
    {
        // A FileOutputStream on an existing file continues at its end, so the picture of an
        // earlier run has to go first.
        file.deleteFile();
        juce::FileOutputStream stream (file);
        juce::PNGImageFormat png;

        if (stream.openedOk())
            png.writeImageToStream (image, stream);
    }

    return image;
}

int countPixels (const juce::Image& image, juce::Rectangle<int> area, const PixelTest& test)
{
    int count = 0;
    const auto clipped = area.getIntersection (image.getBounds());

    for (int y = clipped.getY(); y < clipped.getBottom(); ++y)
        for (int x = clipped.getX(); x < clipped.getRight(); ++x)
            if (test (image.getPixelAt (x, y)))
                ++count;

    return count;
}

juce::Rectangle<int> findPixels (const juce::Image& image, juce::Rectangle<int> area, const PixelTest& test)
{
    const auto clipped = area.getIntersection (image.getBounds());
    // The edges start inside out, so the first hit sets all four. A lone hit at (3, 4) gives left
    // 3, right 4, top 4, bottom 5: a 1 by 1 rectangle. Without a hit right never exceeds left, and
    // the result is empty.
    int left = clipped.getRight(), top = clipped.getBottom(), right = clipped.getX(), bottom = clipped.getY();

    for (int y = clipped.getY(); y < clipped.getBottom(); ++y)
    {
        for (int x = clipped.getX(); x < clipped.getRight(); ++x)
        {
            if (test (image.getPixelAt (x, y)))
            {
                left = juce::jmin (left, x);
                right = juce::jmax (right, x + 1);
                top = juce::jmin (top, y);
                bottom = juce::jmax (bottom, y + 1);
            }
        }
    }

    return right > left ? juce::Rectangle<int> (left, top, right - left, bottom - top)
                        : juce::Rectangle<int>();
}

PixelTest isColour (juce::Colour expected, int tolerance)
{
    // The limit is inclusive: expected 100 with tolerance 2 accepts 98 to 102. The values are
    // captured by copy, so the test may outlive this call.
    return [expected, tolerance] (juce::Colour c)
    {
        return std::abs ((int) c.getRed() - (int) expected.getRed()) <= tolerance &&
               std::abs ((int) c.getGreen() - (int) expected.getGreen()) <= tolerance &&
               std::abs ((int) c.getBlue() - (int) expected.getBlue()) <= tolerance &&
               std::abs ((int) c.getAlpha() - (int) expected.getAlpha()) <= tolerance;
    };
}

PixelTest isDarkerThan (float brightness)
{
    return [brightness] (juce::Colour c)
    { return c.getAlpha() > 0 && c.getPerceivedBrightness() < brightness; };
}

juce::Colour paintedOver (juce::Colour background, juce::Colour paint)
{
    const auto alpha = paint.getFloatAlpha();
    // Under 200, over 100 and alpha 0.5 give 150; the background's alpha is passed on unchanged.
    const auto mix = [alpha] (juce::uint8 under, juce::uint8 over)
    { return (juce::uint8) juce::roundToInt ((float) under + ((float) over - (float) under) * alpha); };

    return juce::Colour (mix (background.getRed(), paint.getRed()),
                         mix (background.getGreen(), paint.getGreen()),
                         mix (background.getBlue(), paint.getBlue()), background.getAlpha());
}

} // namespace tovi::test
