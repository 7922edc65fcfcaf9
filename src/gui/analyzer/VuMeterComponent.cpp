/*
 * Turns the level, hold and RMS readings of one meter bar into coloured layers of rectangles and a
 * small marker. The setters convert each reading to a position, 0 at the bottom of the dB range
 * and 1 at its top, and store it under barLock. render takes the same lock, scales the positions
 * to whole pixel rows counted from the bottom, and adds the layers from back to front, so their
 * order decides what stays visible. New readings request a repaint only while OpenGL is inactive.
 */
#include "gui/analyzer/VuMeterComponent.h"

#include <cmath>

namespace VantLib
{
namespace
{
/** The whole rows of a height in pixels, limited to 0..limit; NaN and negative values give 0. */
int wholeRowsOf (float pixels, int limit) noexcept
{
    // Written as a negated comparison because every comparison with NaN is false; a plain "pixels
    // <= 0" would let NaN reach the cast.
    if (! (pixels > 0.0f))
        return 0;

    // Limiting before the cast keeps huge or infinite values from overflowing the int conversion.
    return pixels >= (float) limit ? limit : (int) pixels;
}

double decibelsOf (bool inDecibels, float value) noexcept
{
    if (inDecibels)
        return value;

    // Zero has no finite logarithm, so it gets a fixed floor. A negative linear value gives NaN,
    // which the drawing code has to tolerate.
    return value == 0.0f ? VuMeterComponent::minusInfinityDb : 20.0 * std::log10 ((double) value);
}

juce::Colour textColourOn (juce::Colour surface)
{
    return surface.getPerceivedBrightness() > 0.5f ? juce::Colours::black : juce::Colours::white;
}
} // namespace

// The zone positions build on range and top, so the members must be declared in that order, and
// the range must not be zero because it is a divisor. For -60 to 12 dB the range is 72, 0 dB lies
// at 1 - 12/72 = 0.833 and -12 dB at 1 - 24/72 = 0.667.
VuMeterComponent::VuMeterComponent (const juce::String& name, const Options& options)
    : barName (name)
    , dbFrom (options.dbFrom)
    , dbTo (options.dbTo)
    , range (dbTo - dbFrom)
    , top (dbTo)
    , zeroDbPosition (1.0f - top / range)
    , minus12DbPosition (1.0f - (top + 12.0f) / range)
    , flatDesign (options.flatDesign)
    , clipIndicatorEnabled (options.clipIndicatorEnabled)
    , hangsFromZero (options.hangsFromZero)
    , openGLActive (options.openGLActive)
{
    // JUCE paints nothing behind an opaque component, so describeBackground has to fill the whole
    // bar in both designs.
    setOpaque (true);
    // Clicks fall through to the parent component.
    setInterceptsMouseClicks (false, false);
}

float VuMeterComponent::positionOf (double decibels) const noexcept
{
    // decibels / range + 1 - top / range, written so that the bottom of the range is exactly 0.
    return (float) ((decibels - ((double) top - (double) range)) / (double) range);
}

void VuMeterComponent::setLevel (bool inDecibels, float level, float hold)
{
    const juce::ScopedLock sl (barLock);

    // Comparing the raw inputs spares a steady reading the logarithms and the repaint. NaN never
    // equals itself, so it always gets past this check.
    if (level == lastLevel && hold == lastHold)
        return;

    lastLevel = level;
    levelPosition = positionOf (decibelsOf (inDecibels, level));
    lastHold = hold;
    holdPosition = positionOf (decibelsOf (inDecibels, hold));

    if (clipIndicatorEnabled)
        clipped = hold > 1.0f;

    if (! openGLActive)
        repaint();
}

// Returns whether the position changed, so a caller can skip work that depends on it.
bool VuMeterComponent::setRmsDb (float rmsDb)
{
    const juce::ScopedLock sl (barLock);
    const float position = positionOf (rmsDb);

    if (position == rmsPosition)
        return false;

    rmsPosition = position;

    if (! openGLActive)
        repaint();

    return true;
}

// Sets only the flag; the marker changes shape the next time the bar is drawn.
void VuMeterComponent::setSineReferenced (bool isSineReferenced)
{
    const juce::ScopedLock sl (barLock);
    sineReferenced = isSineReferenced;
}

void VuMeterComponent::setOpenGLActive (bool isActive)
{
    const juce::ScopedLock sl (barLock);
    openGLActive = isActive;
}

void VuMeterComponent::paint (juce::Graphics& g)
{
    paintLayers (g, getWidth(), getHeight());
}

void VuMeterComponent::render (TwoDRender& target)
{
    const juce::ScopedLock sl (barLock);
    const int w = getWidth(), h = getHeight();

    if (w <= 0 || h <= 0)
        return;

    describeBackground (target, w, h);

    // A hanging bar has no hold mark.
    if (hangsFromZero)
    {
        describeHangingLevel (target, w, h);
    }
    else
    {
        describeRisingLevel (target, w, h);
        describeHold (target, w, h);
    }

    describeRms (target, w, h);
    describeShadowAndOutline (target, w, h);

    // Added last so that it covers the level, the shadow and the outline in the top rows.
    if (clipped)
    {
        target.newLayer (red.getColour());
        target.addRectangle (0.0f, 0.0f, (float) w, 14.0f);
    }
}

void VuMeterComponent::describeBackground (TwoDRender& target, int w, int h)
{
    if (flatDesign)
    {
        target.newLayer (background.getColour());
        target.addRectangle (0.0f, 0.0f, (float) w, (float) h);
        return;
    }

    const juce::uint8 grey = 85, darker = (juce::uint8) (grey * 2 / 3);
    target.newLayer (juce::Colour (darker, darker, darker));
    target.addRectangle (0.0f, 0.0f, (float) w, (float) h);
    target.newLayer (juce::Colour (grey, grey, grey));

    // Lighter even rows over the darker fill give the segmented look; the shadow later darkens the
    // odd rows, which carries the segments across the filled part.
    for (int y = 0; y < h; y += 2)
        target.addRectangle (0.0f, (float) y, (float) w, 1.0f);
}

void VuMeterComponent::describeRisingLevel (TwoDRender& target, int w, int h)
{
    const float level = shownLevelPosition();
    const int filled = wholeRowsOf ((float) h * level, h);
    const float fw = (float) w, fh = (float) h;

    if (minus12DbPosition > level)
    {
        target.newLayer (green.getColour());
        target.addRectangle (0.0f, fh - (float) filled, fw, (float) filled);
    }
    else
    {
        // With 100 rows and -60 to 12 dB, a level of -6 dB lies at 0.75: filled is 75 and m is 66,
        // so green takes the lower 66 rows and yellow the 9 above.
        const int m = wholeRowsOf (fh * minus12DbPosition, h);
        target.newLayer (green.getColour());
        target.addRectangle (0.0f, fh - (float) m, fw, (float) m);

        if (level > minus12DbPosition)
        {
            target.newLayer (yellow.getColour());
            target.addRectangle (0.0f, fh - (float) filled, fw, (float) (filled - m));
        }
    }

    // Red is laid over the upper end of the yellow part, which already reaches up to the level.
    if (level > zeroDbPosition)
    {
        const int z = wholeRowsOf (fh * zeroDbPosition, h);
        target.newLayer (red.getColour());
        target.addRectangle (0.0f, fh - (float) filled, fw, (float) (filled - z));
    }
}

void VuMeterComponent::describeHangingLevel (TwoDRender& target, int w, int h)
{
    const float level = shownLevelPosition();
    const float fw = (float) w, fh = (float) h;
    // Adding half a row rounds to the nearest row instead of down.
    int filled = wholeRowsOf (fh * level + 0.5f, h);
    const int z = wholeRowsOf (fh * zeroDbPosition, h);
    const int m = wholeRowsOf (fh * minus12DbPosition, h);

    target.newLayer (green.getColour());

    if (level > zeroDbPosition)
    {
        target.addRectangle (0.0f, fh - (float) filled, fw, (float) (filled - z + 1));
    }
    else
    {
        // Green runs down from the 0 dB row. With 100 rows and -60 to 12 dB, a level of -24 dB
        // gives z = 83 and filled = 50, so 33 rows start at row 17. The minimum of 1 keeps a line
        // visible at 0 dB.
        target.addRectangle (0.0f, fh - (float) z, fw, (float) juce::jmax (1, z - filled));
        filled += h - z;
    }

    if (level > minus12DbPosition)
    {
        target.newLayer (yellow.getColour());
        target.addRectangle (0.0f, fh - (float) filled, fw, (float) (filled - m));
    }

    if (level > zeroDbPosition)
    {
        target.newLayer (red.getColour());
        target.addRectangle (0.0f, fh - (float) filled, fw, (float) (filled - z));
    }
}

// Without this replacement a NaN would fail the first comparison in describeRisingLevel and paint
// green all the way up to -12 dB.
float VuMeterComponent::shownLevelPosition() const noexcept
{
    // A level that is no number shows as no level at all.
    return std::isnan (levelPosition) ? offScale : levelPosition;
}

// Both limits are exclusive, as in describeRisingLevel: exactly 0 dB is still yellow.
juce::Colour VuMeterComponent::zoneColourAt (float position) const
{
    if (position > zeroDbPosition)
        return red.getColour();

    return position > minus12DbPosition ? yellow.getColour() : green.getColour();
}

void VuMeterComponent::describeHold (TwoDRender& target, int w, int h)
{
    if (! (holdPosition >= 0.0f))
        return;

    const auto maxColour = max.getColour();
    // A fully transparent max colour means the mark takes the colour of the zone it lies in.
    target.newLayer (maxColour.getAlpha() != 0 ? maxColour : zoneColourAt (holdPosition));

    // A hold above the top gives a row above the bar: no mark.
    const int y = h - wholeRowsOf ((float) h * holdPosition, h + 1);

    if (y > 0)
        target.addRectangle (0.0f, (float) y, (float) w, 2.0f);
}

void VuMeterComponent::describeRms (TwoDRender& target, int w, int h)
{
    if (! (rmsPosition > 0.0f))
        return;

    const int r = wholeRowsOf ((float) h * rmsPosition + (hangsFromZero ? 0.5f : 0.0f), h);

    if (r >= h)
        return;

    const auto redColour = red.getColour();
    // On a rising bar a red mark above 0 dB would vanish in the red zone, so it takes black or
    // white, whichever contrasts.
    target.newLayer (! hangsFromZero && rmsPosition > zeroDbPosition ? textColourOn (redColour) : redColour);

    const float fw = (float) w, fh = (float) h;
    target.addRectangle (0.0f, fh - (float) r - 1.0f, fw, 3.0f);

    const float k = juce::jmin (0.4f * fw, 7.0f);
    // Centres the marker on the middle of the three-row line, half a row below fh - r.
    const float x = fw / 2.0f - k / 2.0f, y = fh - (float) r + 0.5f - k / 2.0f;

    if (sineReferenced)
        target.addEllipse (x, y, k, k);
    else
        target.addDiamond (x, y, k, k);
}

void VuMeterComponent::describeShadowAndOutline (TwoDRender& target, int w, int h)
{
    const float fw = (float) w, fh = (float) h;

    if (! flatDesign)
    {
        target.newLayer (juce::Colours::black.withAlpha ((juce::uint8) 0x73));

        for (int y = 1; y < h; y += 2)
            target.addRectangle (0.0f, (float) y, fw, 1.0f);

        target.addRectangle (0.0f, 0.0f, 1.0f, fh);
        // Starts at column 1 so the corner pixel is not darkened twice; the fainter columns below
        // start at row 1 for the same reason.
        target.addRectangle (1.0f, 0.0f, fw - 1.0f, 1.0f);
        target.newLayer (juce::Colours::black.withAlpha ((juce::uint8) 0x4c));
        target.addRectangle (1.0f, 1.0f, 1.0f, fh - 1.0f);
        target.newLayer (juce::Colours::black.withAlpha ((juce::uint8) 0x26));
        target.addRectangle (2.0f, 1.0f, 1.0f, fh - 1.0f);
    }

    const auto outlineColour = outline.getColour();

    if (outlineColour.getAlpha() != 0)
    {
        target.newLayer (outlineColour);
        target.addRectangle (0.0f, 0.0f, fw, 1.0f);
        target.addRectangle (0.0f, fh - 1.0f, fw, 1.0f);
        target.addRectangle (0.0f, 0.0f, 1.0f, fh);
        target.addRectangle (fw - 1.0f, 0.0f, 1.0f, fh);
    }
}

} // namespace VantLib
