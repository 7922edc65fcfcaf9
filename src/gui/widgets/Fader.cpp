/*
 * Implements a fader that stores its state as a position from 0 to 1 and asks its scale to turn
 * that into values and back. Mouse and wheel input change the position, snap it where that applies
 * and go through notifyValueChanged(), which tells the listeners inside a start and end gesture
 * and then sends a change message. While the user drags, or shortly after a wheel step, setValue()
 * refuses values from outside. A listener may delete the fader, so code that continues after a
 * callback checks for that first. The scale is prebuilt as a path in resized(), and the value
 * bubble is held in a holder that records which fader showed it.
 */
#include "gui/widgets/Fader.h"

#include "gui/widgets/BubbleParent.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>

namespace VantLib
{
namespace
{
// A wheel delta of 1 moves the position by 5% of the travel, or by a quarter of that with a fine
// modifier.
constexpr float wheelStep = 0.05f, fineWheelStep = 0.0125f;
constexpr double fineDragFactor = 0.125;
constexpr int bubbleOffset = 20, labelBoxLength = 100;

juce::Range<float> toFloat (juce::Range<int> range)
{
    return {(float) range.getStart(), (float) range.getEnd()};
}

// Off the Mac, JUCE's command key is Ctrl, and pressing the mouse with Ctrl but without Alt opens
// the menu; there Ctrl refines a drag that is already under way.
bool isFineModifier (const juce::ModifierKeys& mods)
{
    return mods.isShiftDown() || mods.isCommandDown();
}

// Weighted root of the squared channels, with weights that add up to 1. Pure green gives 0.83 and
// counts as bright, pure red gives 0.49 and does not.
bool isBright (juce::Colour colour)
{
    const auto r = colour.getFloatRed(), g = colour.getFloatGreen(), b = colour.getFloatBlue();
    return std::sqrt (0.241f * r * r + 0.691f * g * g + 0.068f * b * b) > 0.5f;
}
} // namespace

// A null scale is replaced by a plain FaderScale, so the rest of the class uses the pointer
// without a test.
Fader::Fader (Options optionsToUse, std::unique_ptr<FaderScale> scaleToUse)
    : options (std::move (optionsToUse))
    , scale (scaleToUse != nullptr ? std::move (scaleToUse) : std::make_unique<FaderScale>())
{
    bubbleTimer.callback = [this] { showValueBubble(); };
    gestureTimer.callback = [this]
    {
        // A drag that began meanwhile has taken the gesture over and ends it in mouseUp().
        if (gestureOpen && ! dragging)
            closeGesture();
    };
}

Fader::~Fader()
{
    bubbleTimer.callback = nullptr;
    bubbleTimer.stopTimer();
    gestureTimer.stopTimer();
    wheelLockTimer.stopTimer();

    // The host must not keep an automation gesture latched after the editor closed.
    if (gestureOpen)
    {
        gestureOpen = false;

        for (int i = listeners.size(); --i >= 0;)
            listeners.getUnchecked (i)->faderDragEnded (this);
    }

    // The bubble goes even if another fader showed it last; showValueBubble() makes a new one when
    // it is needed.
    bubbleHolder->bubble.reset();
    bubbleHolder->shownBy = nullptr;
}

void Fader::addListener (Listener* listener)
{
    listeners.addIfNotAlreadyThere (listener);
}

void Fader::removeListener (Listener* listener)
{
    listeners.removeAllInstancesOf (listener);
}

// Calls the listeners from last to first and returns false when one of them deleted the fader; the
// caller must then leave without touching a member.
template <typename Callback>
bool Fader::callListeners (Callback&& callback)
{
    const juce::Component::SafePointer<Fader> self (this);

    for (int i = listeners.size(); --i >= 0;)
    {
        if (self == nullptr)
            return false;

        // A callback may remove several listeners. If four were registered and the first call
        // leaves one, the index goes from 2 down to 0 instead of past the end.
        i = juce::jmin (i, listeners.size() - 1);

        if (i < 0)
            break;

        callback (*listeners.getUnchecked (i));
    }

    return self != nullptr;
}

// Returns false when the value is refused because the user is in control, so that echoes from
// outside do not pull the thumb away; true means accepted, even if nothing changed.
bool Fader::setValue (FaderValue value, bool notify)
{
    if (dragging || wheelLockTimer.isTimerRunning())
        return false;

    const auto newPosition = scale->toPosition (value);

    if (newPosition != position)
    {
        position = newPosition;

        // False from notifyValueChanged() means that this object is gone, hence the return before
        // repaint().
        if (notify && ! notifyValueChanged())
            return true;

        repaint();

        if (auto& bubble = bubbleHolder->bubble;
            bubble != nullptr && bubble->isVisible() && bubbleHolder->shownBy == this)
            startBubbleTimer();
    }

    return true;
}

void Fader::openGesture()
{
    // Set before the listeners hear of it, so a change made from inside a callback joins this
    // gesture instead of opening another. A listener may delete the fader here, and callers have
    // to check.
    gestureOpen = true;
    callListeners ([this] (Listener& l) { l.faderDragStarted (this); });
}

void Fader::closeGesture()
{
    gestureOpen = false;
    callListeners ([this] (Listener& l) { l.faderDragEnded (this); });
}

// Wraps a change in a gesture if none is open. During a drag mouseDown() has opened it already and
// mouseUp() closes it; for a wheel step, menu choice or reset the timer is started here. Later
// changes in the same group do not restart that timer.
bool Fader::notifyValueChanged()
{
    const juce::Component::SafePointer<Fader> self (this);
    const auto opensGesture = ! gestureOpen;

    if (opensGesture)
        openGesture();

    if (self == nullptr || ! callListeners ([this] (Listener& l) { l.faderValueChanged (this); }))
        return false;

    if (opensGesture)
        gestureTimer.startTimer (gestureGroupMs);

    sendChangeMessage();
    return true;
}

//==============================================================================
int Fader::getLength() const noexcept
{
    return options.vertical ? getHeight() : getWidth();
}

// The distance the thumb can move: a length of 200 with a border of 2 and a thumb of 20 leaves
// 176. It can be zero or negative in a small component, so users of it test for that.
int Fader::getTravel() const noexcept
{
    return getLength() - 2 * options.borderSize - options.thumbLength;
}

int Fader::getPixelOffset (double p) const noexcept
{
    const auto travel = getTravel();

    if (travel <= 0)
        return 0;

    // Vertical faders have position 1 at the top, so 0.25 of a travel of 176 lies at pixel 132.
    // The tiny addition makes exact halves round up, 88.5 to 89, regardless of how the conversion
    // treats ties.
    return juce::roundToInt ((options.vertical ? 1.0 - p : p) * travel + 1.5e-8);
}

int Fader::getThumbCentre (double p) const noexcept
{
    return options.borderSize + options.thumbLength / 2 + getPixelOffset (p);
}

// The scale size is measured from the component's edge and includes the border. Across 60 with a
// border of 2 and a scale of 20, the scale takes 2 to 20 and the track 20 to 58, or 40 to 58 and 2
// to 40 when the scale comes second. Clipping keeps both bands inside a narrow component.
juce::Range<int> Fader::getScaleBand() const noexcept
{
    const auto across = options.vertical ? getWidth() : getHeight();
    const auto b = options.borderSize, s = options.scaleSize;
    const auto band =
        options.scaleFirst ? juce::Range<int> (b, s) : juce::Range<int> (across - s, across - b);
    return band.getIntersectionWith ({0, across});
}

juce::Range<int> Fader::getTrackBand() const noexcept
{
    const auto across = options.vertical ? getWidth() : getHeight();
    const auto b = options.borderSize, s = options.scaleSize;
    const auto band =
        options.scaleFirst ? juce::Range<int> (s, across - b) : juce::Range<int> (b, across - s);
    return band.getIntersectionWith ({0, across});
}

juce::Rectangle<int> Fader::getThumbBounds (int whichThumb) const
{
    const auto p = whichThumb == referenceThumb ? referencePosition : position;
    const auto start = juce::jmin (options.borderSize, getLength()) + getPixelOffset (p);
    auto across = getTrackBand();

    // A fixed thickness is centred in the track: 10 in a band from 20 to 58 starts at 34. Zero
    // lets the thumb fill the band.
    if (options.thumbThickness > 0)
        across = juce::Range<int>::withStartAndLength (
            across.getStart() + (across.getLength() - options.thumbThickness) / 2, options.thumbThickness);

    if (options.vertical)
        return {across.getStart(), start, across.getLength(), options.thumbLength};

    return {start, across.getStart(), options.thumbLength, across.getLength()};
}

// Value and position are both kept, because resized() works the position out again from the value.
void Fader::setReferenceValue (FaderValue value)
{
    referenceValue = value;
    referencePosition = scale->toPosition (value);
    repaint();
}

void Fader::setShowReference (bool shouldShow)
{
    showReference = shouldShow;
    repaint();
}

void Fader::setMarker (int key, const Marker& marker)
{
    // A key that is already in use has its marker replaced.
    markers[key] = marker;
    repaint();
}

void Fader::removeMarker (int key)
{
    markers.erase (key);
    repaint();
}

juce::String Fader::getValueText() const
{
    return scale->getText (scale->fromPosition (position), true);
}

//==============================================================================
void Fader::snapToScale()
{
    // Without travel every position has the same pixel: nothing to snap to.
    if (getTravel() <= 0)
        return;

    // Positions that share a pixel look alike, so the exact scale position wins. On a horizontal
    // travel of 176, 0.501 and 0.5 both fall on pixel 88, and the position becomes 0.5. Failing
    // that, the value is rounded to the scale's interval, if it has one.
    const auto offset = getPixelOffset (position);

    for (auto s : scale->getSnapPositions())
    {
        if (getPixelOffset (s) == offset)
        {
            position = s;
            return;
        }
    }

    if (scale->interval > 0.0)
        position = scale->toPosition (scale->snapToInterval (scale->fromPosition (position)));
}

void Fader::mouseEnter (const juce::MouseEvent&)
{
    startBubbleTimer();
}

void Fader::mouseDown (const juce::MouseEvent& e)
{
    const auto& mods = e.mods;

    // Ctrl without Alt, or the right button without Ctrl, opens the menu. No drag is started,
    // since setValue() would refuse the menu's choice during one.
    if ((mods.isCtrlDown() && ! mods.isAltDown()) || (mods.isRightButtonDown() && ! mods.isCtrlDown()))
    {
        dragging = false;
        showTickMenu();
    }
    else if (mods.withoutMouseButtons() == juce::ModifierKeys (juce::ModifierKeys::altModifier))
    {
        // Alt alone resets to the default. That call starts the bubble itself and its listeners
        // may delete the fader, so nothing may follow it.
        mouseDoubleClick (e);
        return;
    }
    else
    {
        // Set before the gesture opens, so that a value set by a listener in that callback is
        // already refused.
        dragging = true;
        anchor = e.getPosition();
        fineMode = false;
        dragStartPosition = position;

        // A wheel group may be open already; the drag then carries it on to mouse-up.
        if (! gestureOpen)
        {
            const juce::Component::SafePointer<Fader> self (this);
            openGesture();

            if (self == nullptr)
                return;
        }
    }

    startBubbleTimer();
}

void Fader::mouseDrag (const juce::MouseEvent& e)
{
    if (! dragging)
        return;

    const auto travel = getTravel();

    // A fader too short for its thumb has nowhere to go.
    if (travel > 0)
    {
        const auto point = e.getPosition();
        // Upward counts as positive on a vertical fader, to the right on a horizontal one.
        const auto delta = options.vertical ? anchor.y - point.y : point.x - anchor.x;
        const auto fine = isFineModifier (e.mods);
        auto step = (double) delta / travel;
        double newPosition;

        // A normal drag is measured from the mouse-down point, so snapping errors do not add up. A
        // fine drag adds small steps to the last position: with a travel of 176, 16 pixels move it
        // by 0.091 normally but by 0.011 with the modifier.
        if (! fineMode)
        {
            newPosition = dragStartPosition + step;
        }
        else
        {
            if (fine)
                step *= fineDragFactor;

            newPosition = position + step;
        }

        // Past either end the anchor stays where it was, so the pointer has to undo its overshoot
        // before the thumb leaves the end.
        if (newPosition < 0.0 || newPosition > 1.0)
        {
            position = newPosition < 0.0 ? 0.0 : 1.0;
        }
        else if (! fineMode && ! fine)
        {
            position = newPosition;
            snapToScale();
        }
        else
        {
            // Fine mode lasts until the next mouse-down. Releasing the modifier restores the full
            // step but still works from the moved anchor and without snapping, so the thumb does
            // not jump.
            fineMode = true;
            anchor = point;
            position = newPosition;
        }

        repaint();

        if (! notifyValueChanged())
            return;
    }

    startBubbleTimer();
}

void Fader::mouseUp (const juce::MouseEvent&)
{
    // Cleared before the end is announced, so a listener that sets a value then is no longer
    // turned away because of the drag. A wheel group still open is closed here as well.
    dragging = false;

    if (gestureOpen)
        closeGesture();
}

void Fader::mouseDoubleClick (const juce::MouseEvent&)
{
    const auto target = scale->toPosition (scale->getDefaultValue());

    if (target != position)
    {
        position = target;
        repaint();

        if (! notifyValueChanged())
            return;
    }

    startBubbleTimer();
}

void Fader::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // Horizontal faders leave the wheel to the parent, so that a surrounding view can scroll,
    // unless Alt is held or wheelOnHorizontal is set.
    if (! options.vertical && ! e.mods.isAltDown() && ! wheelOnHorizontal)
    {
        juce::Component::mouseWheelMove (e, wheel);
        return;
    }

