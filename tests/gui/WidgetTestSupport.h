#pragma once

// What the widget tests share: a look-and-feel that records and plainly fills button backgrounds,
// a desktop window that takes JUCE's own mouse events, a recorder of parameter and processor
// events, and skin colour changes.

#include "GuiTestSupport.h"
#include "skins/SkinTestSupport.h"

#include "support/ComponentSnapshot.h"
#include "support/DesktopWindows.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace tovi::test::widgets
{

/** Draws a button background as a plain fill of the colour it is given (so pixels can be
    compared exactly) and records every call. */
class RecordingLookAndFeel : public juce::LookAndFeel_V4
{
public:
    struct Background
    {
        juce::Colour colour;
        bool highlighted = false;
        bool down = false;
    };

    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& colour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override
    {
        backgrounds.push_back ({colour, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown});
        g.setColour (colour);
        g.fillRect (button.getLocalBounds());
    }

    std::vector<Background> backgrounds;
};

/** Sets a look-and-feel on a component for as long as it lives. */
class ScopedLookAndFeel
{
public:
    ScopedLookAndFeel (juce::Component& componentToUse, juce::LookAndFeel& lookAndFeel)
        : component (componentToUse)
    {
        component.setLookAndFeel (&lookAndFeel);
    }

    ~ScopedLookAndFeel() { component.setLookAndFeel (nullptr); }

private:
    juce::Component& component;
};

/** The clock of the mouse events tests send through peers. JUCE's mouse source keeps the time of
    the last event it saw, whichever window it went to, and an earlier time makes the next press a
    multiple click; so every sender of a process takes its times from here, moving forward by the
    step given, never behind the real clock. */
inline juce::int64 nextMouseEventTime (int stepMs)
{
    static juce::int64 latest = 0;
    latest = juce::jmax (latest + stepMs, juce::Time::currentTimeMillis());
    return latest;
}

/** Sends a turn of the wheel (deltaY as JUCE reports it) to a component on the desktop through its
    peer, with the keys held; time is the event clock's. */
inline void sendWheel (juce::Component& component, juce::Point<float> position, float deltaY,
                       juce::ModifierKeys keys, juce::int64 time, bool reversed = false)
{
    auto* peer = component.getPeer();
    ASSERT_NE (peer, nullptr);
    juce::MouseWheelDetails details{0.0f, deltaY, reversed, false, false};
    juce::ModifierKeys::currentModifiers = keys;
    peer->handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, position, time, details);
    juce::ModifierKeys::currentModifiers = {};
}

/** Puts a component on the desktop as a window of its own and sends it mouse events through its
    peer, as the windowing system would: JUCE then finds the component under the pointer, counts
    double clicks and calls the mouse listeners. Positions are the component's own coordinates;
    the event clock is simulated, so clicks are single unless doubleClick() is used. */
class DesktopHost
{
public:
    explicit DesktopHost (juce::Component& componentToHost)
        : component (componentToHost)
    {
        allowDesktopWindows();
        component.setTopLeftPosition (0, 0);
        component.addToDesktop (0);
        component.setVisible (true);
    }

    /** A button still held is released first: the mouse source would keep it down for the next
        window of the process. */
    ~DesktopHost()
    {
        if (buttonHeld && component.getPeer() != nullptr)
            release (lastPosition);

        component.removeFromDesktop();
    }

    void move (juce::Point<float> position) { send (position, {}, 50); }

    /** A press of the given button (one of ModifierKeys' button flags) with the keys held. */
    void press (juce::Point<float> position, juce::ModifierKeys modifiers = {},
                int button = juce::ModifierKeys::leftButtonModifier)
    {
        send (position, modifiers.withFlags (button), 20);
    }

    /** A move with the button held. */
    void dragTo (juce::Point<float> position, juce::ModifierKeys modifiers = {},
                 int button = juce::ModifierKeys::leftButtonModifier)
    {
        send (position, modifiers.withFlags (button), 20);
    }

    void release (juce::Point<float> position, juce::ModifierKeys modifiers = {})
    {
        send (position, modifiers.withoutMouseButtons(), 20);
    }

    void click (juce::Point<float> position, juce::ModifierKeys modifiers = {},
                int button = juce::ModifierKeys::leftButtonModifier)
    {
        press (position, modifiers, button);
        release (position, modifiers);
        nextMouseEventTime (2000); // the next click is a click of its own
    }

    void doubleClick (juce::Point<float> position)
    {
        press (position);
        release (position);
        press (position);
        release (position);
        nextMouseEventTime (2000);
    }

    /** A press at from, moves in steps to to, and the release there, with the keys held. */
    void drag (juce::Point<float> from, juce::Point<float> to, int steps = 10,
               juce::ModifierKeys modifiers = {})
    {
        press (from, modifiers);

        for (int i = 1; i <= steps; ++i)
            dragTo (from + (to - from) * ((float) i / (float) steps), modifiers);

        release (to, modifiers);
        nextMouseEventTime (2000);
    }

