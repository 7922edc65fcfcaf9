/*
 * Draws one entry of a popup menu: a filter icon on the left, its name beside it, and a rounded
 * outline if it is the current kind. The background colour is settled first, because the icon's
 * shade is chosen to stand out from it.
 */
#include "gui/equalizer/BasicFilterPopUpCustomComponent.h"

#include "equalizer/FilterTypes.h"
#include "gui/equalizer/EditorBrightness.h"
#include "gui/equalizer/FilterKindIcons.h"

namespace VantLib::Equalizer::GUI
{

// Passing true makes the menu trigger the item on a click, so no mouse handling is needed here.
BasicFilterPopUpCustomComponent::BasicFilterPopUpCustomComponent (int kindShown, bool isSelectedKind)
    : juce::PopupMenu::CustomComponent (true)
    , selected (isSelectedKind)
    , kind (kindShown)
{
}

BasicFilterPopUpCustomComponent::~BasicFilterPopUpCustomComponent() = default;

juce::String BasicFilterPopUpCustomComponent::getKindText (int kindShown)
{
    return kindShown == -1 ? juce::String ("none") : getKindGroupName (kindShown);
}

juce::Rectangle<int> BasicFilterPopUpCustomComponent::getIconArea (int, int height)
{
    return {5, 5, 100, height - 10};
}

juce::Rectangle<int> BasicFilterPopUpCustomComponent::getTextArea (int width, int height)
{
    // Starts where the icon column ends: at 250 x 40 the icon gets {5, 5, 100, 30} and the text
    // {105, 5, 140, 30}.
    return {105, 5, width - 110, height - 10};
}

void BasicFilterPopUpCustomComponent::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    const bool highlighted = isItemHighlighted();
    auto background = findColour (juce::PopupMenu::backgroundColourId);

    // An item that is not highlighted fills nothing; its background colour then merely decides the
    // icon's shade.
    if (highlighted)
    {
        background = findColour (juce::PopupMenu::highlightedBackgroundColourId);
        g.fillAll (background);
    }

    if (auto icon = createFilterKindIcon (kind, ! isLightForEditor (background)))
        if (icon->getWidth() >= 1 && icon->getHeight() >= 1)
            icon->drawWithin (g, getIconArea (w, h).toFloat(), juce::RectanglePlacement::centred, 1.0f);

    const auto textColour =
        findColour (highlighted ? juce::PopupMenu::highlightedTextColourId : juce::PopupMenu::textColourId);
    g.setColour (textColour);
    g.drawText (getKindText (kind), getTextArea (w, h), juce::Justification::centredLeft, false);

    if (selected)
    {
        // Leaves 2 pixels on both sides, so 250 becomes 246; sizes below 5 give 0 instead of a
        // negative length.
        const auto outlineSize = [] (int size) { return size < 5 ? 0.0f : (float) size - 4.0f; };
        g.setColour (textColour.withAlpha ((juce::uint8) 0xbf));
        g.drawRoundedRectangle (2.0f, 2.0f, outlineSize (w), outlineSize (h), 3.0f, 1.0f);
    }
}

void BasicFilterPopUpCustomComponent::getIdealSize (int& width, int& height)
{
    width = idealWidth;
    height = idealHeight;
}

} // namespace VantLib::Equalizer::GUI