    auto d = wheel.isReversed ? -wheel.deltaY : wheel.deltaY;

    // With Shift held some systems report the wheel as sideways movement, and Shift is also a fine
    // modifier here.
    if (d == 0.0f)
        d = wheel.deltaX;

    const auto oldPosition = position;
    position = juce::jlimit (0.0, 1.0,
                             position + (double) (d * (isFineModifier (e.mods) ? fineWheelStep : wheelStep)));
    snapToScale();

    if (position != oldPosition)
    {
        repaint();
        // The lock starts before the listeners are told, so a value they send straight back is
        // refused by setValue().
        wheelLockTimer.startTimer (wheelLockMs);

        if (! notifyValueChanged())
            return;
    }

    startBubbleTimer();
}

void Fader::showTickMenu()
{
    juce::PopupMenu menu;
    const auto& labels = scale->getLabels();
    const auto unit = scale->getUnit();

    // Item ids start at 1 because a dismissed menu returns 0; popupMenuFinished() subtracts the 1
    // again, so labels and label values must be in the same order.
    for (int i = 0; i < labels.size(); ++i)
        menu.addItem (i + 1, labels[i] + unit);

    menu.showMenuAsync (juce::PopupMenu::Options(),
                        juce::ModalCallbackFunction::forComponent (popupMenuFinished, this));
}

