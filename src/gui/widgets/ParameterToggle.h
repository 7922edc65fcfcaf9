#pragma once

#include "gui/widgets/ParameterControlAbstract.h"
#include "parameters/AudioParameterBoolWithChangeBroadcoaster.h"
#include "shared/ScopedButtonListener.h"

namespace VantLib
{

/** An on/off button bound to a switch parameter: it follows the parameter's change broadcast and
    sets the parameter (as a host-visible edit) when clicked.
*/
class ParameterToggle : public ParameterControlAbstract
{
public:
    explicit ParameterToggle (const juce::String& name);
    ~ParameterToggle() override;

    /** Shows the button and binds it; the parameter must outlive the control. */
    void init (AudioParameterBoolWithChangeBroadcoaster* parameterToUse);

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

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterToggle)
};

} // namespace VantLib
