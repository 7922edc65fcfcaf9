#pragma once

#include "editor/Tovi3AudioProcessorEditor.h"
#include "gui/impulse/ArrangementReadRetry.h"
#include "gui/widgets/QLayout.h"
#include "skins/SkinColourIds.h"

/** The expert panel at the editor's side, shown by the corner gesture: the settings of the
    kernel builder's impulse analysis ("Expert Settings") and the attributes of the loaded impulse
    file ("IR Attributes") with a button that writes them back into the file.

    Every control refers to its settings property through a juce::Value, so an edit writes the
    property at once and a change of the property moves the control. A key that is absent shows
    its default and stays absent until the user sets it. The bindings are made again whenever the settings
    replace their whole tree. Message thread only.
*/
class Tovi3AudioProcessorEditor::SidePanel : public juce::Component
{
public:
    explicit SidePanel (Tovi3AudioProcessorEditor& owner);
    ~SidePanel() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    static constexpr const char* resaveText = "Re-save Impulse File ";
    static constexpr int descriptionHeight = 60;

    //==============================================================================
    // What the tests look at
    juce::Slider& getWindowSizeSlider() noexcept { return windowSizeSlider; }
    juce::Slider& getPeakDistanceSlider() noexcept { return peakDistanceSlider; }
    juce::Slider& getThresholdSlider() noexcept { return thresholdSlider; }
    juce::ComboBox& getAutoGainMethodBox() noexcept { return autoGainMethodBox; }
    juce::Slider& getCompensationDelaySlider() noexcept { return compensationDelaySlider; }
    juce::ToggleButton& getTaloToggle() noexcept { return taloToggle; }
    juce::ToggleButton& getTaloNatureToggle() noexcept { return taloNatureToggle; }
    juce::ToggleButton& getTaloRetroToggle() noexcept { return taloRetroToggle; }
    juce::TextButton& getResaveButton() noexcept { return resaveButton; }
    juce::Label& getDescriptionLabel() noexcept { return descriptionLabel; }

private:
    struct ExpertSlider
    {
        const char* caption;
        juce::Slider SidePanel::*slider;
        const char* key;
        double minimum, maximum, step;
        const char* suffix;
        double absentValue;
    };

    struct Attribute
    {
        juce::ToggleButton SidePanel::*toggle;
        const char* key;
    };

    static const ExpertSlider expertSliders[4];
    static const Attribute attributeToggles[3];

    void addCaption (const juce::String& text, bool bold);
    void bindExpertSettings();
    void bindAttributes();
    void updateAttributeAccess();
    /** Enables the re-save button by checkCanResave, at once or as soon as the arrangement's
        lock is free. */
    void updateResaveButton();
    void readResaveAccess();
    void resaveImpulse();
    void applySkin();
    VantLib::ConvolutionPluginV2_MainData& getMainData();

    juce::Slider windowSizeSlider, peakDistanceSlider, thresholdSlider;
    juce::ComboBox autoGainMethodBox{"AutoGainMethod"};
    juce::Slider compensationDelaySlider;
    juce::ToggleButton taloToggle{"TALO"}, taloNatureToggle{"TALO nature"}, taloRetroToggle{"TALO retro"};
    juce::TextButton resaveButton{resaveText};
    juce::Label descriptionLabel;
    VantLib::QLayout rowLayout;
    juce::OwnedArray<juce::Component> captions;
    Tovi3AudioProcessorEditor& editor;
    VantLib::ScopedChangeListener listener{"Tovi3AudioProcessorEditor::SidePanel"};
    VantLib::ArrangementReadRetry resaveRead{editor.getReverbProcessor().getMainData().getArrangement(),
                                             [this] { readResaveAccess(); }};
    VantLib::SkinColourReference backgroundColour{VantLib::SkinColourIds::FlatDesign__Surface_Gradient_2};
    VantLib::SkinColourReference gradientTopColour{
        VantLib::SkinColourIds::FlatDesign__Foldable_Panel_Gradient_1};
    VantLib::SkinColourReference gradientBottomColour{
        VantLib::SkinColourIds::FlatDesign__Foldable_Panel_Gradient_2};
    juce::SharedResourcePointer<VantLib::SkinDb::SkinStoreInternal> skin;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SidePanel)
};
