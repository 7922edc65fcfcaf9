#pragma once

#include "equalizer/EqualizerCore.h"
#include "gui/widgets/NonModalInputBox.h"
#include "shared/NestedTimerAutoStop.h"
#include "skins/SkinColourReference.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace VantLib
{
class SpectrumDisplayComponent;
}

namespace VantLib::Equalizer::GUI
{

/** The shared state of one equaliser editor: the selected band (with a hover delay), the pointer
    read-out, the editor's options, the curve colour and stroke, the value-entry box, and the links
    to the core and to the spectrum display. It outlives the displays built on it.

    Selection: hovering a band's region selects it after selectionDelayMs of staying there, while
    the first selection and a knob under the pointer select at once. Message thread only.
*/
class Base : public juce::Component
{
public:
    static constexpr int valueEntryCommand = 1000;
    static constexpr int selectionDelayMs = 1500;

    explicit Base (Core& core);
    ~Base() override;

    Core& getCore() const noexcept { return core; }

    /** The band the pointer is over, -1 for none: selects it at once or after the delay. */
    void setHoveredBand (int band);

    /** Selects a band at once (a knob under the pointer) and stops a pending selection. */
    void selectBand (int band);

    int getSelectedBand() const noexcept { return selectedBand; }
    int getPendingBand() const noexcept { return pendingBand; }

    /** Switches the hover delay; a change sends the selection change message. */
    void setDelayedSelection (bool shouldDelay);
    bool isDelayedSelection() const noexcept { return delayedSelection; }

    /** The pointer read-out: frequency -1 for none, gain -10000 for none. */
    void setReadout (float frequency, float gain) noexcept;
    bool hasReadout (float frequency, float gain) const noexcept;

    /** valueEntryCommand: writes the typed value to the parameter the box names. */
    void handleCommandMessage (int commandId) override;

    // Display options of the band parameter panel.
    bool showBypassButton = true;
    bool showFilterKindButton = true;
    bool showFilterTypeButton = true;
    bool showChannelModeButton = true;
    bool showPhaseModeButton = true;
    bool showGainQLinkButton = true;

    bool knobMenuEnabled = true;
    bool channelActivationItemShown = true;
    bool doubleClickTogglesBypass = false;

    /** The label band sizes of the axes frame. */
    int axesBandWidth = 0;
    int axesBandHeight = 12;

    /** The band panel's top when it sits at the top. */
    int panelTopOffset = 0;

    float strokeThickness = 1.0f;
    SkinColourReference curveColour{"Spectrum_Display_Lines_and_Text"};

    /** Milliseconds (juce::Time::currentTimeMillis) of the last pointer move or knob press. */
    juce::int64 lastPointerActivity = 0;

    NestedTimerAutoStop selectionDelayTimer;

    /** Runs while the band panel is used; leaving the display then keeps the selection. */
    NestedTimerAutoStop panelHoldTimer;

    /** Sent whenever the selected band changes. */
    juce::ChangeBroadcaster selectionBroadcaster;

    NonModalInputBox valueEntryBox;

    /** Set by the display frame while it lives; null otherwise. */
    SpectrumDisplayComponent* spectrumDisplay = nullptr;

    float readoutFrequency = -1.0f;
    float readoutGain = -10000.0f;

    int lastClickedBand = -1;

    /** Cleared while a control of the band panel is dragged, so the panel stays put. */
    bool panelFollowsKnob = true;

private:
    void selectPendingBand();

    Core& core;
    int selectedBand = -1;
    int pendingBand = -1;
    bool delayedSelection = false;
    juce::SharedResourcePointer<SkinDb::SkinStoreInternal> skinStore;

    JUCE_DECLARE_NON_COPYABLE (Base)
};

} // namespace VantLib::Equalizer::GUI
