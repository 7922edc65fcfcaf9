/*
 * Draws the response of the equaliser's bands as level curves and a phase curve, with a drag knob
 * for each band that has a design and a panel for the selected one. Changes of the core, the
 * selection or the size lead to updateCurves, which rebuilds the paths, moves the knobs and asks
 * for a repaint; painting then works from the stored paths. Pointer events set the hovered band
 * and the read-out in the shared Base and are passed on to the spectrum display if there is one.
 * Band designs are read under the band's lock.
 */
#include "gui/equalizer/CurveDisplay.h"

#include "analyzer/SpectrumAnalyzerConfiguration.h"
#include "dsp_filters/Filter.h"
#include "equalizer/BandFields.h"
#include "equalizer/EqualizerCoreEqSettings.h"
#include "equalizer/EqualizerCoreFilter.h"
#include "gui/analyzer/SpectrumDisplayComponent.h"
#include "gui/equalizer/BandParameterEdits.h"
#include "gui/equalizer/Base.h"
#include "gui/equalizer/EditorBrightness.h"
#include "gui/equalizer/FilterBandParameterPanel.h"
#include "gui/equalizer/FilterBandParameterSlider.h"
#include "gui/equalizer/FilterCurveDragKnob.h"

#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace VantLib::Equalizer::GUI
{
namespace
{
const double lnMinFrequency = std::log (CurveDisplay::minFrequency);
const double lnMaxFrequency = std::log (CurveDisplay::maxFrequency);

constexpr int highestMsMode = 10;
constexpr float readoutAlpha = 0x80 / 255.0f;
constexpr float selectedAreaAlpha = 0x54 / 255.0f;
constexpr int readoutMargin = 50;
constexpr int panelSlotHeight = 50;
constexpr int minimumLabelDistance = 27;
constexpr float noReadoutFrequency = -1.0f;
constexpr float noReadoutGain = -10000.0f;

// Screen positions worked out through different components (and their transforms) may differ by
// rounding; a real move is at least a physical pixel.
constexpr float stillPointerTolerance = 0.01f;

/** A band's channel mode as the curves use it: values the core does not know act as 0. */
int curveOfMode (int mode) noexcept
{
    // The result indexes arrays of numCurves entries, so a mode such as -1 or 11 must not get
    // through.
    return mode >= 0 && mode <= highestMsMode ? mode : 0;
}

/** One path built column by column: the first point starts it (never a line from the origin). */
class PathBuilder
{
public:
    explicit PathBuilder (juce::Path& pathToBuild)
        : path (pathToBuild)
    {
    }

    void add (float x, float y)
    {
        if (started)
            path.lineTo (x, y);
        else
            path.startNewSubPath (x, y);

        started = true;
    }

    /** A level line to the right edge; from the left edge when nothing was drawn yet. */
    void runFlatTo (float right, float y)
    {
        if (! started)
            add (0.5f, y);

        path.lineTo (right, y);
    }

    // Also forgets the start, so a later point opens a new sub-path instead of continuing from
    // nowhere.
    void clear()
    {
        path.clear();
        started = false;
    }

    bool isStarted() const noexcept { return started; }

private:
    // Refers into the caller's storage: an array of paths must not be resized while builders on it
    // are alive.
    juce::Path& path;
    bool started = false;
};

juce::Colour withAlphaTimes (juce::Colour colour, float factor)
{
    // Scales the alpha the colour already has: 255 times 0.25 gives 64, and a transparent colour
    // stays invisible. The cap keeps a factor above 1 from wrapping round in eight bits.
    return colour.withAlpha ((juce::uint8) juce::jmin (255, juce::roundToInt (colour.getAlpha() * factor)));
}

juce::Colour contrastColourFor (juce::Colour colour)
{
    return colour.getPerceivedBrightness() > 0.5f ? juce::Colours::black : juce::Colours::white;
}

/** A vertical arrow with a 4 x 4 head. */
void drawOverlayArrow (juce::Graphics& g, float x, float fromY, float toY)
{
    g.drawArrow ({x, fromY, x, toY}, 1.0f, 4.0f, 4.0f);
}

/** The band whose design is read one pixel column at a time. */
struct CurveBand
{
    const Core::Filter* band;
    int curve;
    bool selected;
    // Copied once before the columns are walked, so a whole curve is computed with one rate.
    double designRate;
};
} // namespace

//==============================================================================
/** Takes the read-out away once the pointer is no longer over the display: it left from the
    display or from one of its children (a knob, the band panel; a drag that ends outside leaves
    from there too), or the display stopped showing (folded, hidden, closed). JUCE tells only the
    component under the pointer that it left, so the display alone would miss the children. */
class CurveDisplay::ReadoutClearer : private juce::MouseListener, private juce::ComponentMovementWatcher
{
public:
    explicit ReadoutClearer (CurveDisplay& displayToWatch)
        : juce::ComponentMovementWatcher (&displayToWatch)
        , display (displayToWatch)
    {
        // The true asks for the events of all nested children as well, which the display would not
        // get by itself.
        display.addMouseListener (this, true);
    }

    ~ReadoutClearer() override { display.removeMouseListener (this); }

private:
    using juce::ComponentMovementWatcher::componentMovedOrResized;

    void mouseExit (const juce::MouseEvent&) override
    {
        // Children count as part of the display here, so moving from the bare display onto a knob
        // keeps the read-out.
        if (! display.isMouseOver (true))
            display.clearReadout();
    }

    // Any change of the display's or an ancestor's visibility, whatever the watcher last saw.
    void componentVisibilityChanged (juce::Component& changed) override
    {
        juce::ComponentMovementWatcher::componentVisibilityChanged (changed);

        if (! display.isShowing())
            display.clearReadout();
    }

    // The watcher requires this overload; the work is already done in the one above.
    void componentVisibilityChanged() override {}

    void componentPeerChanged() override {}
    void componentMovedOrResized (bool, bool) override {}

    CurveDisplay& display;
};

//==============================================================================
/** Where the pointer was at the last event over the display or any of its children, kept after
    their own handlers ran: moves, presses, drags, releases, wheel turns, and the exit that leaves
    the display. Entries and the exits between the display and its children are left out: JUCE
    sends them at the new position just before the move that goes with them, which must still
    count as a move. */
class CurveDisplay::PointerTracker : private juce::MouseListener
{
public:
    explicit PointerTracker (CurveDisplay& displayToWatch)
        : display (displayToWatch)
    {
        display.addMouseListener (this, true);
    }

    ~PointerTracker() override { display.removeMouseListener (this); }

    // Must be asked from within a mouse handler: the component's own handler runs before its
    // listeners, so lastPosition still belongs to the previous event. Before anything has been
    // noted, an event counts as a move.
    bool isElsewhere (const juce::MouseEvent& e) const
    {
        return ! lastPosition.has_value() ||
               screenPositionOf (e).getDistanceFrom (*lastPosition) >= stillPointerTolerance;
    }

private:
    static juce::Point<float> screenPositionOf (const juce::MouseEvent& e)
    {
        // Events come from the display and its children, each in its own coordinates; on the
        // screen they can be compared.
        return e.eventComponent->localPointToGlobal (e.position);
    }

    void note (const juce::MouseEvent& e) { lastPosition = screenPositionOf (e); }

    void mouseMove (const juce::MouseEvent& e) override { note (e); }
    void mouseDown (const juce::MouseEvent& e) override { note (e); }
    void mouseDrag (const juce::MouseEvent& e) override { note (e); }
    void mouseUp (const juce::MouseEvent& e) override { note (e); }
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails&) override { note (e); }

    void mouseExit (const juce::MouseEvent& e) override
    {
        if (! display.isUnderPointer (e))
            note (e);
    }

    CurveDisplay& display;
    std::optional<juce::Point<float>> lastPosition;
};