void Fader::popupMenuFinished (int result, Fader* fader)
{
    // The fader is null if it was deleted while the menu was open. The upper bound covers a label
    // without a matching value.
    if (fader == nullptr || result < 1 || result > fader->scale->getLabelValues().size())
        return;

    const juce::Component::SafePointer<Fader> self (fader);
    fader->setValue (fader->scale->getLabelValues()[result - 1], true);

    if (self != nullptr)
        fader->startBubbleTimer();
}

//==============================================================================
void Fader::startBubbleTimer()
{
    // A running timer is left alone, otherwise continuous movement would keep postponing the
    // bubble.
    if (! bubbleTimer.isTimerRunning())
        bubbleTimer.startTimer (bubbleDelayMs);
}

void Fader::showValueBubble()
{
    auto& holder = *bubbleHolder;
    juce::Component* parent = nullptr;

    if (options.bubbleInEditor)
    {
        // For a desktop bubble the parent stays null, and the test below relies on that to
        // recognise a bubble left inside an editor.
        parent = findBubbleParent (*this);
        bubbleHostIsEditor = dynamic_cast<juce::AudioProcessorEditor*> (parent) != nullptr;
        bubbleHost = parent;
    }

    // A bubble left in another parent (or on the desktop for a fader that wants it in its
    // editor, or the other way round) is made again where this fader needs it.
    if (holder.bubble != nullptr && (holder.bubble->getParentComponent() != parent ||
                                     holder.bubble->isOnDesktop() == options.bubbleInEditor))
        holder.bubble.reset();

    if (holder.bubble == nullptr)
    {
        holder.bubble = std::make_unique<juce::BubbleMessageComponent> (150);

        if (! options.bubbleInEditor)
            holder.bubble->addToDesktop (juce::ComponentPeer::windowIgnoresKeyPresses);
        else if (parent != nullptr)
            parent->addChildComponent (*holder.bubble);

        holder.bubble->setVisible (true);
        holder.bubble->setAlwaysOnTop (true);
    }

    holder.shownBy = this;
    placeBubble (*holder.bubble);
}

