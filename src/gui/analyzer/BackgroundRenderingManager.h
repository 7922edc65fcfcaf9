#pragma once

#include "core/CircularFIFOOwned.h"

#include <juce_graphics/juce_graphics.h>

#include <atomic>
#include <memory>

namespace VantLib
{

/** The image queues of a display that renders on a thread of its own: finished images travel to
    the thread that shows them, shown ones travel back for reuse. Each ring has one producer and
    one consumer and no lock.

    Up to two finished images wait, so that two frames finished between two paints are both
    queued and the paint shows the newer one, skipping the older; a third waits for room.
*/
class BackgroundRenderingManager
{
public:
    BackgroundRenderingManager() = default;
    virtual ~BackgroundRenderingManager() = default;

    // Showing side ------------------------------------------------------------

    /** Takes the newest finished image as the current one (recycling the previous current image
        and skipping older finished ones) and returns it; null, with the current image kept, when
        nothing new waits. */
    juce::Image* takeNewestImage();

    /** The image being shown, or null. */
    juce::Image* getCurrentImage() const noexcept { return currentImage.get(); }

    // Rendering side ----------------------------------------------------------

    /** A spare image of the given size: a recycled one, one made anew when its size no longer
        fits, or a new one when none is spare. Its pixels are left as they are. */
    std::unique_ptr<juce::Image> takeSpareImage (int width, int height);

    /** Whether a finished image can be queued now. */
    bool hasRoomForReadyImage() const noexcept { return readyImages.getFreeSpace() >= 2; }

    /** Queues a finished image, or drops it when there is no room. */
    void offerReadyImage (std::unique_ptr<juce::Image> image);

    // Informative counters, read for the statistics line.
    std::atomic<int> imagesCreated{0};
    std::atomic<int> imagesDropped{0};
    std::atomic<int> imagesResized{0};
    std::atomic<int> imagesSkipped{0};

    static constexpr int readyImageSlots = 3;
    static constexpr int spareImageSlots = 6;

private:
    void recycle (std::unique_ptr<juce::Image> image);

    using ImageRing = CircularFIFOOwned<juce::Image*, juce::DummyCriticalSection, juce::DummyCriticalSection>;

    std::unique_ptr<juce::Image> currentImage;
    ImageRing readyImages{readyImageSlots};
    ImageRing spareImages{spareImageSlots};

    JUCE_DECLARE_NON_COPYABLE (BackgroundRenderingManager)
};

} // namespace VantLib
