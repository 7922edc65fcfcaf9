#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace VantLib
{

/** The notice strip: a 50-pixel strip near the bottom of the editor that shows one short notice,
    fading in when it appears and out when it goes. A click on it sends it away at once. What it
    shows and for how long is the message relay's business. Message thread only.
*/
class AdHocMessageBox : public juce::Component
{
public:
    static constexpr int fadeMs = 500;
    static constexpr int height = 50;

    AdHocMessageBox();

    /** Shows the text; a strip that is hidden (or not yet fully faded in) fades in. */
    void showNotice (const juce::String& newText);

    /** Fades the strip out when it is showing; it is hidden at once either way. */
    void fadeOut();

    const juce::String& getText() const noexcept { return text; }
    juce::ComponentAnimator& getAnimator() noexcept { return animator; }

    /** Where the strip goes over an owner of the given size: as wide as the message box and
        centred like it, 100 pixels above the owner's bottom. */
    static juce::Rectangle<int> getAreaWithin (int ownerWidth, int ownerHeight);

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics& g) override;

private:
    juce::String text;
    juce::ComponentAnimator animator;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AdHocMessageBox)
};

} // namespace VantLib