void Fader::placeBubble (juce::BubbleMessageComponent& bubble)
{
    juce::Point<int> offset;

    // The bubble opens on the side away from the scale, so it does not cover the labels.
    if (options.vertical)
    {
        const auto right = ! options.scaleFirst;
        bubble.setAllowedPlacement (right ? juce::BubbleComponent::right : juce::BubbleComponent::left);
        offset = {right ? bubbleOffset : -bubbleOffset, 0};
    }
    else
    {
        const auto below = ! options.scaleFirst;
        bubble.setAllowedPlacement (below ? juce::BubbleComponent::below : juce::BubbleComponent::above);
        offset = {0, below ? bubbleOffset : -bubbleOffset};
    }

    auto text = getValueText();

    if (text.length() == 1)
        text = " " + text + " ";

    bubbleHolder->text = text;

    const auto thumb = getThumbBounds();
    const auto target =
        juce::Point<int> (thumb.getX() + thumb.getWidth() / 2, thumb.getY() + thumb.getHeight() / 2) + offset;
    juce::Point<int> placed;

    // A desktop bubble is placed in screen coordinates, a child bubble in those of its parent.
    if (! options.bubbleInEditor)
        placed = localPointToGlobal (target);
    else if (auto* host = bubbleHost.get())
        placed = host->getLocalPoint (this, target);
    else
        placed = target;

    juce::AttributedString attributed;
    attributed.append (text);
    attributed.setJustification (juce::Justification::centred);
    // The last argument must stay false: the holder owns the bubble, which therefore may not
    // delete itself after showing.
    bubble.showAt (juce::Rectangle<int> (3, 3).withCentre (placed), attributed, bubbleShowMs, false, false);
    bubble.toFront (false);
}

