// The spectrum display's texts: the peak labels' two lines and text drawn from cached outlines.

#include "gui/analyzer/GlyphOutlineCache.h"
#include "gui/analyzer/PeakLabelText.h"

#include <gtest/gtest.h>

#include <cmath>

using VantLib::GlyphOutlineCache;
using VantLib::PeakLabelText;

TEST (PeakLabelText, namesAPeaksFrequencyAndItsNearestNoteWithTheCentsBetween)
{
    struct Case
    {
        double hz;
        const char* frequency;
        const char* note;
    };

    // Half tones above 27.5 Hz: 12 log2 (f / 27.5), the note the nearest one, the cents the rest.
    const Case cases[] = {
        {440.0, "440Hz", "A "},   {1250.0, "1.25kHz", "D#  +8"},   {435.0, "435Hz", "A  -19"},
        {466.16, "466Hz", "A# "}, {1000.0, "1.00kHz", "B  +21"},   {100.0, "100Hz", "G  +35"},
        {27.5, "28Hz", "A "},     {26.0, "26Hz", "G#  +3"},        {25.0, "25Hz", "G  +35"},
        {13.5, "14Hz", "A  -31"}, {20000.0, "20.00kHz", "D#  +8"}, {999.4, "999Hz", "B  +20"},
    };

    for (const auto& c : cases)
    {
        PeakLabelText text;
        text.set ((float) std::log (c.hz));
        EXPECT_STREQ (text.frequency.data(), c.frequency) << c.hz;
        EXPECT_STREQ (text.note.data(), c.note) << c.hz;
    }
}

TEST (GlyphOutlineCache, textIsLaidOutFromCachedOutlinesCentredOrSqueezedIntoItsBox)
{
    GlyphOutlineCache glyphs;
    juce::AffineTransform placement;

    // Characters above 254 take no room and draw nothing; 255 and below do.
    const auto boundsOf = [&] (const char* text) {
        return glyphs.layOut (10.0f, text, {0.0f, 0.0f, 200.0f, 20.0f}, placement).getBounds();
    };

    const auto plain = boundsOf ("AB");
    const auto plainPlacement = placement;
    EXPECT_EQ (boundsOf ("A\u20acB"), plain);
    EXPECT_EQ (placement.getTranslationX(), plainPlacement.getTranslationX());
    EXPECT_GT (boundsOf ("A\u00e9B").getWidth(), plain.getWidth());

    // Centred in a wide box, vertically by the font height.
    const auto& centred = glyphs.layOut (10.0f, "AB", {100.0f, 50.0f, 200.0f, 20.0f}, placement);
    const auto placed = centred.getBoundsTransformed (placement);
    EXPECT_NEAR (placed.getCentreX(), 200.0f, 2.0f);
    EXPECT_EQ (placement.getTranslationY(), 55.0f);
    EXPECT_EQ (placement.mat00, 1.0f);

    // Squeezed from the box's left edge into a narrow box.
    const auto& squeezed = glyphs.layOut (10.0f, "a long label", {30.0f, 0.0f, 20.0f, 10.0f}, placement);
    const auto narrow = squeezed.getBoundsTransformed (placement);
    EXPECT_LT (placement.mat00, 1.0f);
    EXPECT_GE (narrow.getX(), 30.0f);
    EXPECT_LE (narrow.getRight(), 50.0f);

    // A line feed starts a second line one font height lower, at the left.
    const auto& twoLines = glyphs.layOut (10.0f, "AB\nAB", {0.0f, 0.0f, 200.0f, 20.0f}, placement);
    EXPECT_NEAR (twoLines.getBounds().getHeight(), plain.getHeight() + 10.0f, 0.01f);
    EXPECT_EQ (twoLines.getBounds().getWidth(), plain.getWidth());
}
