#pragma once

#include "gui/widgets/ParameterControlAbstract.h"
#include "parameters/AudioParameterBoolWithChangeBroadcoaster.h"
#include "shared/ScopedButtonListener.h"

namespace VantLib
{
class VantAudioProcessor;

/** An on/off button bound to a switch parameter: it follows the parameter's change broadcast and
    sets the parameter when clicked, as a host-visible edit inside a change gesture the processor
    holds (see HeldParameterEdit).
*/
class ParameterToggle : public ParameterControlAbstract
{
public:
    explicit ParameterToggle (const juce::String& name);
    ~ParameterToggle() override;

    /** Shows the button and binds it; the parameter and the processor that holds the change
        gestures of its clicks (null: each click is a gesture of its own) must outlive the
        control. */
    void init (AudioParameterBoolWithChangeBroadcoaster* parameterToUse,
               VantAudioProcessor* processorToUse = nullptr);

    void setControlBounds (juce::Rectangle<int> area) override;

    juce::ToggleButton& getButton() noexcept { return button; }

private:
    void followParameter();
    void sendStateToParameter();
    void applySkinColours();

    juce::ToggleButton button;
    ScopedChangeListener changeListener{"ParameterToggle"};
    ScopedButtonListener buttonListener;
    AudioParameterBoolWithChangeBroadcoaster* parameter = nullptr;
    VantAudioProcessor* processor = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterToggle)
};

} // namespace VantLib
