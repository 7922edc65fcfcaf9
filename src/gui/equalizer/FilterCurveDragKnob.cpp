/*
 * Draws one band's handle on the curve display and turns mouse actions on it into host parameter
 * edits. mouseDown opens the gain and frequency gestures and notes the anchor, mouseDrag converts
 * the pointer position into values, and mouseUp closes the gestures. The menu, double-click and
 * wheel change the band outside that sequence. Edits look up the band's parameters each time and
 * skip those that are null. The knob is drawn from a cached image, so a change to its shape or
 * label needs a repaint.
 */
#include "gui/equalizer/FilterCurveDragKnob.h"

#include "dsp_filters/Filter.h"
#include "equalizer/BandFields.h"
#include "equalizer/EqualizerCoreFilter.h"
#include "equalizer/HostFieldConversions.h"
#include "framework/VantAudioProcessor.h"
#include "gui/analyzer/SpectrumDisplayComponent.h"
#include "gui/equalizer/BandParameterEdits.h"
#include "gui/equalizer/Base.h"

#include <cmath>

namespace VantLib::Equalizer::GUI
{
namespace
{
// Modes run from 0 to 10: three fixed ones, then up to eight single input channels.
constexpr int highestMenuMode = 10;
// Gain limits of the host parameter's 0 to 1 range. They are separate from the display's gain
// range, which only limits how far a drag can go.
constexpr double lowestGain = -48.0;
constexpr double highestGain = 48.0;

// Scales the colour channels but keeps alpha, so a darker shade stays as opaque as the original.
juce::Colour scaledColour (juce::Colour colour, float factor)
{
    return juce::Colour::fromFloatRGBA (colour.getFloatRed() * factor, colour.getFloatGreen() * factor,
                                        colour.getFloatBlue() * factor, colour.getFloatAlpha());
}

/** A triangle of the given radius about centre, pointing up (direction -1) or down (1). */
juce::Path makeKnobTriangle (juce::Point<float> centre, float radius, int direction)
{
    // The corners lie on a circle around centre, 120 degrees apart; 0.8660254 is the sine of 60
    // degrees. y grows downwards, so -1 puts the tip on top.
    const float s = (float) direction;
    juce::Path triangle;
    triangle.addTriangle (centre + juce::Point<float> (0.0f, s) * radius,
                          centre + juce::Point<float> (-0.8660254f * s, -0.5f * s) * radius,
                          centre + juce::Point<float> (0.8660254f * s, -0.5f * s) * radius);
    return triangle;
}

/** The normalised "Frequency" value of a frequency: logarithmic over the band range. */
float frequencyControlValue (double frequency)
{
    // Written as a negated comparison so that NaN also ends here and returns 0 instead of reaching
    // the logarithm.
    if (! (frequency > lowestBandFrequency))
        return 0.0f;

    if (! (frequency < highestBandFrequency))
        return 1.0f;

    // Equal frequency ratios give equal steps: the geometric mean of the two limits maps to 0.5.
    return (float) juce::jlimit (0.0, 1.0,
                                 (std::log (frequency) - std::log (lowestBandFrequency)) /
                                     (std::log (highestBandFrequency) - std::log (lowestBandFrequency)));
}
} // namespace

CurveDisplay::FilterCurveDragKnob::FilterCurveDragKnob (int bandIndex, CurveDisplay& ownerDisplay,
                                                        Base& baseToUse)
    : band (bandIndex)
    , owner (ownerDisplay)
    , colour (colourOfBand (bandIndex))
    , base (baseToUse)
{
    const auto& core = owner.getCore();

    // The link exists only if the processor and both parameters are found. Otherwise gainQLink
    // stays null, which mouseDown and mouseDrag check.
    if (auto* processor = BandParameterEdits::findVantProcessor (core))
    {
        auto* gain = BandParameterEdits::findBandParameter (core, band, gainField);
        auto* q = BandParameterEdits::findBandParameter (core, band, qField);

        if (gain != nullptr && q != nullptr)
            gainQLink = std::make_unique<AudioProcessorParameterLink> (*processor, gain, q);
    }

    setSize (knobSize, knobSize);
    // Paints from a cached image, which is why setClampState and setShownMode must call repaint to
    // become visible.
    setBufferedToImage (true);
}

CurveDisplay::FilterCurveDragKnob::~FilterCurveDragKnob() = default;

juce::Colour CurveDisplay::FilterCurveDragKnob::colourOfBand (int bandIndex)
{
    // Band 0 is pure red, and each further band turns the hue by one hueStep. JUCE wraps the hue,
    // so high band numbers remain valid.
    return juce::Colour (0xffff0000).withRotatedHue ((float) bandIndex * hueStep);
}

juce::String CurveDisplay::FilterCurveDragKnob::getModeLabel (int mode)
{
    switch (mode)
    {
        case 1:
            return "M";
        case 2:
            return "S";
        case 3:
            return "L";
        case 4:
            return "R";
        default:
            break;
    }

    // Modes 3 and 4 are the first two channels, so the channel number is mode - 2: mode 5 gives
    // "3" and mode 10 gives "8". Mode 0 has no label.
    return mode >= 5 && mode <= highestMenuMode ? juce::String (mode - 2) : juce::String();
}

// Selects the shape in paint: 0 is a circle, a negative state a triangle pointing up, a positive
// one a triangle pointing down.
void CurveDisplay::FilterCurveDragKnob::setClampState (int newState)
{
    if (newState != clampState)
    {
        clampState = newState;
        repaint();
    }
}

// shownMode serves only to notice a change; paint reads the mode from the band itself.
void CurveDisplay::FilterCurveDragKnob::setShownMode (int mode)
{
    if (mode != shownMode)
    {
        shownMode = mode;
        repaint();
    }
}

//==============================================================================
void CurveDisplay::FilterCurveDragKnob::showValueReadout()
{
    const auto& filter = owner.getCore().getBand (band);
    bool hasGain = false;

    {
        // Held just for the look at the type design, whose pointer must not be used after the lock
        // is released.
        const juce::ScopedLock bandLock (filter.getLock());

        if (const auto* design = filter.getTypeDesign())
            for (int p = design->getNumParams(); --p >= 0;)
                hasGain = hasGain || design->getParamInfo (p).id == Dsp::idGain;
    }

    const auto parameters = filter.getParameters();
    const auto frequency = (float) parameters.frequency;
    // -10000 lies far outside the gain range and marks a filter type without gain.
    const auto gain = hasGain ? (float) parameters.gain : -10000.0f;

    // The display is repainted only when the readout changes, as this runs on every mouse move and
    // drag.
    if (! base.hasReadout (frequency, gain))
    {
        base.setReadout (frequency, gain);
        owner.repaint (owner.getLocalBounds().reduced (owner.inset));
    }
}

//==============================================================================
int CurveDisplay::FilterCurveDragKnob::getNumMenuModes() const
{
    // Three fixed modes plus one per channel, at most 11. A stereo core gives 5, which are modes 0
    // to 4.
    return juce::jlimit (0, highestMenuMode + 1, owner.getCore().getNumChannels() + 3);
}

juce::PopupMenu CurveDisplay::FilterCurveDragKnob::createMenu() const
{
    const auto& core = owner.getCore();
    const auto& filter = core.getBand (band);
    const int mode = filter.getMsMode();
    auto* processor = BandParameterEdits::findVantProcessor (core);

    juce::PopupMenu menu;
    menu.addItem (bypassItem, "Bypass", true, filter.getParameters().bypass);
    menu.addSeparator();

    // Item ids are mode + 1, because JUCE reports 0 for a dismissed menu. From mode 3 on, the name
    // comes from input channel i - 3 if a processor is available.
    for (int i = 0; i < getNumMenuModes(); ++i)
    {
        const auto name = i < 3 || processor == nullptr
                              ? getChannelModeName (i)
                              : processor->getInputChannelDisplayName (i - 3, false);
        menu.addItem (i + 1, name, true, i == mode);
    }

    if (base.channelActivationItemShown)
    {
        menu.addSeparator();
        menu.addItem (channelActivationItem, "active M/S Channels");
    }

    return menu;
}

// Runs after the menu closes. JUCE passes a null knob if the component was deleted in the
// meantime, and itemId 0 matches no branch.
void CurveDisplay::FilterCurveDragKnob::menuItemChosen (int itemId, FilterCurveDragKnob* knob)
{
    if (knob == nullptr)
        return;

    const auto& core = knob->owner.getCore();

    if (itemId >= 1 && itemId <= knob->getNumMenuModes())
    {
        // Turns the id back into a mode and scales it to 0 to 1: id 1 writes 0, and id 4 writes 3
        // / maxMsMode.
        BandParameterEdits::writeBandFieldHeld (
            core, knob->band, msModeField,
            juce::jlimit (0.0f, 1.0f, (float) (itemId - 1) / (float) HostFields::maxMsMode));
    }
    else if (itemId == channelActivationItem && knob->base.channelActivationItemShown)
    {
        knob->owner.channelMenuBroadcaster.sendChangeMessage();
    }
    else if (itemId == bypassItem)
    {
        knob->toggleBypass();
    }
}

void CurveDisplay::FilterCurveDragKnob::toggleBypass()
{
    const auto& core = owner.getCore();

    // Values below 0.5 count as not bypassed and become 1, the rest become 0. Without the
    // parameter nothing is written.
    if (auto* bypass = BandParameterEdits::findBandParameter (core, band, bypassField))
        BandParameterEdits::writeBandFieldHeld (core, band, bypassField,
                                                bypass->getValue() < 0.5f ? 1.0f : 0.0f);
}

//==============================================================================
void CurveDisplay::FilterCurveDragKnob::mouseMove (const juce::MouseEvent&)
{
    showValueReadout();
}

void CurveDisplay::FilterCurveDragKnob::mouseEnter (const juce::MouseEvent& e)
{
    // Not when the knob itself came under a still pointer.
    if (owner.isPointerMove (e))
        base.selectBand (band);
}

void CurveDisplay::FilterCurveDragKnob::mouseDown (const juce::MouseEvent& e)
{
    auto& core = owner.getCore();
    base.lastClickedBand = band;

    // The right button only: ctrl (JUCE's command key here) drags the frequency alone.
    if (e.mods.isRightButtonDown())
    {
        // The menu comes first. Without it, a right click resets the band if double-click is
        // already taken by bypass, so both actions stay within reach. There is no return here: the
        // gestures below open for this button too, and mouseUp closes them.
        if (base.knobMenuEnabled)
            createMenu().showMenuAsync (juce::PopupMenu::Options(),
                                        juce::ModalCallbackFunction::forComponent (menuItemChosen, this));
        else if (base.doubleClickTogglesBypass)
            resetBand();
    }

    if (gainQLink != nullptr)
    {
        // Has to happen before the drag writes anything, so the link remembers the gain and Q from
        // before the edit.
        gainQLink->setLinkedValue (core.getBand (band).getParameters().gainQLink);
        gainQLink->rememberCurrentValues();
    }

    base.lastPointerActivity = juce::Time::currentTimeMillis();

    // Both gestures open whatever modifiers are down, since those may change during the drag and
    // mouseUp closes both.
    if (auto* gain = BandParameterEdits::findBandParameter (core, band, gainField))
        gain->beginChangeGesture();

    base.lastPointerActivity = juce::Time::currentTimeMillis();

    if (auto* frequency = BandParameterEdits::findBandParameter (core, band, frequencyField))
        frequency->beginChangeGesture();

    // The knob's centre pixel in the display's coordinates. mouseDrag adds the pointer offset to
    // it, so grabbing the knob off centre does not make it jump.
    anchor = {getX() + (getWidth() - 1) / 2, getY() + (getHeight() - 1) / 2};
}

void CurveDisplay::FilterCurveDragKnob::mouseDrag (const juce::MouseEvent& e)
{
    const int width = owner.getWidth();
    const int height = owner.getHeight();

    if (width <= 0 || height <= 0)
        return;

    const auto& core = owner.getCore();
    const double range = owner.getGainRange();
    // Both positions are relative to the knob, so the difference stays correct while the knob
    // moves along under the pointer.
    const auto offset = e.position - e.mouseDownPosition;

    const int x = juce::roundToInt (offset.x) + anchor.x;
    // Dividing by width - 1 maps the last pixel column to exactly 1; jmax avoids a division by
    // zero at width 1.
    double frequency = positionToFrequency ((double) x / (double) juce::jmax (1, width - 1));

    if (! e.mods.isCtrlDown())
    {
        // The 0.5 addresses the middle of the pixel row. At height 101, row 50 gives y = 50.5 and
        // a gain of 0; rows above it give positive gain.
        const double y = juce::roundToInt (offset.y) + anchor.y + 0.5;
        const double gain = juce::jlimit (-range, range, range * 2.0 * (0.5 - y / height));

        // Rescales from the display range to the fixed limits: gain 0 writes 0.5 and gain 12
        // writes 60 / 96 = 0.625.
        if (auto* parameter = BandParameterEdits::findBandParameter (core, band, gainField))
            BandParameterEdits::write (
                *parameter,
                (float) juce::jlimit (0.0, 1.0, (gain - lowestGain) / (highestGain - lowestGain)));
    }

    bool snapped = false;

    if (e.mods.isShiftDown() && base.spectrumDisplay != nullptr)
    {
        // The peak search works on the natural logarithm of the frequency, so its result goes back
        // through exp. A result of 0 or less leaves the pointer's frequency in place.
        const auto peak =
            base.spectrumDisplay->getPainter().findNearestPeakPosition ((float) std::log (frequency));

        if (peak > 0.0f)
        {
            frequency = std::exp ((double) peak);
            snapped = true;
        }
    }

    // Alt keeps the frequency and ctrl keeps the gain, so holding both writes neither.
    if (! e.mods.isAltDown())
        dragFrequency (frequency, snapped);

    // Follows the gain write so that the link works from the new gain.
    if (gainQLink != nullptr)
        gainQLink->applyValueToParameter();

    owner.updateCurves();
    showValueReadout();
    base.selectBand (band);
}

void CurveDisplay::FilterCurveDragKnob::dragFrequency (double frequency, bool snapped)
{
    auto* parameter = BandParameterEdits::findBandParameter (owner.getCore(), band, frequencyField);

    if (parameter == nullptr)
        return;

    const auto target = frequencyControlValue (frequency);
    const auto current = parameter->getValue();

    // A snap glides there in a few audible steps rather than jumping.
    if (snapped && std::abs (current - target) > 0.01f)
        for (int k = 0; k < snapSteps; ++k)
        {
            // k starts at 0 and stops short of snapSteps, so the loop begins at the current value
            // and the write after it lands exactly on target. The sleeps hold up this drag
            // callback for snapSteps * snapStepMs in total.
            BandParameterEdits::write (*parameter,
                                       current + (float) k / (float) snapSteps * (target - current));
            juce::Thread::sleep (snapStepMs);
        }

    BandParameterEdits::write (*parameter, target);
}

// Closes the two gestures from mouseDown, even if the pointer never moved.
void CurveDisplay::FilterCurveDragKnob::mouseUp (const juce::MouseEvent&)
{
    const auto& core = owner.getCore();

    if (auto* gain = BandParameterEdits::findBandParameter (core, band, gainField))
        gain->endChangeGesture();

    if (auto* frequency = BandParameterEdits::findBandParameter (core, band, frequencyField))
        frequency->endChangeGesture();
}

void CurveDisplay::FilterCurveDragKnob::mouseDoubleClick (const juce::MouseEvent&)
{
    if (base.doubleClickTogglesBypass)
        toggleBypass();
    else
        resetBand();
}

void CurveDisplay::FilterCurveDragKnob::resetBand()
{
    // Only a band whose parameters the host has: a reset is a host edit too.
    auto& core = owner.getCore();

    // The filter type parameter stands for the whole band in this check.
    if (BandParameterEdits::findBandParameter (core, band, filterTypeField) != nullptr)
        core.resetBand (band);
}

void CurveDisplay::FilterCurveDragKnob::mouseWheelMove (const juce::MouseEvent&,
                                                        const juce::MouseWheelDetails& wheel)
{
    // Only a quarter of the vertical wheel movement is passed on, which makes each notch a finer
    // step.
    applyWheelToBand (owner.getCore(), band, wheel.isReversed, 0.25f * wheel.deltaY);
    owner.updateCurves();
}

//==============================================================================
void CurveDisplay::FilterCurveDragKnob::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const juce::Point<float> centre (w / 2.0f, h / 2.0f);

