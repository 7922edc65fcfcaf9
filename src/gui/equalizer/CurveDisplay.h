#pragma once

#include "equalizer/EqualizerCore.h"
#include "gui/diagrams/DiagramDisplay.h"
#include "shared/NestedTimer.h"
#include "shared/ScopedChangeListener.h"
#include "skins/SkinColourReference.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>
#include <utility>

namespace VantLib
{
class SpectrumDisplayComponent;
}

namespace VantLib::Equalizer::GUI
{

class Base;
class FilterBandParameterPanel;

/** The equaliser's response over the live spectrum: one summed magnitude curve per channel group
    (all, mid, side, single channels), the selected band's area, an optional phase curve, the
    pointer read-out and one knob per band. The horizontal axis is logarithmic from 20 Hz to
    22050 Hz, the vertical one gain in dB, +/- the gain range.

    Curves and knobs are rebuilt by updateCurves only (on core changes, resizes and edits);
    painting strokes stored paths. Band data is read under each band's lock, one short section per
    value; no lock is held while paths are built or drawn. Message thread only.
*/
class CurveDisplay : public DiagramDisplay, public juce::ChangeListener
{
public:
    class FilterCurveDragKnob;

    static constexpr double minFrequency = 20.0;
    static constexpr double maxFrequency = 22050.0;
    static constexpr int numCurves = 19;
    static constexpr int refreshIntervalMs = 1000;
    static constexpr int deselectAfterMs = 11000;

    /** The smallest gain range: a level span of 0 or less would divide by zero. */
    static constexpr double minGainRange = 0.05;

    CurveDisplay (Core& core, Base& base);
    ~CurveDisplay() override;

    /** Recomputes curves, selected-band area and phase curve, creates, moves, fades or deletes
        the knobs, and repaints. */
    void updateCurves();

    /** Replaces the grid: frequency lines from fmin to fmax, gain lines from gmin to gmax. */
    void setCoordinateSystem (juce::Colour levelColour, juce::Colour frequencyColour, double fmin,
                              double fmax, double gmin, double gmax);

    /** The colours of the level and frequency grid: the line colour, or transparent black for an
        axis the analyser configuration hides. */
    std::pair<juce::Colour, juce::Colour> getCoordinateColours() const;

    /** The half-span of the vertical axis in dB; values that are not positive and finite become
        minGainRange. */
    void setGainRange (double newRange) noexcept;
    double getGainRange() const noexcept { return gainRange; }

    /** One wheel step on the width-like parameter of a band: Q, else bandwidth, else slope, else
        order (by 0.4 of the step). A reversed wheel turns the other way. */
    static void applyWheelToBand (Core& core, int band, bool reversed, float step);

    /** Whether the band's display design has a bandwidth in octaves or in Hz. */
    static bool hasBandwidthParameter (const Core::Filter& band);

    /** Draws the analyser's level-range buttons over the curves (nothing while the display's
        buttons are off). */
    static void drawRangeAdjusterOverlay (juce::Graphics& g, int width, int height, juce::Colour lineColour,
                                          SpectrumDisplayComponent& spectrumDisplay);

    /** Normalised x (0 ... 1) to Hz and back, logarithmic between minFrequency and maxFrequency. */
    static double positionToFrequency (double position) noexcept;
    static double frequencyToPosition (double frequency) noexcept;

    /** Takes the read-out away (frequency -1, gain -10000) and repaints when one was shown. */
    void clearReadout();

    /** Whether an event over the display or one of its children comes from a pointer that moved
        since the last event over them. JUCE repeats the last move at a still pointer whenever a
        component under it is shown, moved or removed (knobs moved by automation, the band panel
        shown or moved): such repeats, and the entries and exits they bring, are neither hover nor
        activity. */
    bool isPointerMove (const juce::MouseEvent& e) const;

    /** Whether an exit from the display or one of its children ends the hover: the pointer moved,
        or it no longer lies over the display. */
    bool endsHover (const juce::MouseEvent& e) const;

    /** The selected band's parameter panel; null while no band is selected. */
    FilterBandParameterPanel* getParameterPanel() const noexcept { return parameterPanel.get(); }

    /** Whether the parameter panel sits at the bottom edge (else at the top). */
    bool isPanelAtBottom() const noexcept { return panelAtBottom; }

    /** The knob of a band; null for a band without a display design. */
    FilterCurveDragKnob* getKnob (int band) const noexcept { return knobs[band]; }

    const juce::Array<juce::Path>& getCurves() const noexcept { return curves; }
    const juce::Path& getPhaseCurve() const noexcept { return phaseCurve; }
    const juce::Path& getSelectedBandArea() const noexcept { return selectedBandArea; }

    Core& getCore() const noexcept { return core; }
    Base& getBase() const noexcept { return base; }

    /** A right-button or ctrl click on the background (not on a peak label). */
    juce::ChangeBroadcaster contextBroadcaster;
    /** A double-click outside the range buttons. */
    juce::ChangeBroadcaster doubleClickBroadcaster;
    /** The knob menu's "active M/S Channels". */
    juce::ChangeBroadcaster channelMenuBroadcaster;

    /** Clears the selection after deselectAfterMs without pointer activity. */
    NestedTimer refreshTimer;

    // juce::Component
    /** A pointer that moved hovers the band of the nearest knob and counts as activity; a still
        one only updates the read-out (see isPointerMove). */
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void resized() override;

    // DiagramDisplay
    void paintBackground (juce::Graphics& g) override;
    void paintContent (juce::Graphics& g) override;

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

private:
    class ReadoutClearer;
    class PointerTracker;

    void computeCurves (int width, int height);
    void updateKnobs (int width, int height);
    void refreshCoordinateSystem();
    void paintReadout (juce::Graphics& g);
    juce::Colour getChannelColour (int index) const;
    int findNearestKnob (juce::Point<float> position) const;
    /** Whether the event's pointer lies over the display or one of its children. */
    bool isUnderPointer (const juce::MouseEvent& e) const;
    void deselectWhenIdle();
    void selectionChanged();
    void placeParameterPanel (double position, bool hasGain, int width, int height);
    void strokeCurve (juce::Graphics& g, int index, const juce::Path& curve,
                      const juce::PathStrokeType& type);

    std::unique_ptr<FilterBandParameterPanel> parameterPanel;
    bool panelAtBottom = false;
    juce::OwnedArray<FilterCurveDragKnob> knobs;
    juce::Array<juce::Path> curves;
    juce::Path phaseCurve;
    juce::Path selectedBandArea;

    // The outlines strokeCurve fills: one per curve and one for the phase (index numCurves), each
    // made once per shape, pixel scale and stroke thickness.
    std::array<juce::Path, numCurves + 1> strokedCurves;
    std::array<bool, numCurves + 1> strokedCurveMade{};
    float strokedCurveScale = 0.0f;
    float strokedCurveThickness = 0.0f;

    Core& core;
    Base& base;
    double gainRange = 10.0;
    juce::SharedResourcePointer<SkinDb::SkinStoreInternal> skinStore;
    ScopedChangeListener listeners{"CurveDisplay"};
    SkinColourReference linesAndText{"Spectrum_Display_Lines_and_Text"};
    SkinColourReference backgroundTop{"Spectrum_Display_Background_Top"};
    SkinColourReference backgroundBottom{"Spectrum_Display_Background_Bottom"};
    std::unique_ptr<ReadoutClearer> readoutClearer;
    std::unique_ptr<PointerTracker> pointerTracker;

    JUCE_DECLARE_NON_COPYABLE (CurveDisplay)
};

} // namespace VantLib::Equalizer::GUI
