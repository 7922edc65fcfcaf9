#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace VantLib
{

/** Shows one content component zoomed by a uniform factor: the content is laid out at the
    container's size divided by the factor and drawn through a scale transform, and keeps its size
    while that size times the factor (truncated) is the container's, so that a zoom loses no pixel.
    Every other size lays the content out again, but for the host's answer to a zoom whose size
    was asked of a host: that answer keeps the content's size when it is up to
    hostAnswerTolerance pixels off the zoom's size (a host's rounding) or the container's size
    from before the zoom (a host that refuses it). A size asked of the host at an unchanged factor
    awaits its answer the same way. The answer is the first other size after the zoom, or the size
    the host gives the window holding the container (hostAnswered), whichever comes first; an
    exact answer ends the tolerance too, but for a refusal: the first other size after the zoom
    keeps the content's size when it is the one from before the zoom, even after an exact answer
    (a host whose window gives the old size back later). The owner sets the factor before it
    sizes the container for it, to the content's unscaled size times the factor. A factor of 0 or
    less (or not a number) is kept but neither scales nor lays out the content.
*/
class ScalableContainer : public juce::Component, private juce::AsyncUpdater
{
public:
    /** Owns the content. */
    explicit ScalableContainer (std::unique_ptr<juce::Component> contentToOwn);

    /** Shows a content owned elsewhere, which must outlive the container. */
    explicit ScalableContainer (juce::Component& contentToShow);

    ~ScalableContainer() override;

    /** How far, in pixels of the container, a host's answer to a zoom may be off its size. */
    static constexpr int hostAnswerTolerance = 8;

    void setScaleFactor (float newScale, bool sizeAskedOfHost = false);
    float getScaleFactor() const noexcept { return scale; }

    juce::Component* getContent() const noexcept { return content; }

    void resized() override;

    /** The host has given the window that holds the container a size: after a zoom asked of the
        host, that was its answer, and once the content has seen its size (after what the message
        being handled does), later sizes are laid out to the pixel (but for a refusal). */
    void hostAnswered();

    /** Whether the next size other than the zoom's is still taken as the host's answer to it (a
        refusal, the size from before the zoom, is taken until the first other size). */
    bool isAwaitingHostAnswer() const noexcept { return awaitsHostAnswer; }

    /** While one exists, the container's own resizes leave the content alone (steps a host is
        shown on the way to a size); the content is laid out when the last one goes. */
    class ContentSizeHold
    {
    public:
        explicit ContentSizeHold (ScalableContainer& containerToHold);
        ~ContentSizeHold();

    private:
        juce::Component::SafePointer<ScalableContainer> container;

        JUCE_DECLARE_NON_COPYABLE (ContentSizeHold)
    };

private:
    void show (juce::Component* contentToShow);
    void handleAsyncUpdate() override;
    bool scales() const noexcept;

    std::unique_ptr<juce::Component> ownedContent;
    juce::Component* content = nullptr;
    float scale = -1.0f;
    juce::Point<int> sizeBeforeZoom;
    bool awaitsHostAnswer = false;
    bool mayBeRefused = false;
    int contentSizeHolds = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScalableContainer)
};

} // namespace VantLib