//==============================================================================
CurveDisplay::CurveDisplay (Core& coreToShow, Base& baseToUse)
    : core (coreToShow)
    , base (baseToUse)
    , readoutClearer (std::make_unique<ReadoutClearer> (*this))
    , pointerTracker (std::make_unique<PointerTracker> (*this))
{
    // Slot i belongs to band i. The slots start empty, and updateKnobs fills those whose band has
    // a design.
    for (int i = 0; i < core.getNumBands(); ++i)
        knobs.add (nullptr);

    refreshTimer.callback = [this] { deselectWhenIdle(); };
    refreshTimer.startTimer (refreshIntervalMs);

    core.addChangeListener (this);

    if (auto* configuration = core.getAnalyzerConfiguration())
        configuration->addChangeListener (this);

    skinStore->getChangeBroadcaster().addChangeListener (this);

    // The panel and the selected band's area follow the selection.
    listeners.listenTo (base.selectionBroadcaster, [this] { selectionChanged(); });
}

CurveDisplay::~CurveDisplay()
{
    // The base outlives the display: a display that goes leaves no read-out behind.
    readoutClearer.reset();
    pointerTracker.reset();
    base.setReadout (noReadoutFrequency, noReadoutGain);
    // All sources of callbacks are cut off before the panel and knobs go, so none of them can
    // reach a half-dismantled display.
    listeners.removeAllBroadcasters();
    refreshTimer.stopTimer();
    core.removeChangeListener (this);

    if (auto* configuration = core.getAnalyzerConfiguration())
        configuration->removeChangeListener (this);

    skinStore->getChangeBroadcaster().removeChangeListener (this);
    parameterPanel.reset();

    // Knobs hold references to this display and the base, so they are deleted here while both are
    // still whole.
    for (int i = knobs.size(); --i >= 0;)
        knobs.set (i, nullptr, true);
}

//==============================================================================
double CurveDisplay::positionToFrequency (double position) noexcept
{
    // Interpolates between logarithms, so equal distances are equal frequency ratios: position 0.5
    // gives the geometric mean of the limits, not their average. The limit also catches positions
    // outside 0 to 1 and rounding at the ends.
    const auto frequency = std::exp (lnMinFrequency + (lnMaxFrequency - lnMinFrequency) * position);
    return juce::jlimit (minFrequency, maxFrequency, frequency);
}

double CurveDisplay::frequencyToPosition (double frequency) noexcept
{
    // The negated comparison is also true for NaN, which therefore gives 0, as do zero and
    // negative frequencies that have no usable logarithm.
    if (! (frequency > minFrequency))
        return 0.0;

    if (! (frequency < maxFrequency))
        return 1.0;

    return (std::log (frequency) - lnMinFrequency) / (lnMaxFrequency - lnMinFrequency);
}

