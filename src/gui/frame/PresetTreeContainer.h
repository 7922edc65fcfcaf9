#pragma once

#include "gui/frame/PresetDescription.h"
#include "gui/frame/PresetTreeContainerInside.h"
#include "gui/widgets/ComponentSwitcher.h"

namespace VantLib
{

class StandardBasicGuiElements;

/** The preset overlay that the frame slides over the editor: the preset panel at the right below
    the top bar and the preset description centred in the space left of it. Elsewhere the editor
    shows through; a click there closes the overlay, except on the top bar's preset controls (they
    stay usable) and where the editor's click-through test lets the click pass to the editor.
*/
class PresetTreeContainer : public juce::Component
{
public:
    static constexpr int minimumPanelWidth = 200;

    PresetTreeContainer (VantAudioProcessor& processor, StandardBasicGuiElements& frameToUse);

    PresetTreeContainerInside& getPanel() noexcept { return panel; }
    PresetDescription& getDescription() noexcept { return description; }
    PluginPresetBox& getPresetBox() noexcept { return panel.getPresetBox(); }

    bool hitTest (int x, int y) override;
    void mouseDown (const juce::MouseEvent&) override;
    void resized() override;

private:
    /** The top bar's previous, name and next buttons, in this component's coordinates. */
    juce::Rectangle<int> getPresetControlsArea();

    ComponentSwitcher& switcher;
    PresetTreeContainerInside panel;
    PresetDescription description;
    StandardBasicGuiElements& frame;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetTreeContainer)
};

} // namespace VantLib
