/*
 * Passes images between a rendering and a showing thread as raw pointers in two rings. Ownership
 * moves with the pointer: a unique_ptr lets go only after a successful push, and takes over again
 * right after a pop.
 */
#include "gui/analyzer/BackgroundRenderingManager.h"

namespace VantLib
{
namespace
{
std::unique_ptr<juce::Image> makeImage (int width, int height)
{
    return std::make_unique<juce::Image> (juce::Image::ARGB, width, height, false, juce::SoftwareImageType());
}
} // namespace

juce::Image* BackgroundRenderingManager::takeNewestImage()
{
    if (readyImages.getNumReady() <= 0)
        return nullptr;

    // Recycling empties currentImage, so the first image popped below is not counted as skipped.
    // With A and B waiting, A becomes current, is then recycled as skipped, and B is returned.
    recycle (std::move (currentImage));

    juce::Image* ready = nullptr;

    while (readyImages.pop (ready))
    {
        if (currentImage != nullptr)
        {
            recycle (std::move (currentImage));
            ++imagesSkipped;
        }

        currentImage.reset (ready);
    }

    return currentImage.get();
}

void BackgroundRenderingManager::recycle (std::unique_ptr<juce::Image> image)
{
    if (image == nullptr)
        return;

    // When the ring is full, the unique_ptr keeps the image and deletes it on return.
    if (spareImages.push (image.get()))
        image.release();
    else
        ++imagesDropped;
}

std::unique_ptr<juce::Image> BackgroundRenderingManager::takeSpareImage (int width, int height)
{
    juce::Image* spare = nullptr;

    if (! spareImages.pop (spare))
    {
        ++imagesCreated;
        return makeImage (width, height);
    }

    std::unique_ptr<juce::Image> image (spare);

    if (image->getWidth() != width || image->getHeight() != height)
    {
        ++imagesResized;
        // The assignment deletes the ill-fitting image.
        image = makeImage (width, height);
    }

    return image;
}

void BackgroundRenderingManager::offerReadyImage (std::unique_ptr<juce::Image> image)
{
    if (readyImages.push (image.get()))
        image.release();
    else
        ++imagesDropped;
}

} // namespace VantLib