void CurveDisplay::setGainRange (double newRange) noexcept
{
    // The range divides gains in the curves and knob positions, so NaN, infinity and too small
    // values fall back to minGainRange. This just stores it: curves, knobs and grid keep the old
    // range until updateCurves and refreshCoordinateSystem run.
    gainRange = std::isfinite (newRange) && newRange > minGainRange ? newRange : minGainRange;
}

//==============================================================================
void CurveDisplay::updateCurves()
{
    const int width = getWidth();
    const int height = getHeight();

    computeCurves (width, height);
    updateKnobs (width, height);
    repaint (getLocalBounds().reduced (inset));
}

// Walks the pixel columns and sums the decibels of the sounding bands for each curve. A level is
// drawn at the middle minus dB / range * half the height: with height 200 and range 12, a boost of
// 6 dB gives 100 - 6 / 12 * 100 = 50. Bands with curve 0 count in all curves, the others in their
// own.
void CurveDisplay::computeCurves (int width, int height)
{
    // Sized before the builders are made, because they keep references to its paths.
    curves.resize (numCurves);

    for (auto& curve : curves)
        curve.clear();

    phaseCurve.clear();
    selectedBandArea.clear();
    // The stroked outlines were made from the old paths; without this the old curves would still
    // be painted.
    strokedCurveMade.fill (false);

    const float middle = (float) height * 0.5f;
    const int selected = base.getSelectedBand();
    std::array<bool, numCurves> inUse{};
    inUse[0] = true;

    std::vector<CurveBand> sounding;
    sounding.reserve ((size_t) core.getNumBands());

    for (int i = 0; i < core.getNumBands(); ++i)
    {
        const auto& band = core.getBand (i);
        const int curve = curveOfMode (band.getMsMode());
        // Marked before the bypass test, so a mode whose bands are all bypassed still gets its
        // curve, showing what the curve 0 bands do to it.
        inUse[(size_t) curve] = true;

        const auto parameters = band.getParameters();

        if (! parameters.bypass && ! band.isOutputInvalid())
            sounding.push_back ({&band, curve, i == selected, parameters.designSampleRate});
    }

    const double rate = core.getSampleRate();
    // Without a usable sample rate the first column already takes the flat branch, which leaves
    // level lines at the middle.
    const bool evaluates = std::isfinite (rate) && rate > 0.0;
    const auto range = (float) gainRange;

    std::array<float, numCurves> levels{};
    std::array<float, numCurves> lastLevels{};
    lastLevels.fill (middle);
    float lastSelected = middle, lastPhase = middle;

    std::vector<PathBuilder> builders;
    builders.reserve (numCurves);

    for (auto& curve : curves)
        builders.emplace_back (curve);

    PathBuilder area (selectedBandArea), phaseBuilder (phaseCurve);

    for (int d = 0; d < width; ++d)
    {
        const auto frequency = (float) positionToFrequency ((double) d / (double) width);

        // A digital filter's response is meaningful up to half the sample rate: at 44100 Hz,
        // columns above 22050 Hz are not evaluated.
        if (! evaluates || frequency > rate * 0.5)
        {
            // The rest runs flat from the last value to the right edge.
            const float right = (float) width + 0.5f;

            for (int k = 0; k < numCurves; ++k)
                if (inUse[(size_t) k])
                    builders[(size_t) k].runFlatTo (right, lastLevels[(size_t) k]);

            phaseBuilder.runFlatTo (right, lastPhase);

            // An area that has no points yet stays empty, so that nothing is filled.
            if (area.isStarted())
                area.runFlatTo (right, lastSelected);

            break;
        }

        levels.fill (middle);
        float selectedLevel = middle;
        float phase = middle;

        for (const auto& entry : sounding)
        {
            Dsp::Complex response;
            bool hasResponse = false;

            {
                // The design is used while the lock is held and the response copied out, which
                // keeps the slower maths outside the lock.
                const juce::ScopedLock bandLock (entry.band->getLock());

                if (const auto* design = entry.band->getDisplayDesign())
                {
                    // The design takes the frequency in cycles per sample: 1000 Hz at a design
                    // rate of 48000 is about 0.0208.
                    response = design->response ((double) frequency / entry.designRate);
                    hasResponse = true;
                }
            }

            if (! hasResponse)
                continue;

            const double magnitude = std::hypot (response.real(), response.imag());
            // The floor of 1.0e-5 limits a silent response to -100 dB, where the logarithm of 0
            // would be infinite. NaN is tested apart because std::max would return the floor for
            // it and hide a broken response.
            const float offset =
                std::isnan (magnitude)
                    ? std::numeric_limits<float>::quiet_NaN()
                    : 20.0f * std::log10 (std::max (1.0e-5f, (float) magnitude)) / range * middle;

            if (entry.curve == 0)
                for (auto& level : levels)
                    level -= offset;
            else
                levels[(size_t) entry.curve] -= offset;

            if (entry.selected)
                selectedLevel -= offset;

            // Half a turn equals half the height, and positive phase goes up: at height 200, a
            // quarter turn of +90 degrees moves the line up by 50.
            phase +=
                (float) (std::atan2 (response.imag(), response.real()) / -juce::MathConstants<double>::pi) *
                middle;
        }

        // Wraps the summed phase into the display. The large multiple of the height makes the
        // operand positive first, since fmod keeps the sign: at height 200, -30 becomes 170. A
        // height of 0 gives NaN, which is caught below.
        const auto phaseY = std::fmod (phase + 10000.0f * (float) height, (float) height);
        const float x = (float) d + 0.5f;

        for (int k = 0; k < numCurves; ++k)
        {
            if (! inUse[(size_t) k])
                continue;

            if (! std::isfinite (levels[(size_t) k]))
            {
                builders[(size_t) k].clear();
                break;
            }

            builders[(size_t) k].add (x, levels[(size_t) k]);
            // Remembered after the finite check, so the flat run to the right edge starts from a
            // drawable value.
            lastLevels[(size_t) k] = levels[(size_t) k];
        }

        if (! std::isfinite (selectedLevel))
        {
            area.clear();
            break;
        }

        area.add (x, selectedLevel);
        lastSelected = selectedLevel;

        if (! std::isfinite (phaseY))
        {
            phaseBuilder.clear();
            break;
        }

        phaseBuilder.add (x, phaseY);
        lastPhase = phaseY;
    }

    // Closes the outline along the middle line, 0 dB, so the fill lies between the selected band's
    // curve and that line on either side.
    if (! selectedBandArea.isEmpty())
    {
        selectedBandArea.lineTo ((float) width + 0.5f, middle);
        selectedBandArea.lineTo (0.5f, middle);
        selectedBandArea.closeSubPath();
    }
}

