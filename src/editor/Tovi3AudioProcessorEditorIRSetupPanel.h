#pragma once

#include "editor/Tovi3AudioProcessorEditor.h"
#include "gui/impulse/ConvolutionLayoutPatchbay.h"

/** The routing patch bay with, under it, the choice of the seven standard routings. The box
    follows the stored routing (no selection when it matches none) without notifying, so only a
    choice of the user applies a layout.
*/
class Tovi3AudioProcessorEditor::IRSetupPanel : public VantLib::FoldableComponentContent,
                                                public juce::ComboBox::Listener
{
public:
    static constexpr int layoutBoxHeight = 30;

    explicit IRSetupPanel (Tovi3AudioProcessorEditor& owner);
    ~IRSetupPanel() override;

    void comboBoxChanged (juce::ComboBox* box) override;
    void resized() override;

    /** Selects the layout the stored routing equals. */
    void updateLayoutBox();

    /** Brings the editor's referenced-files view to the front, unless it is there already. */
    void showReferencedFiles();

    juce::ComboBox& getLayoutBox() noexcept { return layoutBox; }
    VantLib::ConvolutionLayoutPatchbay& getPatchBay() noexcept { return patchBay; }

private:
    void applySkin();

    VantLib::ScopedChangeListener listener{"IRSetupPanel"};
    juce::ComboBox layoutBox;
    VantLib::ConvolutionLayoutPatchbay patchBay;
    juce::SharedResourcePointer<VantLib::SkinDb::SkinStoreInternal> skin;
    Tovi3AudioProcessorEditor& editor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IRSetupPanel)
};
