#pragma once

#include "skins/SkinStoreInternal.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace VantLib
{

/** Keeps what a component paints (with its children) as an image and draws that image instead
    while nothing changed: for small components over something that is painted again with every
    frame of an animation, such as the header buttons over the live spectrum.

    The image is used only where the component is drawn at one physical pixel per pixel, at a
    whole-pixel offset and at full opacity. There its pixels are the premultiplied values the
    painting would blend in directly, and blending them gives the same result, as long as the
    component draws translucent pixels of one shape over nothing or over opaque pixels of
    another (true of the flat buttons). Anywhere else it paints as if there were no cache.

    A repaint of the component, a change of its size and any skin change throw the image away.
    Message thread only.
*/
class UnscaledPaintCache : public juce::CachedComponentImage, private juce::ChangeListener
{
public:
    explicit UnscaledPaintCache (juce::Component& owner);
    ~UnscaledPaintCache() override;

    /** Gives the component a cache of its own (the component owns and deletes it). */
    static UnscaledPaintCache& attachTo (juce::Component& component);

    /** Whether an image is kept that the next paint may draw. */
    bool holdsImage() const noexcept { return valid; }

    /** The pixels the kept image leaves to direct painting. */
    const juce::RectangleList<int>& getDirectArea() const noexcept { return directArea; }

    /** Paints the part of the component that reaches the pixels left to direct painting (a
        button's face without its icon), so that the icon is not drawn again for every frame. It is
        used only where the cache has checked that it gives those pixels the same values as the
        whole painting; null paints the whole component there. */
    std::function<void (juce::Graphics&)> edgePainter;

    /** Whether the pixels left to direct painting are painted by edgePainter. */
    bool paintsEdgesAlone() const noexcept { return edgesAlone; }

    /** How often the component was painted into the image: for tests. */
    int getImagesPainted() const noexcept { return imagesPainted; }

    // juce::CachedComponentImage
    void paint (juce::Graphics& g) override;
    bool invalidateAll() override;
    bool invalidate (const juce::Rectangle<int>& area) override;
    void releaseResources() override;

private:
    bool drawsAtWholePixels (juce::Graphics& g) const;
    void paintImage (int width, int height);
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    juce::Component& owner;
    juce::Image image;
    juce::RectangleList<int> directArea;
    bool valid = false;
    bool edgesAlone = false;
    int imagesPainted = 0;
    juce::SharedResourcePointer<SkinDb::SkinStoreInternal> skinStore;

    JUCE_DECLARE_NON_COPYABLE (UnscaledPaintCache)
};

} // namespace VantLib