//==============================================================================
void Fader::paint (juce::Graphics& g)
{
    // Drawn from back to front, so the thumb covers the scale and the markers lie on top of
    // everything.
    paintWedge (g);
    paintBorder (g);
    paintTrack (g);
    paintScale (g);

    if (showReference)
    {
        // The layer fades the reference thumb as a whole, so overlapping parts of it do not look
        // denser.
        g.beginTransparencyLayer (0.5f);
        paintThumb (g, getThumbBounds (referenceThumb));
        g.endTransparencyLayer();
    }

    paintThumb (g, getThumbBounds());

    for (const auto& entry : markers)
        paintMarker (g, entry.second);
}

void Fader::paintMarker (juce::Graphics& g, const Marker& marker)
{
    // Ticks are one pixel wide from the thumb centre on, so half a pixel more puts the arrow on
    // the middle of its tick. It runs from the outer edge of the band and points at the track.
    const auto pixel = (float) getThumbCentre (scale->toPosition (marker.value)) + 0.5f;
    const auto band = toFloat (getScaleBand());
    const auto outer = options.scaleFirst ? band.getStart() : band.getEnd();
    const auto inner = options.scaleFirst ? band.getEnd() : band.getStart();
    const auto line = options.vertical ? juce::Line<float> (outer, pixel, inner, pixel)
                                       : juce::Line<float> (pixel, outer, pixel, inner);

    g.setColour (marker.colour);
    g.drawArrow (line, 15.0f, 20.0f, 15.0f);

    juce::Rectangle<float> box;
    float fontHeight;

    if (options.vertical)
    {
        // The text leaves about 10 pixels free at the arrowhead's end: a band of 40 gives it a
        // width of 30. Very narrow bands end at 0, not below.
        const auto width = juce::jmax (0.0f, band.getLength() - 10.0f);
        box = juce::Rectangle<float> (options.scaleFirst ? band.getStart() : band.getStart() + 9.0f,
                                      pixel - 4.5f, width, 10.0f);
        fontHeight = 10.0f;
    }
    else
    {
        const auto height = juce::jmax (0.0f, band.getLength() - 9.0f);
        box = juce::Rectangle<float> (
            pixel - 7.5f, options.scaleFirst ? band.getStart() : band.getStart() + 9.0f, 14.0f, height);
        fontHeight = juce::jmin (14.0f, height);
    }

    g.setColour (isBright (marker.colour) ? juce::Colours::black : juce::Colours::white);
    g.setFont (fontHeight);
    g.drawText (marker.text, box, juce::Justification::centred, true);
}

