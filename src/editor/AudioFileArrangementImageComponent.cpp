/*
 * Finds the picture that belongs to an impulse, decodes it away from the message thread and paints
 * it. A changed hash code of the arrangement, or a direct updateImage call, goes through imageRead
 * to startLookUp, which copies two paths under the item lock and hands them to reader. The static
 * readImage works from those copies alone; showPicture then stores the result, calls
 * onImageChanged and repaints. Until that moment the previous picture stays on screen.
 */
#include "editor/AudioFileArrangementImageComponent.h"

#include "editor/ImpulsePictureFiles.h"

namespace VantLib
{
namespace
{
juce::File findPictureBeside (const juce::File& impulseFile)
{
    // The order matters: beside Hall.wav, Hall.jpg wins over Hall.png.
    for (const auto* extension : {".jpg", ".png"})
        if (const auto sibling = impulseFile.withFileExtension (extension); sibling.existsAsFile())
            return sibling;

    // The first visible match ends the walk, whether it decodes or not.
    for (const auto& entry : juce::RangedDirectoryIterator (impulseFile.getParentDirectory(), false,
                                                            "*.jpg;*.png", juce::File::findFiles))
        if (! entry.isHidden())
            return entry.getFile();

    return {};
}
} // namespace

AudioFileArrangementImageComponent::AudioFileArrangementImageComponent (
    AudioFileArrangement& arrangementToShow)
    : arrangement (arrangementToShow)
    , imageRead (arrangementToShow, [this] { startLookUp(); })
{
    listener.listenTo (arrangement, [this] { arrangementChanged(); });
    // Asks for the first look-up. lastHashCode starts at 0, so a hash code of 0 counts as
    // unchanged and starts none.
    arrangementChanged();
}

AudioFileArrangementImageComponent::~AudioFileArrangementImageComponent()
{
    listener.removeAllBroadcasters();
}

void AudioFileArrangementImageComponent::arrangementChanged()
{
    const auto hashCode = arrangement.getHashCode();

    if (hashCode == lastHashCode)
        return;

    lastHashCode = hashCode;
    updateImage();
}

void AudioFileArrangementImageComponent::updateImage()
{
    imageRead.run();
}

void AudioFileArrangementImageComponent::startLookUp()
{
    // The capture runs findImageSource here, on the calling thread. The function handed over holds
    // only the two strings and no pointer to this component, because it may still run after the
    // component is gone.
    reader.read ([source = findImageSource (arrangement)] { return readImage (source); });
}

void AudioFileArrangementImageComponent::showPicture (juce::Image picture)
{
    image = std::move (picture);

    if (onImageChanged)
        onImageChanged();

    repaint();
}

AudioFileArrangementImageComponent::ImageSource
AudioFileArrangementImageComponent::findImageSource (const AudioFileArrangement& arrangement)
{
    // One lock around both calls, so that no other holder of it can change the arrangement between
    // the two paths.
    const juce::ScopedLock sl (arrangement.getItemLock());
    return {arrangement.getImpulseImagePath(), arrangement.getDistinctFilePaths()[0]};
}

juce::Image AudioFileArrangementImageComponent::readImage (const ImageSource& source)
{
    if (source.storedIn.isNotEmpty())
        if (const auto stored = readImpulseImage (juce::File (source.storedIn)); ! stored.isEmpty())
            return stored.getSize() > 4 ? ImpulsePictureFiles::decode (stored) : juce::Image();

    if (! juce::File::isAbsolutePath (source.besides))
        return {};

    if (const auto picture = findPictureBeside (juce::File (source.besides)); picture != juce::File())
        return ImpulsePictureFiles::loadPictureFile (picture);

    return {};
}

juce::Image AudioFileArrangementImageComponent::lookUpImage (const AudioFileArrangement& arrangement)
{
    return readImage (findImageSource (arrangement));
}

void AudioFileArrangementImageComponent::paint (juce::Graphics& g)
{
    if (! image.isValid())
    {
        g.setGradientFill (juce::ColourGradient (juce::Colour (gradientTop), 0.0f, 0.0f,
                                                 juce::Colour (gradientBottom), 0.0f, (float) getHeight(),
                                                 false));
        g.fillAll();
        return;
    }

    const auto w = (float) getWidth(), h = (float) getHeight();
    const auto iw = (float) image.getWidth(), ih = (float) image.getHeight();
    // The larger ratio fills both directions. A 100 x 100 picture in a 200 x 100 component gets
    // max (2, 1) = 2, is drawn 200 x 200 and moved by (100 - 200) / 2 = -50 vertically, which cuts
    // 50 pixels at the top and at the bottom.
    const auto scale = juce::jmax (w / iw, h / ih);
    g.drawImageTransformed (image, juce::AffineTransform::scale (scale).translated ((w - iw * scale) / 2.0f,
                                                                                    (h - ih * scale) / 2.0f));
}

void AudioFileArrangementImageComponent::mouseDown (const juce::MouseEvent& e)
{
    if (onMouseDown)
        onMouseDown (e);
}

} // namespace VantLib
