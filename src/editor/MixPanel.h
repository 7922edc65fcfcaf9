#pragma once

#include "gui/analyzer/VuMeterArrayComponent.h"
#include "gui/frame/FoldableComponentContent.h"
#include "gui/widgets/IconButtons.h"
#include "gui/widgets/VolumeParameterFader.h"
#include "reverb/Tovi3AudioProcessor.h"
#include "shared/ScopedButtonListener.h"
#include "shared/ScopedChangeListener.h"
#include "skins/SkinColourIds.h"
#include "skins/SkinColourReference.h"
#include "skins/SkinStoreInternal.h"

/** The "Mix" panel: a fader and a level meter each for the dry and the wet signal, an on/off
    button under each meter ("Dry Off", "Wet Off") and the auto-gain toggle, which shows the gain
    the impulse gets. The editor's timer feeds the meters (updateMeters). Message thread only.
*/
class MixPanel : public VantLib::FoldableComponentContent
{
public:
    explicit MixPanel (Tovi3AudioProcessor& processor);
    ~MixPanel() override;

    void resized() override;
    void paint (juce::Graphics&) override {}
    void paintHeader (juce::Graphics& g, juce::Rectangle<int> headerStrip) override;

    /** The meters take the dry and the wet levels the audio thread measured. */
    void updateMeters();

    /** The toggle's text for a linear auto-gain factor: "Autogain " and the gain in dB; a factor
        that is 0 or less, or no number, reads as minus infinity. */
    static juce::String getAutoGainText (float factor);

    /** Shows the factor on the toggle (repainted only when the text changed). */
    void showAutoGain (float factor);

    VantLib::VuMeterArrayComponent& getDryMeter() noexcept { return *dryMeter; }
    VantLib::VuMeterArrayComponent& getWetMeter() noexcept { return *wetMeter; }
    VantLib::OnOffButton& getDryButton() noexcept { return dryButton; }
    VantLib::OnOffButton& getWetButton() noexcept { return wetButton; }
    VolumeParameterFader& getDryFader() noexcept { return *dryFader; }
    VolumeParameterFader& getWetFader() noexcept { return *wetFader; }
    juce::ToggleButton& getAutoGainToggle() noexcept { return *autoGainToggle; }

    static constexpr int faderWidth = 57;
    static constexpr int buttonHeight = 20;
    static constexpr int toggleHeight = 30;

private:
    std::unique_ptr<VantLib::VuMeterArrayComponent> makeMeter();
    void bindAutoGain();
    void applySkinColours();
    void followSwitch (VantLib::OnOffButton& button, juce::Component& fader, const char* parameterId);

    std::unique_ptr<VantLib::VuMeterArrayComponent> dryMeter, wetMeter;
    VantLib::OnOffButton dryButton, wetButton;
    std::unique_ptr<VolumeParameterFader> dryFader, wetFader;
    std::unique_ptr<juce::ToggleButton> autoGainToggle;
    VantLib::ScopedChangeListener listener{"MixPanel"};
    VantLib::ScopedButtonListener buttonListener;
    juce::SharedResourcePointer<VantLib::SkinDb::SkinStoreInternal> skinStore;
    Tovi3AudioProcessor& processor;
    VantLib::SkinColourReference headerTextColour{VantLib::SkinColourIds::FlatDesign__Foldable_Panel_Text};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MixPanel)
};
