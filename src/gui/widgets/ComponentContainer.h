#pragma once

#include "skins/SkinColourReference.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace VantLib
{

/** Frames one content component: a margin, a background drawn in the skin colour in one of four
    styles, an inset inside the background, an optional title strip, and the content filling the
    inset area or fitted at a fixed aspect ratio. The content may be null or die first.
*/
class ComponentContainer : public juce::Component
{
public:
    enum BackgroundStyle
    {
        tab = 2,
        bevel = 3,
        pressedTab = 4,
        gradient = 5
    };

    struct Settings
    {
        /** Fit the content at aspectRatio (width / height), centred; the title height is then
            not reserved. */
        bool keepAspectRatio = false;
        double aspectRatio = 1.0;

        /** Between the background's edge and the content and title. */
        juce::BorderSize<int> contentInset;

        /** Between the container's edge and the background. */
        juce::BorderSize<int> backgroundMargin;

        /** A BackgroundStyle; any other value draws no background. */
        int backgroundStyle = 0;

        /** Height of the lighter band at the top of the tab and gradient backgrounds. */
        float highlightFadeLength = 0.0f;

        juce::String title;
        float titleHeight = 0.0f;
        int titleJustification = juce::Justification::centred;

        juce::Identifier backgroundColourId;
        juce::Colour backgroundFallback = juce::Colours::lightgrey;
    };

    /** Shows a content owned elsewhere (may be null). */
    ComponentContainer (juce::Component* contentToShow, const Settings& settings);
    ~ComponentContainer() override;

    juce::Component* getContent() const noexcept { return content.get(); }
    juce::Colour getBackgroundColour() const noexcept { return backgroundColour.getColour(); }

    /** The lighter tone at the top of the gradient background: the colour 25 L* units lighter. */
    static juce::Colour getGradientHighlight (juce::Colour colour);

    void paint (juce::Graphics&) override;
    void resized() override;

protected:
    ComponentContainer (std::unique_ptr<juce::Component> contentToOwn, const Settings& settings);

private:
    ComponentContainer (juce::Component* contentToShow, bool owns, const Settings& settings);

    void show();
    void paintBackground (juce::Graphics&, juce::Rectangle<float> area, juce::Colour colour);
    void paintGradient (juce::Graphics&, juce::Rectangle<float> area, juce::Colour colour) const;

    const double aspectRatio;
    juce::WeakReference<juce::Component> content;
    const bool ownsContent;
    const bool keepAspectRatio;
    const juce::BorderSize<int> contentInset;
    const juce::BorderSize<int> backgroundMargin;
    const float highlightFadeLength;
    const juce::String title;
    const float titleHeight;
    const int backgroundStyle;
    SkinColourReference backgroundColour;
    const int titleJustification;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ComponentContainer)
};

} // namespace VantLib
