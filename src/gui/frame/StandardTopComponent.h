#pragma once

#include "framework/VantAudioProcessor.h"
#include "gui/frame/PanelButton.h"
#include "gui/frame/ToviHomePageTextButton.h"
#include "gui/widgets/ABCopyButton.h"
#include "gui/widgets/ABSwitchButton.h"
#include "gui/widgets/AnalyzerButton.h"
#include "gui/widgets/ArrowButton.h"
#include "gui/widgets/IconButtons.h"
#include "gui/widgets/NonModalInputBox.h"
#include "gui/widgets/OptionsButton.h"
#include "gui/widgets/RefreshButton.h"
#include "gui/widgets/WarningButton.h"
#include "shared/ScopedButtonListener.h"
#include "shared/ScopedChangeListener.h"
#include "skins/SkinColourReference.h"

#include <array>
#include <memory>

namespace VantLib
{

class StandardBasicGuiElements;

/** The strip across the top of every editor: the maker's logo (and a second, product logo), a
    status line, the active preset's name between two arrows that step through the presets, and
    right-aligned icon buttons.

    Which optional buttons exist is fixed at construction (ElementFlags): A/B compare and A=B,
    bypass, the aux send (switched on and named here), four panel switches, the analyser and the
    home page. The options button (a Shift-click shows the diagnostics report), the refresh button
    (the editor shows it while the engine works) and the warning button (the editor fills and shows
    it; a click shows its text) are always there.

    A click on the bar left of the right-hand buttons shows or hides the about box; the name button
    shows or hides the preset overlay. The buttons mirror the processor's state through its
    broadcasters. Message thread only.
*/
class StandardTopComponent : public juce::Component,
                             public juce::ChangeListener,
                             public juce::Button::Listener,
                             public juce::Timer
{
public:
    enum ElementFlags
    {
        analyzerElement = 0x1,
        auxSendElement = 0x2,
        abElements = 0x4,
        topPanelElement = 0x8,
        rightPanelElement = 0x10,
        bottomPanelElement = 0x20,
        leftPanelElement = 0x40,
        exclusivePanels = 0x80,
        refreshShownAtOnce = 0x100,
        warningShownAtOnce = 0x200,
        noPresetControls = 0x400,
        noOptionsButton = 0x800,
        startsHidden = 0x1000,
        homePageElement = 0x2000,
        bypassElement = 0x4000
    };

    static constexpr int statusIntervalMs = 1000;
    static constexpr int refreshFadeInMs = 1000;
    static constexpr int refreshFadeOutMs = 300;
    static constexpr int refreshSpinIntervalMs = 40;
    static constexpr int bypassBlinkMs = 500;
    static constexpr int auxNameDoneCommand = 1;
    static constexpr int auxNameCancelCommand = -1;

    static constexpr const char* abTooltip =
        "When you have the settings you like, press A=B. Then make some changes to see if you can "
        "improve on these settings. You can flip between the original settings and the new settings "
        "by pressing A/B.";

    /** Made by the frame, which must outlive it (its switcher, preset overlay and about box). */
    StandardTopComponent (VantAudioProcessor& processorToUse, StandardBasicGuiElements& frameToUse,
                          juce::Drawable& logoToUse, float logoHeightToUse, int elementFlagsToUse,
                          bool showStatusToUse);
    ~StandardTopComponent() override;

    //==============================================================================
    // Layout settings, read at the next resized()
    float logoX = 6.0f;
    float logoY = 9.0f;
    int buttonWidth = 35;
    int buttonGap = 5;

    /** Space right of the rightmost button; 0 or less means the frame's margin. */
    int rightInset = -1;

    /** Space on each side of the extra logo. */
    int extraLogoGap = 0;

    /** Installs the product logo; the box's x shifts it, its size is the space it gets (centred
        vertically). */
    void setExtraLogo (std::unique_ptr<juce::Drawable> logo, juce::Rectangle<int> box);

    //==============================================================================
    /** Fades the refresh button in (1000 ms) or out (300 ms) and lets it spin or stops it upright. */
    void showRefreshButton (bool show, bool spin);

    /** Shows the report of every diagnostics section of the process in the frame's message box. */
    void showDiagnosticsReport();

    /** The name of the processor's aux send (the active one, else the kept one), or empty. */
    juce::String getAuxSendName();

    /** Registers a new aux send of this name and identifier and makes it the processor's active
        send; false (and nothing changed) when the registry already holds a send of that
        identifier. The name is made unique among the registered sends, ignoring case. */
    bool activateNewAuxSend (const juce::String& name, juce::int64 id);

    /** The name a new send gets: base ("no name" when empty), or base with " (1)", " (2)" ... when
        a registered send already has it, in any case. */
    juce::String makeUniqueAuxSendName (const juce::String& base);

    //==============================================================================
    const juce::String& getStatusText() const noexcept { return statusText; }
    int getRightGroupLeft() const noexcept { return rightGroupLeft; }
    int getExtraLogoX() const noexcept { return extraLogoX; }
    int getStatusRight() const noexcept { return statusRight; }
    juce::Rectangle<float> getLogoBounds() const noexcept { return logoBounds; }

    /** Where the aux-send label goes; empty when the right-hand buttons leave no room. */
    juce::Rectangle<int> getAuxSendLabelArea() const;

    /** The previous, name and next buttons. */
    std::array<juce::Button*, 3> getPresetControls() noexcept
    {
        return {&previousPresetButton, &presetNameButton, &nextPresetButton};
    }

    juce::ComponentAnimator& getAnimator() noexcept { return animator; }
    NonModalInputBox& getAuxNameInputBox() noexcept { return auxNameInputBox; }
    AuxManager<float>& getAuxManager() noexcept { return auxManager; }

    //==============================================================================
    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& e) override;

