/*
 * Lays the preset panel and the description card over the editor and decides which clicks the
 * overlay takes. JUCE asks hitTest() first; a click accepted there that no child handles arrives
 * in mouseDown(), which closes the overlay.
 */
#include "gui/frame/PresetTreeContainer.h"

#include "gui/frame/StandardBasicGuiElements.h"
#include "gui/frame/StandardTopComponent.h"

namespace VantLib
{

// The description refers to the panel's preset box and clears its callback when destroyed, so the
// panel has to be declared first.
PresetTreeContainer::PresetTreeContainer (VantAudioProcessor& processor, StandardBasicGuiElements& frameToUse)
    : switcher (frameToUse.switcher)
    , panel (processor)
    , description (processor, panel.getPresetBox())
    , frame (frameToUse)
{
    addAndMakeVisible (panel);
    addChildComponent (description);
}

juce::Rectangle<int> PresetTreeContainer::getPresetControlsArea()
{
    auto* topBar = frame.topBar.get();

    if (topBar == nullptr)
        return {};

    juce::Rectangle<int> area;

    // Starts from the first button's bounds, as a union with the empty rectangle would take in the
    // origin.
    for (auto* button : topBar->getPresetControls())
        area = area.isEmpty() ? button->getBounds() : area.getUnion (button->getBounds());

    return getLocalArea (topBar, area);
}

bool PresetTreeContainer::hitTest (int x, int y)
{
    if (panel.getBounds().contains (x, y))
        return true;

    if (getPresetControlsArea().contains (x, y))
        return false;

    return ! (frame.clickThroughTest != nullptr && frame.clickThroughTest (x, y));
}

void PresetTreeContainer::mouseDown (const juce::MouseEvent&)
{
    // The overlay is the one showing, so this slides it away.
    switcher.showComponent (this);
}

void PresetTreeContainer::resized()
{
    const int w = getWidth();
    const int h = getHeight();

    auto panelWidth = w / 2 >= minimumPanelWidth + 1 ? w / 2 : minimumPanelWidth;
    // Keeps 40 pixels beside the panel: a width of 800 gives 400, 300 gives the minimum 200, and
    // 200 gives 160.
    panelWidth = juce::jlimit (0, juce::jmax (0, w - 40), panelWidth);
    panel.setBounds (w - panelWidth - 5, frame.topBarHeight, panelWidth,
                     juce::jmax (0, h - frame.topBarHeight - 20));

    const auto gap = panel.getX() - 40;
    const auto descriptionWidth = juce::jmin (gap, 300);
    const auto descriptionHeight = juce::jmin (panel.getHeight(), 400);
    description.setBounds ((gap - descriptionWidth) / 2 + 20,
                           panel.getY() + (panel.getHeight() - descriptionHeight) / 2,
                           juce::jmax (descriptionWidth, 0), juce::jmax (descriptionHeight, 0));
}

} // namespace VantLib
