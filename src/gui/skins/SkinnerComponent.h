#pragma once

#include "core/SkinDbClientDescription.h"
#include "gui/looks/VantLookAndFeel.h"
#include "gui/skins/ColourAdjustment.h"
#include "gui/widgets/CategoryArrangerComponent.h"
#include "gui/widgets/ColourSelectorBox.h"
#include "gui/widgets/NonModalInputBox.h"

namespace VantLib
{

/** The skin editor of one client of the skin store, in tabs: its presets (pick, add, reorder,
    delete, export), one colour field per colour of its groups that the GUI uses, and whole-skin
    transforms. It keeps no colours of its own: everything is read from and written to the store,
    so every window of the process follows. The colour rows are fixed at construction; the preset
    rows are rebuilt on refreshPresetsCommand. Message thread only.
*/
class SkinnerComponent : public CategoryArrangerComponent,
                         private juce::ChangeListener,
                         private juce::Button::Listener
{
public:
    class PresetSelector;

    enum CategoryId
    {
        coloursCategory = 1,
        presetsCategory = 2,
        transformCategory = 3,
        adjustCategory = 4
    };

    enum Command
    {
        addPresetCommand = 1,
        refreshPresetsCommand = 2,
        cancelNameCommand = -1
    };

    explicit SkinnerComponent (const SkinDbClientDescription& description);
    ~SkinnerComponent() override;

    /** Rebuilds the preset rows from the client's preset list; the Default row stays. */
    void updatePresetList();

    SkinDb::SkinStoreInternal& getStore() noexcept { return *store; }
    const SkinDbClientDescription& getDescription() const noexcept { return description; }
    SkinDb::SkinStoreInternal::ClientRecord& getClient() { return store->getClient (description.clientId); }

    const juce::OwnedArray<ColourSelectorBox>& getColourFields() const noexcept { return colourFields; }
    PresetSelector& getDefaultRow() noexcept { return *defaultRow; }
    const juce::OwnedArray<PresetSelector>& getPresetRows() const noexcept { return presetRows; }
    NonModalInputBox& getNameBox() noexcept { return nameBox; }

    /** The rows of the "Adjust" category: "Colour (Lab)", "Luminance (Lab)", "Hue", "Saturation". */
    const juce::OwnedArray<juce::Slider>& getAdjustSliders() const noexcept { return adjustSliders; }

    void handleCommandMessage (int commandId) override;
    void itemShown (juce::Component*) override {}

private:
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void buttonClicked (juce::Button* button) override;

    void addColourRows();
    void addPresetRows();
    void addTransformRows();
    void addAdjustRows();
    void addPresetRow (PresetSelector& row);

    void colourEdited (const ColourSelectorBox& field);
    void followStore();
    void repaintPresetRows();
    void addPresetFromNameBox();
    void adjustmentChanged();
    ColourAdjustment getAdjustment() const;

    juce::OwnedArray<ColourSelectorBox> colourFields;
    std::unique_ptr<PresetSelector> defaultRow;
    juce::OwnedArray<PresetSelector> presetRows;
    juce::TextButton addPresetButton{"Add new Preset"};
    juce::TextButton resetButton{"Reset"};
    juce::OwnedArray<juce::TextButton> transformButtons;
    juce::OwnedArray<juce::Slider> adjustSliders;
    juce::SharedResourcePointer<SkinDb::SkinStoreInternal> store;
    const SkinDbClientDescription description;
    NonModalInputBox nameBox;
    VantLookAndFeel look;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SkinnerComponent)
};

} // namespace VantLib