void CurveDisplay::updateKnobs (int width, int height)
{
    for (int i = 0; i < core.getNumBands(); ++i)
    {
        const auto& band = core.getBand (i);
        bool hasDesign = false;
        bool hasGain = false;

        {
            const juce::ScopedLock bandLock (band.getLock());

            // Looks for a gain parameter in the design, since that decides whether the knob can
            // move vertically. The lock covers the whole search because the design belongs to the
            // band.
            if (const auto* design = band.getTypeDesign())
            {
                hasDesign = true;

                for (int p = design->getNumParams(); --p >= 0;)
                    if (design->getParamInfo (p).id == Dsp::idGain)
                    {
                        hasGain = true;
                        break;
                    }
            }
        }

        if (! hasDesign)
        {
            // Deletes the knob but keeps the slot, so the remaining slots still match their bands;
            // findNearestKnob skips empty ones.
            knobs.set (i, nullptr, true);
            continue;
        }

        const auto parameters = band.getParameters();
        auto* knob = knobs[i];

        if (knob == nullptr)
        {
            knob = new FilterCurveDragKnob (i, *this, base);
            knobs.set (i, knob, true);
            addAndMakeVisible (knob);
        }

        // Same scale as the curves, as a fraction from the top: with range 12, a gain of 12 gives
        // 0, 6 gives 0.25, 0 gives 0.5 and -12 gives 1.
        auto position = 0.5 - parameters.gain / (2.0 * gainRange);

        if (! std::isfinite (position))
            position = 0.5;

        knob->setShownMode (band.getMsMode());

        const int kw = knob->getWidth();
        const int kh = knob->getHeight();
        int y = 0;

        if (hasGain)
        {
            // Limited before the conversion, because turning a double outside int's range into an
            // int is undefined.
            const auto pixel = (int) juce::jlimit (-1.0e6, 1.0e6, (double) height * position);

            // A gain beyond the shown range pins the knob to the edge, and the clamp state tells
            // it which side: -1 above, 1 below, 0 within range.
            if (pixel < 0)
            {
                y = 0;
                knob->setClampState (-1);
            }
            else if (pixel > height)
            {
                y = height - kh;
                knob->setClampState (1);
            }
            else
            {
                y = pixel - (kh - 1) / 2;
                knob->setClampState (0);
            }
        }
        else
        {
            y = (int) ((double) height * 0.5) - (kh - 1) / 2;
        }

        const auto xn = frequencyToPosition (parameters.frequency);
        // Centres the knob on its column, rounding to the nearest: width 401 and position 0.5 give
        // column 200, and a knob 11 wide starts at 195.
        const int x = (int) (xn * (double) (width - 1) + 0.5) - (kw - 1) / 2;
        knob->setBounds (x, y, kw, kh);
        knob->setAlpha (parameters.bypass ? FilterCurveDragKnob::bypassedAlpha : 1.0f);

        if (i == base.getSelectedBand())
            placeParameterPanel (position, hasGain, width, height);
    }
}

// Puts the panel in the half away from the selected band's knob: a knob in the upper half, or one
// without gain, sends it to the bottom. With height 300 the bottom slot starts at 250, and the
// margin of 5 leaves a panel at y 255, 40 high. paintReadout uses panelAtBottom to take the other
// side.
void CurveDisplay::placeParameterPanel (double position, bool hasGain, int width, int height)
{
    if (parameterPanel == nullptr || ! base.panelFollowsKnob)
        return;

    panelAtBottom = position <= 0.5 || ! hasGain;
    const int panelHeight = juce::jmin (panelSlotHeight, height);
    const int top = panelAtBottom ? height - panelHeight : base.panelTopOffset;
    // Below 11 pixels the margins would leave nothing, so the size becomes 0 and not negative.
    parameterPanel->setBounds (5, top + 5, width >= 11 ? width - 10 : 0,
                               panelHeight >= 11 ? panelHeight - 10 : 0);
}

