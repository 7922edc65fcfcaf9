#pragma once

// What the fader tests share: a driver that sends mouse and wheel events through a desktop
// window's peer with keys held, a recorder of what a fader tells its listeners, and a processor
// with a decibel parameter.

#include "WidgetTestSupport.h"

#include "gui/widgets/Fader.h"
#include "parameters/AudioProcessorParameterDB.h"

#include "support/TestProcessor.h"

#include <cmath>

namespace tovi::test::faders
{

/** Puts a component on the desktop and sends it events through its peer, as the windowing system
    would, with the keys held that the test names (JUCE reads them from the keyboard state). The
    event clock is simulated: presses are single clicks unless they come within the double-click
    time. */
class PeerMouse
{
public:
    explicit PeerMouse (juce::Component& componentToHost)
        : component (componentToHost)
    {
        allowDesktopWindows();
        component.addToDesktop (0);
        component.setVisible (true);
    }

    ~PeerMouse() { component.removeFromDesktop(); }

    void move (juce::Point<int> position, juce::ModifierKeys keys = {}) { send (position, keys, 50); }

    void press (juce::Point<int> position, juce::ModifierKeys keys = {},
                int button = juce::ModifierKeys::leftButtonModifier)
    {
        widgets::nextMouseEventTime (2000);
        send (position, keys.withFlags (button), 20);
    }

    /** A move with the left button held. */
    void dragTo (juce::Point<int> position, juce::ModifierKeys keys = {})
    {
        send (position, keys.withFlags (juce::ModifierKeys::leftButtonModifier), 20);
    }

    void release (juce::Point<int> position, juce::ModifierKeys keys = {}) { send (position, keys, 20); }

    void click (juce::Point<int> position, juce::ModifierKeys keys = {},
                int button = juce::ModifierKeys::leftButtonModifier)
    {
        press (position, keys, button);
        release (position, keys);
    }

    void wheel (juce::Point<int> position, float deltaY, juce::ModifierKeys keys = {})
    {
        widgets::sendWheel (component, position.toFloat(), deltaY, keys, widgets::nextMouseEventTime (50));
    }

private:
    void send (juce::Point<int> position, juce::ModifierKeys modifiers, int stepMs)
    {
        const auto time = widgets::nextMouseEventTime (stepMs);
        auto* peer = component.getPeer();
        ASSERT_NE (peer, nullptr);
        juce::ModifierKeys::currentModifiers = modifiers;
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position.toFloat(), modifiers,
                                juce::MouseInputSource::defaultPressure,
                                juce::MouseInputSource::defaultOrientation, time);
        juce::ModifierKeys::currentModifiers = {};
    }

    juce::Component& component;
};

inline const juce::ModifierKeys shift{juce::ModifierKeys::shiftModifier};
inline const juce::ModifierKeys ctrl{juce::ModifierKeys::ctrlModifier};
inline const juce::ModifierKeys alt{juce::ModifierKeys::altModifier};
inline const juce::ModifierKeys ctrlAlt{juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::altModifier};

/** A mouse event on a component, for the event calls JUCE makes itself (a double click). */
inline juce::MouseEvent mouseEventOn (juce::Component& component, juce::Point<float> position,
                                      juce::ModifierKeys keys = {})
{
    const auto now = juce::Time::getCurrentTime();
    return {juce::Desktop::getInstance().getMainMouseSource(),
            position,
            keys,
            juce::MouseInputSource::defaultPressure,
            juce::MouseInputSource::defaultOrientation,
            juce::MouseInputSource::defaultRotation,
            juce::MouseInputSource::defaultTiltX,
            juce::MouseInputSource::defaultTiltY,
            &component,
            &component,
            now,
            position,
            now,
            2,
            false};
}

/** Records what a fader tells its listeners: "start", "end", or "value" with the position. */
class FaderEvents : public VantLib::Fader::Listener
{
public:
    explicit FaderEvents (VantLib::Fader& faderToWatch)
        : fader (faderToWatch)
    {
        fader.addListener (this);
    }

    ~FaderEvents() override
    {
        if (attached)
            fader.removeListener (this);
    }

    /** For a fader the test destroys while this recorder still looks at the events. */
    void detach() { attached = false; }

    void faderValueChanged (VantLib::Fader* f) override
    {
        events.add ("value " + juce::String (f->getPosition(), 6));
    }
    void faderDragStarted (VantLib::Fader*) override { events.add ("start"); }
    void faderDragEnded (VantLib::Fader*) override { events.add ("end"); }

    int countOf (const juce::String& prefix) const
    {
        int count = 0;

        for (const auto& e : events)
            count += e.startsWith (prefix) ? 1 : 0;

        return count;
    }

    juce::StringArray events;

private:
    VantLib::Fader& fader;
    bool attached = true;
};

/** The test processor with a "Wet Gain" level from -120 dB to +24 dB (default 0 dB) after its
    three parameters. */
class DecibelProcessor : public TestProcessor
{
public:
    DecibelProcessor()
    {
        addParameter (wetGain = new VantLib::AudioProcessorParameterDB ("Wet Gain", -120.0, 24.0, 0.0));
    }

    /** The normalised value of a level, computed here from the range. */
    static float valueOf (double decibels) { return (float) ((decibels + 120.0) / 144.0); }

    VantLib::AudioProcessorParameterDB* wetGain = nullptr;
    static constexpr int wetGainIndex = 3;
};

/** An editor of the test processor, for faders whose bubble lives in their editor. */
class TestEditor : public juce::AudioProcessorEditor
{
public:
    explicit TestEditor (juce::AudioProcessor& processorToEdit)
        : juce::AudioProcessorEditor (processorToEdit)
    {
        setSize (400, 300);
    }
};

/** The volume skew worked out from its definition: the lower two thirds of the range in the lower
    119/359 of the travel with the exponent 1/0.6, the upper third linearly above. */
inline double volumePositionOf (double value)
{
    const auto a = 2.0 / 3.0, b = 119.0 / 359.0, c = (double) 0.6f;

    if (value <= a)
        return b * std::pow (value / a, 1.0 / c);

    return b + (1.0 - b) * (value - a) / (1.0 - a);
}

} // namespace tovi::test::faders