    // The circle uses only the ellipse and the triangle only the radius, so callers must pass two
    // values that describe the same size.
    const auto shapeOf = [&] (float radius, juce::Rectangle<float> ellipse)
    {
        if (clampState == 0)
        {
            juce::Path shape;
            shape.addEllipse (ellipse);
            return shape;
        }

        return makeKnobTriangle (centre, radius, clampState < 0 ? -1 : 1);
    };

    // A darker shape fills the full size, and the gradient shape drawn over it is one pixel
    // smaller all round. What remains visible is the rim.
    g.setColour (scaledColour (colour, 2.0f / 3.0f));
    g.fillPath (shapeOf (w / 2.0f, {0.0f, 0.0f, w, h}));

    juce::ColourGradient gradient (colour.interpolatedWith (juce::Colours::white, 0.9f), 0.0f, 0.0f,
                                   scaledColour (colour, 5.0f / 6.0f), 0.0f, h, false);
    gradient.addColour (0.5, colour);
    g.setGradientFill (gradient);
    g.fillPath (shapeOf (w / 2.0f - 1.0f, {1.0f, 1.0f, w - 2.0f, h - 2.0f}));

    // The knob can stand for a band the core does not have; it then gets its shape but no label,
    // and getBand is not called.
    if (band >= owner.getCore().getNumBands())
        return;

    const auto label = getModeLabel (owner.getCore().getBand (band).getMsMode());

    if (label.isNotEmpty())
    {
        // Picks black or white by the brightness of the band colour, so the letter stays readable
        // on every hue.
        g.setColour (colour.getPerceivedBrightness() > 0.5f ? juce::Colours::black : juce::Colours::white);
        g.drawText (label, juce::Rectangle<float> (3.0f, 3.0f, w - 6.0f, h - 6.0f),
                    juce::Justification::centred, true);
    }
}

} // namespace VantLib::Equalizer::GUI
