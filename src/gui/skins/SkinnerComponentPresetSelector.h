#pragma once

#include "gui/skins/SkinnerComponent.h"
#include "gui/widgets/OptionsButton.h"

namespace VantLib
{

/** One row of the skin editor's presets: a tick box, the preset's name with its marks and an
    options button with a menu to delete, reorder or export the preset. An empty name stands for
    the code-default colours ("Default"). A click selects the row's preset. The row holds no state
    of its own: it reads the client record each time it paints or acts, and asks its owner to
    rebuild the rows as the last step of an action, since that deletes it.
*/
class SkinnerComponent::PresetSelector : public juce::Component, private juce::Button::Listener
{
public:
    enum MenuResult
    {
        deleteItem = 1,
        moveUpItem = 2,
        moveDownItem = 3,
        exportItem = 4
    };

    PresetSelector (const juce::String& presetName, SkinnerComponent& owner);
    ~PresetSelector() override;

    const juce::String& getPresetName() const noexcept { return name; }

    /** What the row shows: "Default", the name, or the name and " (factory preset)"; then "*"
        when it is the selected preset and the colours were changed since. */
    juce::String getText();

    /** The options menu as this row offers it. */
    juce::PopupMenu createMenu();

    /** Acts on a result of the options menu (0, dismissed, and unknown results do nothing). */
    void handleMenuResult (int result);

    OptionsButton& getOptionsButton() noexcept { return optionsButton; }

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void buttonClicked (juce::Button*) override;

    bool isSelected();
    bool isUserPreset();
    void movePreset (int offset);
    void exportToClipboard();
    void requestRefresh();

    OptionsButton optionsButton;
    const juce::String name;
    SkinnerComponent& owner;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetSelector)
};

} // namespace VantLib
