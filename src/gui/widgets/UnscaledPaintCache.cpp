#include "gui/widgets/UnscaledPaintCache.h"

#include <cmath>

namespace VantLib
{

UnscaledPaintCache::UnscaledPaintCache (juce::Component& ownerToCache)
    : owner (ownerToCache)
{
    skinStore->addChangeListener (this);
}

UnscaledPaintCache::~UnscaledPaintCache()
{
    skinStore->removeChangeListener (this);
}

UnscaledPaintCache& UnscaledPaintCache::attachTo (juce::Component& component)
{
    auto* cache = new UnscaledPaintCache (component);
    component.setCachedComponentImage (cache);
    return *cache;
}

bool UnscaledPaintCache::drawsAtWholePixels (juce::Graphics& g) const
{
    if (g.getInternalContext().getPhysicalPixelScaleFactor() != 1.0f)
        return false;

    // A scale of 1 may still come from transforms that shift by fractions of a pixel.
    for (auto* c = &owner; c != nullptr; c = c->getParentComponent())
    {
        if (! c->isTransformed())
            continue;

        const auto t = c->getTransform();

        if (! t.isOnlyTranslation() || t.getTranslationX() != std::floor (t.getTranslationX()) ||
            t.getTranslationY() != std::floor (t.getTranslationY()))
            return false;
    }

    return true;
}

void UnscaledPaintCache::paint (juce::Graphics& g)
{
    if (owner.getAlpha() < 1.0f || owner.getComponentEffect() != nullptr || ! drawsAtWholePixels (g))
    {
        owner.paintEntireComponent (g, false);
        return;
    }

    const auto width = owner.getWidth(), height = owner.getHeight();

    if (width <= 0 || height <= 0)
        return;

    if (! valid || image.getWidth() != width || image.getHeight() != height)
        paintImage (width, height);

    {
        const juce::Graphics::ScopedSaveState state (g);

        for (const auto& area : directArea)
            g.excludeClipRegion (area);

        g.setColour (juce::Colours::black);
        g.drawImageAt (image, 0, 0);
    }

    if (! directArea.isEmpty())
    {
        const juce::Graphics::ScopedSaveState state (g);

        if (g.reduceClipRegion (directArea))
        {
            if (edgesAlone)
                edgePainter (g);
            else
                owner.paintEntireComponent (g, false);
        }
    }
}

namespace
{
/** What painting does to transparent black and to opaque white. */
struct UnscaledPaintResults
{
    juce::Image overNothing, overWhite;
};

UnscaledPaintResults paintOverNothingAndWhite (int width, int height,
                                               const std::function<void (juce::Graphics&)>& paint)
{
    UnscaledPaintResults results{juce::Image (juce::Image::ARGB, width, height, true),
                                 juce::Image (juce::Image::ARGB, width, height, false)};
    results.overWhite.clear (results.overWhite.getBounds(), juce::Colours::white);

    for (auto* target : {&results.overNothing, &results.overWhite})
    {
        juce::Graphics g (*target);
        paint (g);
    }

    return results;
}
} // namespace

void UnscaledPaintCache::paintImage (int width, int height)
{
    auto whole = paintOverNothingAndWhite (
        width, height, [this] (juce::Graphics& g) { owner.paintEntireComponent (g, true); });
    image = whole.overNothing;

    // Blending works channel by channel and is monotonic in what lies below: a pixel that comes
    // out the same over transparent black and over opaque white comes out so over anything, and
    // when it is opaque the image gives it exactly. Pixels painted over nothing stay as they were
    // anyway. The others (where translucent edges of the painting overlap) are painted directly.
    directArea.clear();
    const juce::Image::BitmapData cached (image, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData white (whole.overWhite, juce::Image::BitmapData::readOnly);

    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const auto pixel = cached.getPixelColour (x, y);
            const auto kept =
                pixel.getAlpha() == 0 || (pixel.getAlpha() == 255 && white.getPixelColour (x, y) == pixel);

            if (! kept)
                directArea.addWithoutMerging ({x, y, 1, 1});
        }

    directArea.consolidate();
    edgesAlone = false;

    if (edgePainter != nullptr && ! directArea.isEmpty())
    {
        // Where a layer adds nothing, both results stay as they are; any colour it adds shows in
        // one of them.
        const auto edges = paintOverNothingAndWhite (width, height, edgePainter);
        edgesAlone = true;

        for (const auto& area : directArea)
            for (int y = area.getY(); y < area.getBottom(); ++y)
                for (int x = area.getX(); x < area.getRight(); ++x)
                    edgesAlone = edgesAlone &&
                                 edges.overNothing.getPixelAt (x, y) == image.getPixelAt (x, y) &&
                                 edges.overWhite.getPixelAt (x, y) == whole.overWhite.getPixelAt (x, y);
    }

    valid = true;
    ++imagesPainted;
}

bool UnscaledPaintCache::invalidateAll()
{
    valid = false;
    directArea.clear();
    return true;
}

bool UnscaledPaintCache::invalidate (const juce::Rectangle<int>&)
{
    return invalidateAll();
}

void UnscaledPaintCache::releaseResources()
{
    image = {};
    directArea.clear();
    valid = false;
}

void UnscaledPaintCache::changeListenerCallback (juce::ChangeBroadcaster*)
{
    invalidateAll();
}

} // namespace VantLib
