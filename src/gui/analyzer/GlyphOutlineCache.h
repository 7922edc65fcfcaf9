#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace VantLib
{

/** The outlines of the characters 0 to 254 of the default sans-serif typeface at height 100,
    laid out once on the message thread, so that threads which draw text only transform and fill
    paths and never touch the font machinery.

    One object belongs to one painter and is used under its drawing lock: the text path is kept
    between calls, so laying out a label allocates nothing once its storage has grown.
*/
class GlyphOutlineCache
{
public:
    GlyphOutlineCache();

    /** Lays out UTF-8 text of the given height into a box whose top left is box's position:
        centred, or squeezed to the box's width from its left edge when wider. A line feed starts
        a second line; characters above 254 are skipped. Returns the path and, through placement,
        the transform that puts it into the box. */
    const juce::Path& layOut (float fontHeight, const char* utf8Text, juce::Rectangle<float> box,
                              juce::AffineTransform& placement);

    /** layOut, then fills the text in the current colour (nothing when the clip is empty or the
        text has no outline). */
    void drawText (juce::Graphics& g, float fontHeight, const char* utf8Text, juce::Rectangle<float> box);

    /** The height of the outlines. */
    static constexpr float cacheFontHeight = 100.0f;

private:
    struct Glyph
    {
        juce::Path outline;
        float width = 0.0f;
    };

    std::array<Glyph, 255> glyphs;
    juce::Path text;
};

} // namespace VantLib
