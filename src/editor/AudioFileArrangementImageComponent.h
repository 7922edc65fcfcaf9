#pragma once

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
    stored picture does: whoever rewrites the file calls updateImage), as soon as the
    arrangement's lock is free (ArrangementReadRetry). Message thread only.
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

    /** Looks the picture up again and repaints, at once or when the arrangement's lock is free. */
    void updateImage();

    /** The picture shown; null when there is none. */
    const juce::Image& getImage() const noexcept { return image; }

    /** The stored picture bytes when there are any (none from one to four bytes, or from bytes
        that do not decode); else the first candidate file beside the first impulse file: the
        same name with ".jpg", with ".png", then the first visible "*.jpg;*.png" of its folder. */
    static juce::Image lookUpImage (const AudioFileArrangement& arrangement);

    static constexpr juce::uint32 gradientTop = 0xff808080, gradientBottom = 0xff555555;

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;

private:
    void arrangementChanged();

    juce::Image image;
    AudioFileArrangement& arrangement;
    ArrangementReadRetry imageRead;
    ScopedChangeListener listener{"AudioFileArrangementImageComponent"};
    juce::int64 lastHashCode = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioFileArrangementImageComponent)
};

} // namespace VantLib