void CurveDisplay::selectionChanged()
{
    const int selected = base.getSelectedBand();

    // The panel exists just while the hover delay is on and a band is selected. Switching the
    // delay sends the same message as a selection, so it passes through here too.
    if (! base.isDelayedSelection() || selected < 0)
    {
        parameterPanel.reset();
    }
    else if (parameterPanel == nullptr || parameterPanel->getBand() != selected)
    {
        const auto colour = FilterCurveDragKnob::colourOfBand (selected);
        // Removed first, so the old panel is gone before the new one is constructed.
        parameterPanel.reset();
        parameterPanel = std::make_unique<FilterBandParameterPanel> (core, base, selected, colour);
        addAndMakeVisible (*parameterPanel);

        // "EQ_FloatingPanelTextColour" is not registered, so its fallback shows: ink for the band colour.
        for (auto* child : parameterPanel->getChildren())
            if (auto* control = dynamic_cast<FilterBandParameterPanel::ParameterSlider*> (child))
            {
                control->setLabelTextColour ("EQ_FloatingPanelTextColour", getContrastingInk (colour));
                control->updateColours();
            }
    }

    // Needed beyond the curves: a new panel gets its bounds from placeParameterPanel, which runs
    // as part of this.
    updateCurves();
}

//==============================================================================
void CurveDisplay::setCoordinateSystem (juce::Colour levelColour, juce::Colour frequencyColour, double fmin,
                                        double fmax, double gmin, double gmax)
{
    removeCoordinateLines (-1);
    setXAxisRange (0.0, 1.0, 0.0, 1.0);
    setYAxisRange (gmax, gmin, gmax, gmin);

    const auto strong = withAlphaTimes (frequencyColour, 0.7f);
    const auto weak = withAlphaTimes (frequencyColour, 0.25f);
    const auto width = (double) getWidth();
    const auto lnMin = std::log (fmin);
    const auto lnMax = std::log (fmax);

    // As frequencyToPosition, but between the limits passed in. Frequencies at or beyond a limit
    // map to exactly 0 or 1.
    const auto toPosition = [&] (double f)
    {
        if (f <= fmin)
            return 0.0;

        if (f >= fmax)
            return 1.0;

        return (std::log (f) - lnMin) / (lnMax - lnMin);
    };

    double lastLabelPixel = 0.0;

    // Covers 10, 20 and so on up to 90000 Hz in steps of 1 to 9 within each decade; those below
    // fmin are skipped and the first above fmax ends the grid.
    for (int exponent = 1; exponent <= 4; ++exponent)
    {
        const double decade = std::pow (10.0, exponent);
        const double nextDecade = 10.0 * decade >= fmax ? 1.0 : toPosition (10.0 * decade);
        bool firstOfDecade = true;

        for (int j = 1; j <= 9; ++j)
        {
            const double f = j * decade;

            if (f < fmin)
                continue;

            if (f > fmax)
            {
                // The level lines are added on this early way out as well; otherwise they would be
                // missing whenever fmax lies below 90000.
                addCoordinateLinesInRange (levelColour, gmin, gmax);
                return;
            }

            const double position = toPosition (f);
            const double pixel = position * width;
            // 500 becomes "500" and 2000 becomes "2.0k".
            const auto label =
                f < 1000.0 ? juce::String (juce::roundToInt (f)) : juce::String (f / 1000.0, 1) + "k";
            // A label needs more than 27 pixels to the last shown one and to the next decade,
            // whose own label would be crowded out otherwise. For 20 to 20000 Hz on 600 pixels, 20
            // lies at 0 and is hidden, 30 at 35 is shown, 40 at 60 is too close to it, and 50 at
            // 80 is shown. Lines without a label are still drawn.
            const bool shown = pixel - lastLabelPixel > minimumLabelDistance &&
                               width * nextDecade - pixel > minimumLabelDistance;

            if (shown)
                lastLabelPixel = pixel;

            addCoordinateLine (false, label, shown, firstOfDecade ? strong : weak, false, position, true,
                               false);
            // Frequencies skipped below fmin leave the flag set, so with fmin 20 the line at 20 is
            // the strong one.
            firstOfDecade = false;
        }
    }

    addCoordinateLinesInRange (levelColour, gmin, gmax);
}

std::pair<juce::Colour, juce::Colour> CurveDisplay::getCoordinateColours() const
{
    const auto lines = linesAndText.getColour();
    auto* configuration = core.getAnalyzerConfiguration();

    if (configuration == nullptr)
        return {lines, lines};

    const juce::ScopedLock configurationLock (configuration->getLock());
    const auto showLevels = configuration->readBool ("ShowLevelCoordinates", true);
    const auto showFrequencies = configuration->readBool ("ShowFrequencyCoordinates", true);
    // Switching lines off works through the colour: they are still added, but transparent black
    // keeps alpha 0 when the grid scales it.
    return {showLevels ? lines : juce::Colours::transparentBlack,
            showFrequencies ? lines : juce::Colours::transparentBlack};
}

void CurveDisplay::refreshCoordinateSystem()
{
    const auto [levelColour, frequencyColour] = getCoordinateColours();
    setCoordinateSystem (levelColour, frequencyColour, minFrequency, maxFrequency, -gainRange, gainRange);
}

