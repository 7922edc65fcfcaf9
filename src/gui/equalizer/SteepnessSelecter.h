#pragma once

#include "gui/equalizer/FilterBandParameterSlider.h"
#include "gui/widgets/QLayout.h"

namespace VantLib::Equalizer::GUI
{

/** The slope chooser of an order band: "Off", "6" ... "42" dB per octave and "more" (48 to 102 and
    the slopes that do not fit) in a grid of joined buttons. A choice sends a change message; its
    owner applies it with applySteepness. Message thread only.
*/
class FilterBandParameterPanel::ParameterSlider::SteepnessSelecter : public juce::Component,
                                                                     public juce::Button::Listener,
                                                                     public juce::ChangeBroadcaster,
                                                                     public juce::ChangeListener
{
public:
    static constexpr int numSlopeButtons = 8;
    static constexpr int moreButtonIndex = 8;
    static constexpr int dbPerOrder = 6;
    static constexpr int highestOrder = 18;
    static constexpr int rebuildItem = 1000;
    static constexpr double jobDelaySeconds = 0.05;

    SteepnessSelecter (Core& core, Base& base, int band);
    ~SteepnessSelecter() override;

    /** Toggles the selected button and enables those up to maximum; notify sends a change
        message. Nothing when both are as stored. */
    void setSelection (int selected, int maximum, bool notify);

    int getSelection() const noexcept { return selectedIndex; }
    int getMaximum() const noexcept { return maximumIndex; }

    void updateColours();

    juce::TextButton& getButton (int index) const noexcept { return *buttons.getUnchecked (index); }

    /** The "more" menu: the hidden slopes up to 42, 48 up to the maximum, and the order from which
        the band is made afresh on every change. */
    juce::PopupMenu createMoreMenu() const;

    /** The "more" menu's result; nothing when the base is gone or the id was not offered. */
    static void moreMenuChosen (int result, Base* base, int band, int maximum);

    /** Applies a slope choice: 0 bypasses an active band; an order writes Order (held gesture),
        leaves a job that writes it again 50 ms of audio later, and switches the band on. */
    static void applySteepness (Base& base, int selection, int band);

    // juce::Component
    void resized() override;

    // juce::ChangeListener (the skin store)
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    // juce::Button::Listener
    void buttonClicked (juce::Button* button) override;

private:
    /** The first order at which the band's type is made afresh, 0 for none (or none below maximum). */
    int findRebuildOrder() const;

    juce::OwnedArray<juce::TextButton> buttons;
    QLayout rowLayout;
    int selectedIndex = 0;
    int maximumIndex = 0;
    Core& core;
    juce::Component::SafePointer<juce::Component> base;
    const int band;
    juce::SharedResourcePointer<SkinDb::SkinStoreInternal> skinStore;

    JUCE_DECLARE_NON_COPYABLE (SteepnessSelecter)
};

} // namespace VantLib::Equalizer::GUI
