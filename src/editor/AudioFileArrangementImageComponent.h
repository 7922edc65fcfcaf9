#pragma once

#include "editor/BackgroundPictureReader.h"
#include "gui/impulse/ArrangementReadRetry.h"
#include "impulse/AudioFileArrangement.h"
#include "shared/ScopedChangeListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace VantLib
{

/** The picture of the impulse in use: the one stored in its file, or else a JPEG or PNG file
    beside it; a grey gradient when there is none. The picture covers the whole component, cut at
    two sides. It is looked up again when the arrangement's files change (not when only the
    stored picture does: whoever rewrites the file calls updateImage): the files to read are taken
    as soon as the arrangement's lock is free (ArrangementReadRetry), and read and decoded by a
    BackgroundPictureReader, so a read that never ends holds up neither a later look-up nor the
    component's destruction; the message thread shows the newest look-up's picture when it is
    done. Message thread only.
*/
class AudioFileArrangementImageComponent : public juce::Component
{
public:
    explicit AudioFileArrangementImageComponent (AudioFileArrangement& arrangementToShow);
    ~AudioFileArrangementImageComponent() override;

    /** Called from mouseDown. */
    std::function<void (const juce::MouseEvent&)> onMouseDown;

    /** Called after every updateImage. */
    std::function<void()> onImageChanged;

    /** Looks the picture up again and repaints when the look-up is done. */
    void updateImage();

    /** Whether a look-up has not yet shown its picture. */
    bool isLookUpPending() const noexcept { return reader.isPending() || imageRead.isRetryPending(); }

    /** The reader of the look-ups (tests step its retries). */
    BackgroundPictureReader& getReader() noexcept { return reader; }

    /** The picture shown; null when there is none. */
    const juce::Image& getImage() const noexcept { return image; }

    /** The files a look-up reads: the first impulse file that resolves (its stored picture) and
        the first distinct file path (the pictures beside it). Taken under the arrangement's lock. */
    struct ImageSource
    {
        juce::String storedIn, besides;
    };

    static ImageSource findImageSource (const AudioFileArrangement& arrangement);

    /** The stored picture bytes when there are any (none from one to four bytes, or from bytes
        that do not decode); else the first candidate file beside the first impulse file: the
        same name with ".jpg", with ".png", then the first visible "*.jpg;*.png" of its folder.
        Reads files: any thread. */
    static juce::Image readImage (const ImageSource& source);

    /** readImage of the arrangement's files, on the calling thread. */
    static juce::Image lookUpImage (const AudioFileArrangement& arrangement);

    static constexpr juce::uint32 gradientTop = 0xff808080, gradientBottom = 0xff555555;

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;

private:
    void arrangementChanged();
    void startLookUp();
    void showPicture (juce::Image picture);

    juce::Image image;
    AudioFileArrangement& arrangement;
    BackgroundPictureReader reader{[this] (juce::Image picture) { showPicture (std::move (picture)); }};
    ArrangementReadRetry imageRead;
    ScopedChangeListener listener{"AudioFileArrangementImageComponent"};
    juce::int64 lastHashCode = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioFileArrangementImageComponent)
};

} // namespace VantLib
