#pragma once

#include "gui/equalizer/CurveDisplay.h"
#include "gui/widgets/AudioProcessorParameterLink.h"

#include <memory>

namespace VantLib::Equalizer::GUI
{

/** The handle of one band on the curve display. Dragging sets the band's frequency and gain (ctrl
    frequency only, alt gain only, shift snaps to a detected peak), the wheel its width, a
    double-click resets the band, the right button opens the band menu (bypass, channel mode), and
    hovering selects the band and shows its values in the read-out.

    Every edit is a host parameter write: a drag inside the Gain and Frequency gestures it opens on
    mouse-down and ends on mouse-up, single writes inside a held gesture. Without a processor the
    knob edits nothing. Message thread only.
*/
class CurveDisplay::FilterCurveDragKnob : public juce::Component
{
public:
    static constexpr int knobSize = 13;
    static constexpr float hueStep = 0.18f;
    static constexpr float bypassedAlpha = 77.0f / 255.0f;
    static constexpr int bypassItem = 50;
    static constexpr int channelActivationItem = 40;
    static constexpr int snapSteps = 5;
    static constexpr int snapStepMs = 5;

    FilterCurveDragKnob (int band, CurveDisplay& owner, Base& base);
    ~FilterCurveDragKnob() override;

    /** Opaque red turned by band x hueStep of the colour circle. */
    static juce::Colour colourOfBand (int band);

    /** "M", "S", "L", "R", "3" ... "8" for modes 1 to 10; empty otherwise. */
    static juce::String getModeLabel (int mode);

    int getBand() const noexcept { return band; }
    juce::Colour getColour() const noexcept { return colour; }

    /** -1 above the shown gain range (an upward triangle), 1 below it, 0 inside. */
    int getClampState() const noexcept { return clampState; }
    void setClampState (int newState);

    int getShownMode() const noexcept { return shownMode; }
    void setShownMode (int mode);

    /** Copies the band's frequency and gain (-10000 without a gain) into the read-out. */
    void showValueReadout();

    /** The band menu: "Bypass", then the channel modes up to the engine's channels. */
    juce::PopupMenu createMenu() const;

    /** The menu's result; nothing for a knob that is gone (null) or an id it did not offer. */
    static void menuItemChosen (int itemId, FilterCurveDragKnob* knob);

    AudioProcessorParameterLink* getGainQLink() const noexcept { return gainQLink.get(); }

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void paint (juce::Graphics& g) override;

private:
    int getNumMenuModes() const;
    void dragFrequency (double frequency, bool snapped);
    void toggleBypass();
    void resetBand();

    const int band;
    CurveDisplay& owner;
    juce::Point<int> anchor;
    const juce::Colour colour;
    Base& base;
    std::unique_ptr<AudioProcessorParameterLink> gainQLink;
    int clampState = 0;
    int shownMode = -1;

    JUCE_DECLARE_NON_COPYABLE (FilterCurveDragKnob)
};

} // namespace VantLib::Equalizer::GUI
