/*
 * Ties a fader widget to a host parameter in both directions. Fader callbacks turn the position
 * into a normalised value through the scale and send it to the host, while the parameter's change
 * messages bring outside values back to the fader. gestureActive records whether a drag has opened
 * a gesture here, which decides how a value change is wrapped and what the destructor must close.
 * The fader exists only when the parameter does, so several methods test just one of the two.
 */
#include "gui/widgets/AudioProcessorParameterFader.h"

#include "gui/looks/FaderFlat.h"
#include "gui/looks/FaderWithDisplay.h"
#include "gui/looks/RoundKnobFader.h"
#include "gui/looks/StyleFader.h"
#include "gui/widgets/AudioProcessorParameterFaderScale.h"

namespace VantLib
{

AudioProcessorParameterFader::AudioProcessorParameterFader (VantAudioProcessor& processorToUse,
                                                            int indexToUse, const juce::String& majorTicks,
                                                            const juce::String& minorTicks,
                                                            Fader::Options options,
                                                            std::unique_ptr<SkewFunction> skew)
    : processor (&processorToUse)
{
    setParameterIndex (indexToUse);
    // JUCE's array gives null for an index out of range, which leaves the fader null as well.
    parameter = processorToUse.getParameters()[indexToUse];

    if (parameter != nullptr)
    {
        // A parameter that is not a ChangeBroadcaster still gets the user's edits, but its changes
        // from elsewhere are not followed.
        if (auto* broadcaster = dynamic_cast<juce::ChangeBroadcaster*> (parameter))
            broadcaster->addChangeListener (this);

        auto scale = std::make_unique<AudioProcessorParameterFaderScale> (*parameter, majorTicks, minorTicks,
                                                                          std::move (skew));
        // Interval and ticks are set up here because createFader takes the scale over.
        scale->interval = 0.1;
        scale->buildTicks();

        fader = createFader (std::move (options), std::move (scale));
        addAndMakeVisible (*fader);
        fader->addListener (this);
        showParameterValue();
    }

    enablementChanged();
}

AudioProcessorParameterFader::~AudioProcessorParameterFader()
{
    stopTimer();

    if (parameter != nullptr)
        if (auto* broadcaster = dynamic_cast<juce::ChangeBroadcaster*> (parameter))
            broadcaster->removeChangeListener (this);

    // Removed before the gesture is closed and the fader destroyed, so no late fader callback
    // reaches a half-destroyed object.
    if (fader != nullptr)
        fader->removeListener (this);

    // Closing the editor mid-gesture must not leave the host's automation latched.
    if (gestureActive)
    {
        gestureActive = false;
        parameter->endChangeGesture();
    }

    fader.reset();
}

std::unique_ptr<Fader> AudioProcessorParameterFader::createFader (Fader::Options options,
                                                                  std::unique_ptr<FaderScale> scale)
{
    switch (options.style)
    {
        case 1:
        {
            // Must be read before the next line moves options away.
            const auto image = StyleFader::thumbImageFor (options.styleImage);
            auto styleFader = std::make_unique<StyleFader> (std::move (options), std::move (scale));
            styleFader->setThumbImage (image);
            return styleFader;
        }
        case 2:
            return std::make_unique<FaderWithDisplay> (std::move (options), std::move (scale));
        case 3:
            return std::make_unique<FaderFlat> (std::move (options), std::move (scale));
        case 4:
            return std::make_unique<RoundKnobFader> (std::move (options), std::move (scale));
        default:
            return std::make_unique<Fader> (std::move (options), std::move (scale));
    }
}

bool AudioProcessorParameterFader::showParameterValue()
{
    // Returns false when the fader did not take the value; the callers use that to start or keep
    // up the retries.
    return fader->setValue ({(double) parameter->getValue(), false}, false);
}

void AudioProcessorParameterFader::faderValueChanged (Fader*)
{
    if (parameter == nullptr || fader == nullptr)
        return;

    // Outside a drag no gesture is open here, so the processor is asked to hold one before the
    // value is written.
    if (! gestureActive)
        processor->holdChangeGesture (getParameterIndex(), HeldParameterEdit::heldGestureTicks);

    // Read from the position rather than from the fader's value, so the skew is applied on the way
    // to the parameter.
    const auto value = (float) fader->getScale().fromPosition (fader->getPosition()).value;
    parameter->setValueNotifyingHost (value);

    if (link != nullptr)
        link->applyValueToParameter();
}

void AudioProcessorParameterFader::faderDragStarted (Fader*)
{
    if (parameter == nullptr || gestureActive)
        return;

    // Refreshes the link's reference values, so that changes made elsewhere since the last edit do
    // not count as part of this drag.
    if (link != nullptr)
        link->rememberCurrentValues();

    parameter->beginChangeGesture();
    gestureActive = true;
}

void AudioProcessorParameterFader::faderDragEnded (Fader*)
{
    if (parameter == nullptr || ! gestureActive)
        return;

    // Cleared before the call, so anything that re-enters from it cannot end the gesture twice.
    gestureActive = false;
    parameter->endChangeGesture();
}

void AudioProcessorParameterFader::changeListenerCallback (juce::ChangeBroadcaster*)
{
    if (parameter != nullptr && fader != nullptr && ! showParameterValue())
        startTimer (retryMs);
}

// Reads the parameter afresh at each tick, so values that came and went during the refusal are
// skipped.
void AudioProcessorParameterFader::timerCallback()
{
    if (fader == nullptr || showParameterValue())
        stopTimer();
}

void AudioProcessorParameterFader::enablementChanged()
{
    const auto enabled = isEnabled();
    const auto alpha = enabled ? 1.0f : 0.4f;

    if (getAlpha() != alpha)
        setAlpha (alpha);

    // Turned off for child components too, or the fader inside would still take the mouse.
    setInterceptsMouseClicks (enabled, enabled);
}

// The strip is cut to the component's size. A vertical 40 by 200 component with a nameSize of 20
// gives a 40 by 20 strip on top, leaving 40 by 180 for the fader.
juce::Rectangle<int> AudioProcessorParameterFader::getNameArea() const
{
    if (fader == nullptr || ! fader->getOptions().showName)
        return {};

    const auto& options = fader->getOptions();

    if (options.vertical)
        return {0, 0, getWidth(), juce::jmin (getHeight(), options.nameSize)};

    return {0, 0, juce::jmin (getWidth(), options.nameSize), getHeight()};
}

void AudioProcessorParameterFader::resized()
{
    if (fader == nullptr)
        return;

    const auto name = getNameArea();
    auto area = getLocalBounds();

    // Without a name the strip is empty, nothing is removed and the fader gets the whole area.
    if (fader->getOptions().vertical)
        area.removeFromTop (name.getHeight());
    else
        area.removeFromLeft (name.getWidth());

    fader->setBounds (area);
}

void AudioProcessorParameterFader::paint (juce::Graphics& g)
{
    const auto name = getNameArea();

    if (fader == nullptr || name.getHeight() < 1)
        return;

    g.drawText (parameter->getName (100), name, juce::Justification::centred, true);
}

} // namespace VantLib