//==============================================================================
void CurveDisplay::applyWheelToBand (Core& core, int bandIndex, bool reversed, float step)
{
    if (bandIndex < 0 || bandIndex >= core.getNumBands())
        return;

    // With a wheel that is not reversed, a step of 0.125 gives d = -0.125 and lowers Q by that
    // share of its normalised range.
    const float d = reversed ? step : -step;
    const auto& band = core.getBand (bandIndex);

    const auto has = [&band] (int id)
    {
        // Held for one query at a time, so this method holds no band lock while it writes the
        // parameter.
        const juce::ScopedLock bandLock (band.getLock());
        const auto* design = band.getTypeDesign();

        if (design == nullptr)
            return false;

        for (int p = 0; p < design->getNumParams(); ++p)
            if (design->getParamInfo (p).id == id)
                return true;

        return false;
    };

    const auto move = [&core, bandIndex] (int field, float amount)
    {
        // Values are normalised, so the sum is limited to 0 to 1; a band field without a parameter
        // is left alone.
        if (auto* parameter = BandParameterEdits::findBandParameter (core, bandIndex, field))
            BandParameterEdits::writeBandFieldHeld (
                core, bandIndex, field, juce::jlimit (0.0f, 1.0f, parameter->getValue() + amount));
    };

    // The first parameter the design has is moved, in this order, and a design with none of them
    // ignores the wheel. Bandwidth takes the opposite sign to Q because a higher Q means a
    // narrower band, so one wheel direction narrows either kind.
    if (has (Dsp::idQ))
        move (qField, d);
    else if (hasBandwidthParameter (band))
        move (bandwidthField, -d);
    else if (has (Dsp::idSlope))
        move (slopeField, -d);
    else if (has (Dsp::idOrder))
        move (orderField, 0.4f * d);
}

bool CurveDisplay::hasBandwidthParameter (const Core::Filter& band)
{
    const juce::ScopedLock bandLock (band.getLock());
    const auto* design = band.getTypeDesign();

    if (design == nullptr)
        return false;

    // A design may give its bandwidth under either id; both are edited through bandwidthField.
    for (const int id : {(int) Dsp::idBandwidth, (int) Dsp::idBandwidthHz})
        for (int p = 0; p < design->getNumParams(); ++p)
            if (design->getParamInfo (p).id == id)
                return true;

    return false;
}

//==============================================================================
int CurveDisplay::findNearestKnob (juce::Point<float> position) const
{
    int nearest = -1;
    float nearestDistance = std::numeric_limits<float>::max();

    // There is no distance limit, so each point of the display belongs to some band as long as one
    // knob exists; without knobs the result is -1. At equal distances the lower band wins.
    for (int i = 0; i < knobs.size(); ++i)
        if (const auto* knob = knobs[i])
        {
            const auto centre =
                knob->getPosition().toFloat() +
                juce::Point<float> ((float) knob->getWidth() * 0.5f, (float) knob->getHeight() * 0.5f);
            const auto distance = centre.getDistanceFrom (position);

            if (distance < nearestDistance)
            {
                nearest = i;
                nearestDistance = distance;
            }
        }

    return nearest;
}

bool CurveDisplay::isPointerMove (const juce::MouseEvent& e) const
{
    return pointerTracker->isElsewhere (e);
}

bool CurveDisplay::endsHover (const juce::MouseEvent& e) const
{
    // An exit alone is not enough: when a child appears under a resting pointer, JUCE reports an
    // exit although the pointer is still over the display, and the selection should stay.
    return isPointerMove (e) || ! isUnderPointer (e);
}

bool CurveDisplay::isUnderPointer (const juce::MouseEvent& e) const
{
    // Not isMouseOver: during an exit JUCE already has the component entered under the pointer,
    // but the position it checks there may still be the old one.
    const auto* under = e.source.getComponentUnderMouse();
    return under == this || isParentOf (under);
}

void CurveDisplay::mouseMove (const juce::MouseEvent& e)
{
    // JUCE also sends moves while the pointer rests. Counting those would keep renewing the
    // activity time, and deselectWhenIdle would not come to act.
    if (isPointerMove (e))
    {
        base.lastPointerActivity = juce::Time::currentTimeMillis();
        base.setHoveredBand (findNearestKnob (e.position));
    }

    if (base.spectrumDisplay != nullptr)
        base.spectrumDisplay->mouseMove (e.getEventRelativeTo (base.spectrumDisplay));

    const int width = getWidth();
    const int height = getHeight();

    if (width <= 0 || height <= 0)
        return;

    const auto& x = getXAxis();
    const auto& y = getYAxis();
    // Goes through the axis' visible range, so the read-out follows the part of the axis that is
    // shown.
    const auto position = x.visibleStart + (x.visibleEnd - x.visibleStart) * e.position.x / width;
    const auto gain = y.visibleStart + (y.visibleEnd - y.visibleStart) * (e.position.y + 0.5) / height;
    const auto frequency = (float) positionToFrequency (position);

    // Moves that leave both values unchanged cause no repaint.
    if (! base.hasReadout (frequency, (float) gain))
    {
        base.setReadout (frequency, (float) gain);
        repaint (getLocalBounds().reduced (inset));
    }
}

void CurveDisplay::clearReadout()
{
    if (! base.hasReadout (noReadoutFrequency, noReadoutGain))
    {
        base.setReadout (noReadoutFrequency, noReadoutGain);
        repaint (getLocalBounds().reduced (inset));
    }
}

void CurveDisplay::mouseExit (const juce::MouseEvent& e)
{
    clearReadout();

    // While the panel is in use, leaving the display must not drop the band it edits.
    if (! base.panelHoldTimer.isTimerRunning() && endsHover (e))
        base.setHoveredBand (-1);

    if (base.spectrumDisplay != nullptr)
        base.spectrumDisplay->mouseExit (e.getEventRelativeTo (base.spectrumDisplay));
}

