#pragma once

#include "gui/frame/FoldableComponentContent.h"
#include "gui/widgets/ParameterChoiceButton.h"
#include "gui/widgets/ParameterPanel.h"
#include "gui/widgets/ParameterSlider.h"
#include "reverb/Tovi3AudioProcessor.h"
#include "shared/ScopedChangeListener.h"
#include "shared/ScopedValueListener.h"
#include "skins/SkinStoreInternal.h"

#include <memory>

/** The content of the "Modulation" frame: where the modulation acts and which effect it is, in
    two combo boxes across the top; the insert position, start, depth and gain in a column at the
    left; the chosen effect's own rows (tremolo or random modulation) at the right. All but the
    gain (a host parameter) are properties of the main data's parameter settings. Message thread
    only.
*/
class ModulationPanel : public VantLib::FoldableComponentContent
{
public:
    enum Effect
    {
        noEffect = 1,
        tremoloEffect = 2,
        randomModulationEffect = 3
    };

    explicit ModulationPanel (Tovi3AudioProcessor& processorToUse);
    ~ModulationPanel() override;

    void resized() override;

    juce::ComboBox& getTargetBox() noexcept { return targetBox; }
    juce::ComboBox& getEffectBox() noexcept { return effectBox; }
    VantLib::ParameterChoiceButton& getInsertPositionButton() noexcept { return *insertPosition; }
    VantLib::ParameterSlider& getStartSlider() noexcept { return *startSlider; }
    VantLib::ParameterSlider& getDepthSlider() noexcept { return *depthSlider; }
    VantLib::ParameterSlider& getGainSlider() noexcept { return *gainSlider; }

    /** The chosen effect's panel, or null. */
    VantLib::ParameterPanel* getDropInPanel() const noexcept { return dropInPanel.get(); }

private:
    void bindSettings();
    void switchEffect();
    void styleComboBoxes();

    VantLib::ScopedChangeListener listener{"ModulationPanel"};
    VantLib::ScopedValueListener valueListener;
    juce::ComboBox targetBox, effectBox;
    Tovi3AudioProcessor& processor;
    VantLib::Settings& parameters;
    juce::OwnedArray<juce::Component> controls;
    VantLib::ParameterChoiceButton* insertPosition = nullptr;
    VantLib::ParameterSlider *startSlider = nullptr, *depthSlider = nullptr, *gainSlider = nullptr;
    juce::Value effectValue;
    int currentEffect = 0;
    std::unique_ptr<VantLib::ParameterPanel> dropInPanel;
    juce::SharedResourcePointer<VantLib::SkinDb::SkinStoreInternal> skinStore;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModulationPanel)
};