    /** A turn of the wheel (deltaY as JUCE reports it) with the keys held; reversed as a wheel set
        to natural scrolling reports it. */
    void wheel (juce::Point<float> position, float deltaY, juce::ModifierKeys modifiers = {},
                bool reversed = false)
    {
        sendWheel (component, position, deltaY, modifiers, nextMouseEventTime (50), reversed);
    }

    /** A key press handed to the peer as the windowing system hands it: JUCE gives it to the
        component with the keyboard focus. */
    void pressKey (const juce::KeyPress& key)
    {
        auto* peer = component.getPeer();
        ASSERT_NE (peer, nullptr);
        peer->handleKeyPress (key);
    }

    /** Presses the key of each character of text, in order. */
    void type (const juce::String& text)
    {
        for (int i = 0; i < text.length(); ++i)
            pressKey (juce::KeyPress ((int) text[i], {}, text[i]));
    }

private:
    /** The keys held come from the keyboard's own state, as the windowing system keeps it; the
        peer's mouse event carries only the buttons. */
    void send (juce::Point<float> position, juce::ModifierKeys modifiers, int stepMs)
    {
        const auto time = nextMouseEventTime (stepMs);
        auto* peer = component.getPeer();
        ASSERT_NE (peer, nullptr);
        buttonHeld = modifiers.isAnyMouseButtonDown();
        lastPosition = position;
        juce::ModifierKeys::currentModifiers = modifiers;
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position, modifiers,
                                juce::MouseInputSource::defaultPressure,
                                juce::MouseInputSource::defaultOrientation, time);
        juce::ModifierKeys::currentModifiers = {};
    }

    juce::Component& component;
    bool buttonHeld = false;
    juce::Point<float> lastPosition;
};

/** Records what a parameter tells its listeners: values and gesture starts and ends, in order. */
class ParameterEvents : private juce::AudioProcessorParameter::Listener
{
public:
    explicit ParameterEvents (juce::AudioProcessorParameter& parameterToWatch)
        : parameter (parameterToWatch)
    {
        parameter.addListener (this);
    }

    ~ParameterEvents() override { parameter.removeListener (this); }

    /** "begin", "end" or the value with 4 decimals, in order. */
    juce::StringArray events;

    int countOf (const juce::String& event) const
    {
        int count = 0;

        for (const auto& e : events)
            count += e == event ? 1 : 0;

        return count;
    }

private:
    void parameterValueChanged (int, float newValue) override { events.add (juce::String (newValue, 4)); }
    void parameterGestureChanged (int, bool starting) override { events.add (starting ? "begin" : "end"); }

    juce::AudioProcessorParameter& parameter;
};

/** Records what a processor tells its listeners about one parameter index. */
class ProcessorEvents : private juce::AudioProcessorListener
{
public:
    ProcessorEvents (juce::AudioProcessor& processorToWatch, int parameterIndexToWatch)
        : processor (processorToWatch)
        , index (parameterIndexToWatch)
    {
        processor.addListener (this);
    }

    ~ProcessorEvents() override { processor.removeListener (this); }

    juce::StringArray events;

private:
    void audioProcessorParameterChanged (juce::AudioProcessor*, int parameterIndex, float newValue) override
    {
        if (parameterIndex == index)
            events.add (juce::String (newValue, 4));
    }

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int parameterIndex) override
    {
        if (parameterIndex == index)
            events.add ("begin");
    }

    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int parameterIndex) override
    {
        if (parameterIndex == index)
            events.add ("end");
    }

    juce::AudioProcessor& processor;
    const int index;
};

/** Gives one skin colour id a new colour and lets the store's listeners and references follow. */
inline void setSkinColour (SkinStore& store, const juce::Identifier& colourId, juce::Colour colour)
{
    store->readColours (
        makeSkinDocument (
            {{colourId.toString(), juce::String::toHexString ((juce::int64) colour.getARGB()), "1", {}}}),
        false);
    ASSERT_TRUE (deliverPendingMessages());
}

/** The pixels of an image that are within tolerance of a colour. */
inline int pixelsOf (const juce::Image& image, juce::Colour colour, juce::Rectangle<int> area,
                     int tolerance = 2)
{
    return countPixels (image, area, isColour (colour, tolerance));
}

inline int pixelsOf (const juce::Image& image, juce::Colour colour, int tolerance = 2)
{
    return pixelsOf (image, colour, image.getBounds(), tolerance);
}

/** Pixels that are not fully transparent. */
inline PixelTest isVisible()
{
    return [] (juce::Colour c) { return c.getAlpha() != 0; };
}

// Image helpers shared with the looks' tests.
using tovi::test::isNear;
using tovi::test::isTransparent;
using tovi::test::render;
using tovi::test::samePixels;

} // namespace tovi::test::widgets
