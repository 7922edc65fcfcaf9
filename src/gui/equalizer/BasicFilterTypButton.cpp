/*
 * Paints a button that shows the icon of a filter kind, or the word "none" when there is no icon
 * for it. The toggle state picks the background, and the background's brightness picks a light or
 * dark icon or text.
 */
#include "gui/equalizer/BasicFilterTypButton.h"

#include "gui/equalizer/EditorBrightness.h"
#include "gui/equalizer/FilterKindIcons.h"

namespace VantLib::Equalizer::GUI
{

BasicFilterTypButton::BasicFilterTypButton (int filterTypeParameter)
    : juce::Button ("BasicFilterTypButton")
{
    setParameterIndex (filterTypeParameter);
}

BasicFilterTypButton::~BasicFilterTypButton() = default;

void BasicFilterTypButton::setKind (int newKind)
{
    // Setting the same kind again costs no repaint, so callers may pass it on each update.
    if (newKind != kind)
    {
        kind = newKind;
        repaint();
    }
}

juce::Colour BasicFilterTypButton::getBackgroundColour() const
{
    return findColour (getToggleState() ? juce::TextButton::buttonOnColourId
                                        : juce::TextButton::buttonColourId);
}

void BasicFilterTypButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto background = getBackgroundColour();
    getLookAndFeel().drawButtonBackground (g, *this, background, highlighted, down);

    const bool dark = ! isLightForEditor (background);

    if (auto icon = createFilterKindIcon (kind, dark))
    {
        // A margin of 5 pixels all round; while the button is held down the icon sits 1 pixel
        // lower.
        const juce::Rectangle<float> area (5.0f, 5.0f + (down ? 1.0f : 0.0f), (float) getWidth() - 10.0f,
                                           (float) getHeight() - 10.0f);
        icon->drawWithin (g, area, juce::RectanglePlacement::centred, 1.0f);
        return;
    }

    g.setColour (dark ? juce::Colours::white : juce::Colours::black);
    g.drawText ("none", getLocalBounds(), juce::Justification::centred, true);
}

} // namespace VantLib::Equalizer::GUI
