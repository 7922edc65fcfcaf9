#pragma once

#include "equalizer/EqualizerCore.h"
#include "gui/widgets/AudioProcessorParameterLink.h"
#include "gui/widgets/PluginParameterAssociated.h"
#include "skins/SkinStoreInternal.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

namespace VantLib::Equalizer::GUI
{

class Base;
class BasicFilterTypButton;

/** The strip of controls over the curve display for the selected band: a filter-kind button,
    optional bypass, channel-mode, phase-mode and filter-type buttons (by the base's options), and
    one control for each value the band's filter design has, in equal columns.

    Which field controls show is decided again only when the band's "Filter Type" value changes;
    texts and opacity follow every change of the core. A band index outside the core reads as a
    band without design. Every write goes to the host parameter with the host told; single writes
    hold a change gesture. Message thread only.
*/
class FilterBandParameterPanel : public juce::Component,
                                 public juce::ChangeListener,
                                 public juce::Button::Listener
{
public:
    class ParameterAssociatedTextButton;
    class ParameterSlider;

    /** What the filter-type menus hand to their result. */
    struct FilterTypChooseParameters
    {
        int band = -1;
    };

    static constexpr float bypassedAlpha = 0.5f;
    static constexpr juce::uint8 selectedFillAlpha = 0x80;
    static constexpr int menuHoldMs = 5000;
    static constexpr int channelActivationItem = 40;
    static constexpr int firstPhaseModeItem = 100;
    static constexpr int noneItem = -1;
    static constexpr int numFieldControls = 9;

    FilterBandParameterPanel (Core& core, Base& base, int band, juce::Colour bandColour);
    ~FilterBandParameterPanel() override;

    void updateColours();

    int getBand() const noexcept { return band; }
    juce::Colour getBandColour() const noexcept { return bandColour; }
    Core& getCore() const noexcept { return core; }
    Base& getBase() const noexcept { return base; }

    /** Couples the band's Gain and Q for the field controls; null without a framework processor. */
    AudioProcessorParameterLink* getGainQLink() const noexcept { return gainQLink.get(); }

    /** The control of a band field (1 to 4, 6 to 10); null for the others. */
    ParameterSlider* getFieldControl (int field) const noexcept;

    ParameterAssociatedTextButton& getBypassButton() noexcept { return *bypassButton; }
    ParameterAssociatedTextButton& getChannelModeButton() noexcept { return *channelModeButton; }
    juce::TextButton& getPhaseModeButton() noexcept { return *phaseModeButton; }
    BasicFilterTypButton& getFilterKindButton() noexcept { return *filterKindButton; }
    ParameterAssociatedTextButton& getFilterTypeButton() noexcept { return *filterTypeButton; }

    /** The channel-mode menu: the modes up to the engine's channels, then "active M/S Channels". */
    juce::PopupMenu createChannelModeMenu() const;
    /** "Minimal" (100) and "Linear" (101). */
    static juce::PopupMenu createPhaseModeMenu();

    /** The menus' results; a null panel or an id the menu did not offer does nothing. */
    static void channelModeChosen (int result, FilterBandParameterPanel* panel);
    static void phaseModeChosen (int result, FilterBandParameterPanel* panel);

    /** The kind menu (basic) with its "other" sub-menu, or the list of the offered types of the
        band's kind (empty when the band has no kind). */
    static juce::PopupMenu createFilterTypeMenu (bool basic, const Core& core, int band);

    /** Shows one of the filter-type menus (the kind menu when the type list is empty) and keeps
        the selection while it is open. */
    static void showFilterTypeMenu (bool basic, Base& base, juce::Component* clicked,
                                    FilterBandParameterPanel& panel);

    /** Writes the chosen type (or none for -1) to the band's "Filter Type"; nothing when the base
        is gone, the menu was dismissed or the id is no offered type. */
    static void filterTypeChosen (int result, Base* base, FilterTypChooseParameters parameters);

    /** Among the bands with a design that are not bypassed: the one with the largest frequency
        (the first of equals), -1 for none. */
    static int findHighestBand (const Core& core);

    /** The same bands' lowest (below 5e8 Hz) and highest one above it, as the kind menu sorts
        its kinds; -1 for none. */
    static std::pair<int, int> findEdgeBands (const Core& core);

    // juce::Component
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    // juce::Button::Listener
    void buttonClicked (juce::Button* button) override;

    // juce::ChangeListener
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

private:
    bool isValidBand() const noexcept;
    float readParameter (int field) const;
    void refreshFieldControls();
    void refreshTexts();
    void setButtonText (juce::Button& button, const juce::String& text);

    const int band;
    Core& core;
    std::unique_ptr<ParameterAssociatedTextButton> bypassButton, channelModeButton;
    std::unique_ptr<juce::TextButton> phaseModeButton;
    std::unique_ptr<BasicFilterTypButton> filterKindButton;
    std::unique_ptr<ParameterAssociatedTextButton> filterTypeButton;
    /** Gain, Q, Bandwidth, Frequency, Slope, Order, Ripple dB, Stop-band dB, Transition Width. */
    std::array<std::unique_ptr<ParameterSlider>, numFieldControls> fieldControls;
    float lastTypeValue = -2.0f;
    const juce::Colour bandColour;
    Base& base;
    juce::SharedResourcePointer<SkinDb::SkinStoreInternal> skinStore;
    std::unique_ptr<AudioProcessorParameterLink> gainQLink;

    JUCE_DECLARE_NON_COPYABLE (FilterBandParameterPanel)
};

/** A text button that names the host parameter it switches. */
class FilterBandParameterPanel::ParameterAssociatedTextButton : public juce::TextButton,
                                                                public PluginParameterAssociated
{
public:
    ParameterAssociatedTextButton (const juce::String& buttonText, int associatedParameter);
    ~ParameterAssociatedTextButton() override;
};

} // namespace VantLib::Equalizer::GUI