void CurveDisplay::mouseDown (const juce::MouseEvent& e)
{
    auto* spectrum = base.spectrumDisplay;

    // Such a click asks the owner for the context menu through contextBroadcaster, unless it hits
    // a peak label of the spectrum; then it goes on to the spectrum like a plain press.
    if (e.mods.isRightButtonDown() || e.mods.isCommandDown() || e.mods.isCtrlDown())
    {
        bool onPeakLabel = false;

        if (spectrum != nullptr)
        {
            const auto relative = e.getEventRelativeTo (spectrum);
            float position = 0.0f, level = 0.0f;
            onPeakLabel = spectrum->hitTestPeakLabel (spectrum->getWidth(), spectrum->getHeight(),
                                                      relative.getPosition(), position, level);
        }

        if (! onPeakLabel)
        {
            contextBroadcaster.sendChangeMessage();
            return;
        }
    }

    if (spectrum != nullptr && spectrum->isVisible())
        spectrum->mouseDown (e.getEventRelativeTo (spectrum));
}

void CurveDisplay::mouseDrag (const juce::MouseEvent& e)
{
    if (auto* spectrum = base.spectrumDisplay; spectrum != nullptr && spectrum->isVisible())
        spectrum->mouseDrag (e.getEventRelativeTo (spectrum));
}

void CurveDisplay::mouseUp (const juce::MouseEvent& e)
{
    // Unlike presses and drags, the release is passed on even to a hidden spectrum, so a drag that
    // began before it was hidden still gets its end.
    if (auto* spectrum = base.spectrumDisplay)
        spectrum->mouseUp (e.getEventRelativeTo (spectrum));
}

void CurveDisplay::mouseDoubleClick (const juce::MouseEvent& e)
{
    const int width = getWidth();
    const int height = getHeight();
    // These bounds match the 13 x 13 range buttons of drawRangeAdjusterOverlay. Two quick clicks
    // on a button are two presses, not a double click on the display.
    const bool inButtonColumn = e.x >= width - 17 && e.x < width - 4;
    const bool onUpperButton = inButtonColumn && e.y >= 5 && e.y < 18;
    const bool onLowerButton = inButtonColumn && e.y >= height - 17 && e.y < height - 4;

    if (! onUpperButton && ! onLowerButton)
        doubleClickBroadcaster.sendChangeMessage();
}

void CurveDisplay::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // Turns the band nearest to the pointer, which need not be the selected one while a hover
    // delay is pending.
    const int band = findNearestKnob (e.position);

    if (band < 0)
        return;

    applyWheelToBand (core, band, wheel.isReversed, 0.25f * wheel.deltaY);
    updateCurves();
}

void CurveDisplay::resized()
{
    updateCurves();
    // The grid depends on the width too, since it decides which labels have room.
    refreshCoordinateSystem();
}

void CurveDisplay::deselectWhenIdle()
{
    // Runs from the refresh timer. With the hover delay on, the selection goes after that delay as
    // well; repeated calls do not restart it, because -1 is already pending.
    if (juce::Time::currentTimeMillis() - base.lastPointerActivity >= deselectAfterMs)
        base.setHoveredBand (-1);
}

void CurveDisplay::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == &core)
        updateCurves();
    else if (source == &skinStore->getChangeBroadcaster() || source == core.getAnalyzerConfiguration())
        refreshCoordinateSystem();
}

//==============================================================================
void CurveDisplay::paintBackground (juce::Graphics& g)
{
    if (isOpaque())
        SpectrumPainter::fillVerticalGradient (g, getWidth(), getHeight(), backgroundTop.getColour(),
                                               backgroundBottom.getColour());
}

juce::Colour CurveDisplay::getChannelColour (int index) const
{
    if (auto* configuration = core.getAnalyzerConfiguration())
    {
        const auto colours = configuration->getChannelColours();
        // An index without a configured colour gives black instead of reading past the list.
        return juce::isPositiveAndBelow (index, colours.size()) ? juce::Colour ((juce::uint32) colours[index])
                                                                : juce::Colours::black;
    }

    static const SpectrumAnalyzerConfiguration::InitialChannelColours initial;
    return juce::isPositiveAndBelow (index, initial.colours.size())
               ? juce::Colour ((juce::uint32) initial.colours[index])
               : juce::Colours::black;
}