void Fader::paintWedge (juce::Graphics& g)
{
    if (! options.drawWedge)
        return;

    const auto w = (float) getWidth(), h = (float) getHeight(), half = (float) (options.thumbLength / 2);
    juce::Path wedge;
    // Wide end up, inset by half a thumb at both ends: 40 x 200 with a thumb of 20 gives corners
    // at (10, 10), (30, 10) and (20, 190).
    wedge.addTriangle (0.25f * w, half, 0.75f * w, half, 0.5f * w, h - half);
    g.setColour (options.wedgeColour.getColour());
    g.fillPath (wedge);
}

void Fader::paintBorder (juce::Graphics& g)
{
    g.setColour (juce::Colours::red);

    for (int i = 0; i < options.borderSize; ++i)
        g.drawRect (getLocalBounds().reduced (i), 1);
}

void Fader::paintTrack (juce::Graphics& g)
{
    // The line joins the thumb's centres at both ends of the travel, 12 to 188 for a length of
    // 200, a border of 2 and a thumb of 20.
    const auto start = options.borderSize + options.thumbLength / 2;
    const auto end = getLength() - options.borderSize - options.thumbLength / 2;

    if (end <= start)
        return;

    const auto across = getTrackBand();
    const auto middle = across.getStart() + across.getLength() / 2;
    g.setColour (options.scaleColour.getColour());

    if (options.vertical)
        g.fillRect (middle, start, 1, end - start);
    else
        g.fillRect (start, middle, end - start, 1);
}

void Fader::paintTrackSlot (juce::Graphics& g, juce::Colour colour)
{
    const auto halfThumb = options.thumbLength / 2;
    const auto track = getTrackBand();
    const auto across = track.getStart() + track.getLength() / 2 - 1;

    // Horizontal slots are centred in the component.
    const auto start = options.vertical ? options.borderSize + halfThumb : halfThumb;
    // For a length of 200, a border of 2 and a thumb of 20, a vertical slot starts at 12 and is
    // 176 long, a horizontal one starts at 10 and is 180 long.
    const auto length = getLength() - 2 * halfThumb - (options.vertical ? 2 * options.borderSize : 0);

    if (length <= 0)
        return;

    const auto slot = options.vertical ? juce::Rectangle<int> (across, start, 2, length)
                                       : juce::Rectangle<int> (start, across, length, 2);
    g.setColour (colour);
    g.fillRoundedRectangle (slot.toFloat(), 1.0f);
}

void Fader::paintScale (juce::Graphics& g)
{
    g.setColour (options.scaleColour.getColour());
    g.fillPath (scalePath);
}

void Fader::paintThumb (juce::Graphics& g, juce::Rectangle<int> thumb)
{
    const auto track = getTrackBand(), scaleBand = getScaleBand();
    const auto bandRect = [this] (juce::Range<int> band)
    {
        return options.vertical ? juce::Rectangle<int> (band.getStart(), 0, band.getLength(), getHeight())
                                : juce::Rectangle<int> (0, band.getStart(), getWidth(), band.getLength());
    };

    g.setColour (juce::Colours::green);
    g.drawRect (bandRect (track), 1);
    g.setColour (juce::Colours::aquamarine);
    g.drawRect (bandRect (scaleBand), 1);

    g.setColour (juce::Colours::black);
    g.drawRect (thumb, 1);

    if (options.vertical)
        g.fillRect (thumb.getX(), thumb.getCentreY(), thumb.getWidth(), 1);
    else
        g.fillRect (thumb.getCentreX(), thumb.getY(), 1, thumb.getHeight());

    g.drawText (juce::String (position), thumb, juce::Justification::centred, true);
}

//==============================================================================
void Fader::resized()
{
    // The path depends on the size, so it is rebuilt here. The reference position is taken from
    // its value again in case the scale now maps it differently.
    buildScale (scale->getMajorPositions(), true, scale->getLabels(), scale->getMinorPositions(),
                options.fontHeight);

    const auto newReference = scale->toPosition (referenceValue);

    if (newReference != referencePosition)
    {
        referencePosition = newReference;
        repaint();
    }
}

