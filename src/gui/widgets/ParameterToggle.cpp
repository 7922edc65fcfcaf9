/*
 * Ties a toggle button to a switch parameter. init() stores the pointers, then subscribes to the
 * parameter, the button and the skin. Clicks go out through sendStateToParameter(), and parameter
 * changes return through followParameter().
 */
#include "gui/widgets/ParameterToggle.h"

#include "gui/widgets/ControlSkinColours.h"
#include "gui/widgets/HeldParameterEdit.h"

namespace VantLib
{

ParameterToggle::ParameterToggle (const juce::String& name)
    : ParameterControlAbstract (name)
{
}

ParameterToggle::~ParameterToggle()
{
    changeListener.removeAllBroadcasters();
    buttonListener.removeAll();
}

void ParameterToggle::init (AudioParameterBoolWithChangeBroadcoaster* parameterToUse,
                            VantAudioProcessor* processorToUse)
{
    // Set before the subscriptions below, whose callbacks use parameter without a null check.
    parameter = parameterToUse;
    processor = processorToUse;

    button.getProperties().set ("DrawToggleButtonCentred", true);
    addAndMakeVisible (button);

    if (parameter != nullptr)
    {
        changeListener.addAndInvoke (*parameter, [this] { followParameter(); });
        buttonListener.add (&button, [this] { sendStateToParameter(); });
    }

    changeListener.addAndInvoke (skinStore->getChangeBroadcaster(), [this] { applySkinColours(); });
    resized();
}

void ParameterToggle::setControlBounds (juce::Rectangle<int> area)
{
    button.setBounds (area);
}

// A normalised value of exactly 0.5 counts as on. The state is set without notification, so
// following the parameter is not taken for a click.
void ParameterToggle::followParameter()
{
    button.setToggleState (parameter->getValue() >= 0.5f, juce::dontSendNotification);
}

void ParameterToggle::sendStateToParameter()
{
    const auto isOn = button.getToggleState();

    // A button that already agrees with the parameter causes no edit for the host.
    if (isOn == parameter->get())
        return;

    HeldParameterEdit::write (*parameter, processor, isOn ? 1.0f : 0.0f);
}

void ParameterToggle::applySkinColours()
{
    applyControlSkinColours (*skinStore, button);
}

} // namespace VantLib