void CurveDisplay::paintContent (juce::Graphics& g)
{
    const int selected = base.getSelectedBand();

    // Filled before the curves are stroked, so they stay visible on top. The area is also built
    // without a selection, hence the test.
    if (selected != -1 && ! selectedBandArea.isEmpty())
    {
        g.setColour (juce::Colour (0xffff0000)
                         .withRotatedHue ((float) selected * FilterCurveDragKnob::hueStep)
                         .withAlpha (selectedAreaAlpha));
        g.fillPath (selectedBandArea);
    }

    if (core.getSettings().getShowPhase())
    {
        g.setColour (juce::Colour (0xff0000ff));
        // The phase curve uses the outline slot after those of the level curves, so strokedCurves
        // needs numCurves + 1 entries.
        strokeCurve (g, numCurves, phaseCurve, juce::PathStrokeType (base.strokeThickness));
    }

    const juce::PathStrokeType stroke (base.strokeThickness, juce::PathStrokeType::mitered,
                                       juce::PathStrokeType::rounded);
    const auto curveColour = base.curveColour.getColour();
    g.setColour (curveColour);

    for (int k = 1; k <= 2 && k < curves.size(); ++k)
        if (! curves.getReference (k).isEmpty())
            strokeCurve (g, k, curves.getReference (k), stroke);

    for (int k = 3; k < curves.size(); ++k)
        if (! curves.getReference (k).isEmpty())
        {
            // Modes from 3 on stand for single channels in the colour list: mode 3 takes colour 0,
            // mode 10 colour 7.
            g.setColour (getChannelColour (k - 3));
            strokeCurve (g, k, curves.getReference (k), stroke);
        }

    // Curve 0 is stroked last and so lies over the others where they coincide.
    if (! curves.isEmpty())
    {
        g.setColour (curveColour);
        strokeCurve (g, 0, curves.getReference (0), stroke);
    }

    paintReadout (g);

    if (! isOpaque() && base.spectrumDisplay != nullptr)
        drawRangeAdjusterOverlay (g, getWidth(), getHeight(), linesAndText.getColour(),
                                  *base.spectrumDisplay);
}

void CurveDisplay::strokeCurve (juce::Graphics& g, int index, const juce::Path& curve,
                                const juce::PathStrokeType& type)
{
    // What Graphics::strokePath draws, without making the outline again for every frame of the
    // spectrum below.
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();

    // Outlines depend on scale and thickness, so a change of either discards them all. The joint
    // style is not compared: an index has to be stroked with the same style each time, or a stale
    // outline is filled.
    if (scale != strokedCurveScale || type.getStrokeThickness() != strokedCurveThickness)
    {
        strokedCurveMade.fill (false);
        strokedCurveScale = scale;
        strokedCurveThickness = type.getStrokeThickness();
    }

    auto& outline = strokedCurves[(size_t) index];

    if (! strokedCurveMade[(size_t) index])
    {
        outline.clear();
        // The scale is passed as extra accuracy, which keeps the curves smooth on displays with a
        // high pixel density.
        type.createStrokedPath (outline, curve, {}, scale);
        strokedCurveMade[(size_t) index] = true;
    }

    g.fillPath (outline);
}

void CurveDisplay::paintReadout (juce::Graphics& g)
{
    const auto frequency = base.readoutFrequency;

    // Covers the -1 that means no read-out, and NaN through the negation.
    if (! (frequency > 1.0f))
        return;

    const int width = getWidth();
    const int height = getHeight();
    const auto position = frequencyToPosition (frequency);
    int x = (int) (width * position);

    // The text is 100 wide and centred on x, so x keeps 50 from both edges: at width 400, 380
    // becomes 350. Below 102 there is no room for these limits and x stays as it is.
    if (width >= 2 * readoutMargin + 2)
        x = juce::jlimit (readoutMargin, width - readoutMargin, x);

    // At the top it keeps out of the strip the band panel keeps free (the frame's header).
    const int readoutTop = base.panelTopOffset;
    g.setColour (linesAndText.getColour().withAlpha (readoutAlpha));
    const auto frequencyText = juce::String (frequency, 2) + "Hz";
    const auto gain = base.readoutGain;

    if (gain > -1000.0f)
    {
        // The read-out keeps to the half that the curve, or the band panel, leaves free.
        const bool panelShown = parameterPanel != nullptr && parameterPanel->isVisible();
        // With the panel at the bottom the text goes to the top and the other way round. Without a
        // panel the pointer's gain decides: below 0 dB it goes to the top, otherwise to the
        // bottom.
        const int top = (panelShown ? panelAtBottom : gain < 0.0f) ? readoutTop : height - readoutMargin;
        g.drawText (frequencyText, x - 50, top, 100, 25, juce::Justification::centred, true);
        g.drawText (juce::String (gain, 2) + "dB", x - 50, top + 25, 100, 25, juce::Justification::centred,
                    true);
    }
    else
    {
        g.drawText (frequencyText, x - 50, readoutTop, 100, 25, juce::Justification::centred, true);
    }
}

void CurveDisplay::drawRangeAdjusterOverlay (juce::Graphics& g, int width, int height,
                                             juce::Colour lineColour,
                                             SpectrumDisplayComponent& spectrumDisplay)
{
    if (! spectrumDisplay.showDbRangeButtons)
        return;

    const auto contrast = contrastColourFor (lineColour).withAlpha (1.0f);
    const int step = spectrumDisplay.getRangeAdjuster().manualStep;
    // The centre of a 13 pixel button that starts at width - 17.
    const float arrowX = (float) width - 10.5f;

    const auto drawButton = [&] (int y, bool pressed, float fromY, float toY)
    {
        // mouseDoubleClick tests the same rectangles, so both must change together.
        const juce::Rectangle<int> button (width - 17, y, 13, 13);
        g.setColour (pressed ? lineColour : contrast);
        g.fillRect (button);
        g.setColour (pressed ? contrast : lineColour);
        g.drawRect (button);
        drawOverlayArrow (g, arrowX, fromY, toY);
    };

    // The sign of the manual step shows which button is held, and that one is drawn with its
    // colours swapped. The upper arrow points up, the lower one down.
    drawButton (5, step > 0, 16.0f, 7.0f);
    drawButton (height - 17, step < 0, (float) height - 15.0f, (float) height - 6.0f);
}

} // namespace VantLib::Equalizer::GUI
