#include "editor/AudioFileArrangementImageComponent.h"

#include "editor/ImpulsePictureFiles.h"

namespace VantLib
{
namespace
{
juce::File findPictureBeside (const juce::File& impulseFile)
{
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
    , imageRead (arrangementToShow,
                 [this]
                 {
                     image = lookUpImage (arrangement);

                     if (onImageChanged)
                         onImageChanged();

                     repaint();
                 })
{
    listener.listenTo (arrangement, [this] { arrangementChanged(); });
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

juce::Image AudioFileArrangementImageComponent::lookUpImage (const AudioFileArrangement& arrangement)
{
    if (const auto stored = arrangement.getImpulseImage(); ! stored.isEmpty())
        return stored.getSize() > 4 ? ImpulsePictureFiles::decode (stored) : juce::Image();

    const auto path = arrangement.getDistinctFilePaths()[0];

    if (! juce::File::isAbsolutePath (path))
        return {};

    if (const auto picture = findPictureBeside (juce::File (path)); picture != juce::File())
        return ImpulsePictureFiles::loadPictureFile (picture);

    return {};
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
