/*
 * Turns characters into outlines once, in the constructor, and afterwards builds each label by
 * copying scaled outlines into one path. layOut returns that shared path with a separate placement
 * transform, and drawText fills it. The returned reference points at the member text, so the next
 * layOut call overwrites it.
 */
#include "gui/analyzer/GlyphOutlineCache.h"

namespace VantLib
{
namespace
{
/** Space between characters, in units of the cache's height. */
constexpr float glyphGap = 0.2f * GlyphOutlineCache::cacheFontHeight;
} // namespace

GlyphOutlineCache::GlyphOutlineCache()
{
    const juce::Font font (juce::Font::getDefaultSansSerifFontName(), cacheFontHeight, juce::Font::plain);

    for (int c = 0; c < (int) glyphs.size(); ++c)
    {
        juce::GlyphArrangement arrangement;
        arrangement.addCurtailedLineOfText (font, juce::String::charToString ((juce::juce_wchar) c), 0.0f,
                                            font.getAscent(), 1.0e10f, false);

        auto& glyph = glyphs[(size_t) c];
        arrangement.createPath (glyph.outline);
        // The width is that of the ink, not the font's advance, so a space has width 0 and moves
        // the text on by glyphGap alone: 2 units at font height 10.
        glyph.width = glyph.outline.getBounds().getWidth();
    }
}

const juce::Path& GlyphOutlineCache::layOut (float fontHeight, const char* utf8Text,
                                             juce::Rectangle<float> box, juce::AffineTransform& placement)
{
    const float scale = fontHeight / cacheFontHeight;
    float x = 0.0f, y = 0.0f;
    text.clear();

    for (juce::CharPointer_UTF8 p (utf8Text); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();

        if (c == '\n')
        {
            x = 0.0f;
            y = fontHeight;
        }
        else if (c >= 0 && c < (juce::juce_wchar) glyphs.size())
        {
            const auto& glyph = glyphs[(size_t) c];
            text.addPath (glyph.outline, juce::AffineTransform (scale, 0.0f, x, 0.0f, scale, y));
            x += (glyphGap + glyph.width) * scale;
        }
    }

    // A text 50 wide in a box 40 wide is squeezed by 0.8 from the box's left edge. For a box at
    // most 1 wide the text keeps its full width and is centred.
    const bool squeezed = box.getWidth() < x && box.getWidth() > 1.0f;
    const float squeeze = squeezed ? box.getWidth() / x : 1.0f;
    const float left = squeezed ? box.getX() : box.getX() + (box.getWidth() - x) / 2.0f;
    const float top = box.getY() + (box.getHeight() - fontHeight) / 2.0f;
    placement = juce::AffineTransform (squeeze, 0.0f, left, 0.0f, 1.0f, top);
    return text;
}

void GlyphOutlineCache::drawText (juce::Graphics& g, float fontHeight, const char* utf8Text,
                                  juce::Rectangle<float> box)
{
    juce::AffineTransform placement;
    const auto& path = layOut (fontHeight, utf8Text, box, placement);

    if (! g.isClipEmpty() && ! path.isEmpty())
        g.fillPath (path, placement);
}

} // namespace VantLib
