/*
 * Holds the logos as SVG text and draws them scaled to their components. Each logo class passes
 * its text to the Logo constructor, which parses it once into a drawable; both paint methods then
 * share drawFittedLogo and differ in where they place the result.
 */
#include "editor/ImagePanel.h"

// The logos' artwork and drawing.

namespace
{
// The artwork is 120 by 40, a ratio of 3 to 1, while the two variants are 160 by 40; resized gives
// those a wider area for that reason.
const char* const taloLogoSvg = R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 120 40">
<rect x="0" y="0" width="120" height="40" rx="6" fill="#1d2b3a" fill-opacity="0.85"/>
<path d="M8 9h20v5h-7.5v18h-5V14H8z" fill="#f2f2f2"/>
<path d="M38 32l8-23h5l8 23h-5.2l-1.6-5h-7.6l-1.6 5zM46.6 22.5h4.8L49 15z" fill="#f2f2f2"/>
<path d="M64 9h5v18h11v5H64z" fill="#f2f2f2"/>
<circle cx="99" cy="20.5" r="11.5" fill="none" stroke="#f2f2f2" stroke-width="5"/>
</svg>)svg";

const char* const taloRetroLogoSvg = R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 160 40">
<rect x="0" y="0" width="160" height="40" rx="6" fill="#5a3b1e" fill-opacity="0.85"/>
<path d="M8 9h20v5h-7.5v18h-5V14H8z" fill="#f6e7c8"/>
<circle cx="44" cy="20.5" r="11.5" fill="none" stroke="#f6e7c8" stroke-width="5"/>
<rect x="64" y="12" width="88" height="4" fill="#e0a040"/>
<rect x="64" y="19" width="88" height="4" fill="#d06a2c"/>
<rect x="64" y="26" width="88" height="4" fill="#a8402a"/>
</svg>)svg";

const char* const taloNatureLogoSvg = R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 160 40">
<rect x="0" y="0" width="160" height="40" rx="6" fill="#1f3d24" fill-opacity="0.85"/>
<path d="M8 9h20v5h-7.5v18h-5V14H8z" fill="#e8f4e0"/>
<circle cx="44" cy="20.5" r="11.5" fill="none" stroke="#e8f4e0" stroke-width="5"/>
<path d="M70 32C70 18 82 9 98 8c0 15-10 24-24 24zM74 30l18-16" fill="#6fbf5a" stroke="#e8f4e0" stroke-width="2"/>
<path d="M110 32c0-10 8-17 20-18 0 11-7 18-18 18zM118 26l10-8" fill="#9bd46a" stroke="#e8f4e0" stroke-width="2"/>
</svg>)svg";

// There is no backing plate, and the ring's outer edge starts at x = 50 - 30 - 4.5 = 15.5, away
// from the origin.
const char* const quendtLogoSvg = R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100">
<circle cx="50" cy="46" r="30" fill="none" stroke="#f4f4f4" stroke-width="9"/>
<path d="M62 60l22 22" stroke="#f4f4f4" stroke-width="10" stroke-linecap="round"/>
<circle cx="50" cy="46" r="9" fill="#c8a24a"/>
</svg>)svg";

/** Fits the drawable into the component keeping its proportions, centred or touching the
    bottom-right corner; an empty drawable is drawn as it is. */
void drawFittedLogo (juce::Graphics& g, const juce::Drawable* drawable, juce::Rectangle<int> area,
                     bool centred)
{
    // JUCE returns null for data it can't parse; such a logo paints nothing.
    if (drawable == nullptr)
        return;

    const auto b = drawable->getDrawableBounds();

    // Guards the divisions below against a zero width or height.
    if (b.getWidth() <= 0.0f || b.getHeight() <= 0.0f)
    {
        drawable->draw (g, 1.0f);
        return;
    }

    const auto w = (float) area.getWidth(), h = (float) area.getHeight();
    // The smaller ratio keeps the whole logo inside. Bounds of 120 by 40 in an area of 125 by 50
    // give min(1.042, 1.25) = 1.042, so about 125 by 41.7.
    const auto s = juce::jmin (w / b.getWidth(), h / b.getHeight());
    // Scaling works from the origin and moves the left edge to b.getX() * s, so that offset is
    // taken off again. In the example dx is 0 and, in the corner, dy is 50 - 41.7 = 8.3.
    const auto dx =
        centred ? (w - b.getWidth() * s) / 2.0f - b.getX() * s : w - b.getWidth() * s - b.getX() * s;
    const auto dy =
        centred ? (h - b.getHeight() * s) / 2.0f - b.getY() * s : h - b.getHeight() * s - b.getY() * s;
    // The scale comes first, so dx and dy are in the component's pixels and are not scaled
    // themselves.
    drawable->draw (g, 1.0f, juce::AffineTransform::scale (s).translated (dx, dy));
}
} // namespace

ImagePanel::Logo::Logo (const char* svgText)
    : drawable (juce::Drawable::createFromImageData (svgText, strlen (svgText)))
{
    // Decoration only: a click on a logo is a click on the picture below it.
    setInterceptsMouseClicks (false, false);
}

void ImagePanel::Logo::paint (juce::Graphics& g)
{
    drawFittedLogo (g, drawable.get(), getLocalBounds(), false);
}

ImagePanel::TALOLogo::TALOLogo()
    : Logo (taloLogoSvg)
{
}

ImagePanel::TALORetroLogo::TALORetroLogo()
    : Logo (taloRetroLogoSvg)
{
}

ImagePanel::TALONatureLogo::TALONatureLogo()
    : Logo (taloNatureLogoSvg)
{
}

ImagePanel::QuendtLogo::QuendtLogo()
    : Logo (quendtLogoSvg)
{
}

void ImagePanel::QuendtLogo::paint (juce::Graphics& g)
{
    drawFittedLogo (g, drawable.get(), getLocalBounds(), true);
}