    /** The aux-send name box's answer. */
    void handleCommandMessage (int commandId) override;

    /** Rebuilds the status line, and marks the preset name as the preset-modified flag now is
        (an edit sets the flag without a message). */
    void timerCallback() override;

    void buttonClicked (juce::Button* button) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    //==============================================================================
    ArrowButton previousPresetButton;
    juce::TextButton presetNameButton{"Presets"};
    ArrowButton nextPresetButton;
    OptionsButton optionsButton;
    AnalyzerButton analyzerButton;
    AuxSendButton auxSendButton;
    ABSwitchButton abSwitchButton;
    ABCopyButton abCopyButton;
    PanelButton topPanelButton, rightPanelButton, bottomPanelButton, leftPanelButton;
    RefreshButton refreshButton;
    WarningButton warningButton;
    ToviHomePageTextButton homePageButton;
    BypassButton bypassButton;

private:
    bool has (int element) const noexcept { return (elementFlags & element) != 0; }

    std::array<juce::Button*, 14> getListenedButtons() noexcept;
    void addChildren();
    void applySkinColours();
    void updatePresetName();
    void updateBypassState();
    void updatePanelSwitches();
    void copyABFlag();
    void togglePanel (const juce::Identifier& key, const juce::Identifier& exclusiveKey);
    void showWarning();

    void auxSendButtonClicked();
    void reactivateAuxSend (AuxSend<float>& send, const juce::String& name);

    juce::Colour getContrastColour (juce::uint8 alpha) const;
    juce::Rectangle<int> getTopBarTextArea() const;

    VantAudioProcessor& processor;
    StandardBasicGuiElements& frame;
    juce::Drawable& logo;
    const float logoHeight;
    const int elementFlags;
    const bool showStatus;

    std::unique_ptr<juce::Drawable> extraLogo;
    juce::Rectangle<int> extraLogoBox;

    juce::ComponentAnimator animator;
    juce::Rectangle<float> logoArea, logoBounds;
    juce::AffineTransform logoTransform;
    const juce::RectanglePlacement logoPlacement{juce::RectanglePlacement::xLeft |
                                                 juce::RectanglePlacement::yMid};

    juce::SharedResourcePointer<SkinDb::SkinStoreInternal> skinStore;
    SkinColourReference gradientTop{"FlatDesign__Top_Gradient_1", juce::Colours::black};
    SkinColourReference gradientBottom{"FlatDesign__Top_Gradient_2", juce::Colours::black};
    SkinColourReference bottomLine{"FlatDesign__Top_Bottom_Line", juce::Colours::black};
    SkinColourReference statusColour{"FlatDesign__Text", juce::Colours::white};

    juce::String statusText;
    int rightGroupLeft = 0;
    int extraLogoX = 0;
    int statusRight = 0;

    AuxManager<float> auxManager;
    NonModalInputBox auxNameInputBox;
    ScopedChangeListener changeListeners{"StandardTopComponent"};
    ScopedButtonListener buttonListeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StandardTopComponent)
};

} // namespace VantLib