void Fader::buildScale (const juce::Array<double>& majorPositions, bool drawLabels,
                        const juce::StringArray& labelTexts, const juce::Array<double>& minorPositions,
                        float fontHeight)
{
    // Cleared ahead of the early return, so that a scale size of 0 leaves nothing from an earlier
    // build to paint.
    scalePath.clear();
    const juce::Font font (fontHeight);

    if (options.scaleSize == 0)
        return;

    // Across the travel: the ticks next to the track, the labels in the rest of the band.
    const auto band = getScaleBand();
    auto ticks = band;
    auto labelArea = juce::Range<int>();

    if (drawLabels)
    {
        // Vertical labels need more room across than horizontal ones. A vertical band from 2 to 20
        // with the scale first gives ticks from 14 to 20 and labels from 2 to 14.
        const auto tickSize = options.vertical ? band.getLength() / 3 : band.getLength() / 2;
        ticks = options.scaleFirst ? band.withStart (band.getEnd() - tickSize) : band.withLength (tickSize);
        labelArea = options.scaleFirst ? band.withEnd (ticks.getStart()) : band.withStart (ticks.getEnd());
    }

    const auto tickRect = [this] (int pixel, juce::Range<int> across)
    {
        return options.vertical ? juce::Rectangle<float> ((float) across.getStart(), (float) pixel,
                                                          (float) across.getLength(), 1.0f)
                                : juce::Rectangle<float> ((float) pixel, (float) across.getStart(), 1.0f,
                                                          (float) across.getLength());
    };

    for (int i = 0; i < majorPositions.size(); ++i)
    {
        const auto pixel = getThumbCentre (majorPositions[i]);
        scalePath.addRectangle (tickRect (pixel, ticks));

        // With fewer texts than ticks, the StringArray returns an empty string and the tick stays
        // unlabelled.
        if (drawLabels)
            addLabel (labelTexts[i], pixel, labelArea, font);
    }

    if (drawMinorTicks)
    {
        // Minor ticks take the half next to the track: 17 to 20 when the major ones span 14 to 20.
        const auto half = ticks.getLength() / 2;
        const auto minorTicks =
            options.scaleFirst ? ticks.withStart (ticks.getEnd() - half) : ticks.withLength (half);

        for (auto p : minorPositions)
            scalePath.addRectangle (tickRect (getThumbCentre (p), minorTicks));
    }
}

void Fader::addLabel (const juce::String& text, int pixel, juce::Range<int> labelArea, const juce::Font& font)
{
    juce::GlyphArrangement glyphs;
    const auto half = labelBoxLength / 2;

    if (! options.vertical)
    {
        // The box is centred on the tick, and the text is aligned towards the ticks, at the bottom
        // when the scale lies above the track.
        glyphs.addFittedText (font, text, (float) (pixel - half), (float) labelArea.getStart(),
                              (float) labelBoxLength, (float) labelArea.getLength(),
                              options.scaleFirst ? juce::Justification::centredBottom
                                                 : juce::Justification::centredTop,
                              1, 0.5f);
        glyphs.createPath (scalePath);
        return;
    }

    // Vertical scales draw a minus as a bar of their own in front of the digits, and labels right
    // of the track leave room for it, so that signed and unsigned labels line up.
    const auto signedLabel = text.startsWith ("-");
    const auto digits = signedLabel ? text.substring (1) : text;
    const auto barLength = font.getHeight() / 3.0f;
    auto area = toFloat (labelArea);

    // At a font height of 12 the bar is 4 long, so the digits start 5 further right; the limit
    // keeps the area from turning inside out in a narrow band.
    if (! options.scaleFirst)
        area = area.withStart (juce::jmin (area.getEnd(), area.getStart() + barLength + 1.0f));

    glyphs.addFittedText (
        font, digits, area.getStart(), (float) (pixel - half), area.getLength(), (float) labelBoxLength,
        options.scaleFirst ? juce::Justification::centredRight : juce::Justification::centredLeft, 1, 0.5f);
    glyphs.createPath (scalePath);

    if (signedLabel)
    {
        // The bar ends one pixel before the first digit: digits from x 30 and a bar of 4 give 25
        // to 29. A lone minus has no glyphs to measure, so the end of the area stands in.
        const auto left =
            glyphs.getNumGlyphs() > 0 ? glyphs.getBoundingBox (0, -1, true).getX() : area.getEnd();
        scalePath.addRectangle (left - 1.0f - barLength, (float) pixel, barLength, 1.0f);
    }
}

} // namespace VantLib
