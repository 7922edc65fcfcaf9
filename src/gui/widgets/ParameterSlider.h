#pragma once

#include "gui/widgets/ParameterControlAbstract.h"
#include "parameters/AudioParameterChoiceWithChangeBroadcoaster.h"
#include "parameters/AudioParameterFloatWithChangeBroadcoaster.h"
#include "parameters/AudioParameterIntWithChangeBroadcoaster.h"
#include "shared/NestedTimer.h"

#include <functional>
#include <memory>

namespace VantLib
{

/** A rotary slider with a value text box below, bound to a host parameter or used on its own.

    Bound to a choice it runs over the item indices and shows the item texts; to a whole number
    parameter, over its numbers; to anything else, over the normalised value (a float parameter's
    value snaps to its legal values, and the knob jumps there). A drag is one change gesture.

    With valueOnHover set, resting the pointer on the control turns the name label into an
    editable display of the parameter's value for three seconds after the last move (parameters
    that are not juce::RangedAudioParameter, such as the decibel parameter, have none).

    Built from a null parameter it is an empty control: it paints nothing and lets the mouse
    through.
*/
class ParameterSlider : public ParameterControlAbstract, private juce::Slider::Listener
{
public:
    /** Without a parameter; valueToText and textToValue may give its texts. */
    ParameterSlider (const juce::String& name, bool inverted);

    /** Bound to the parameter, named after it; the parameter must outlive the control. */
    ParameterSlider (juce::AudioProcessorParameter* parameterToUse, bool inverted);

    ~ParameterSlider() override;

    /** Makes the inner slider again and binds it to the parameter (or to none). */
    void init (juce::AudioProcessorParameter* parameterToUse, bool inverted);

    /** Shows the editable value in the name label (when the parameter has one) and keeps it for
        three more seconds. */
    void showValueLabel();

    /** Whether the name label shows the editable value now. */
    bool isShowingValue() const noexcept { return valueLabelAttachment != nullptr; }

    void setControlBounds (juce::Rectangle<int> area) override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;

    juce::Slider& getSlider() noexcept;
    juce::AudioProcessorParameter* getParameter() const noexcept { return parameter; }

    /** The text box text of a slider value, and the value of a typed text; they replace the
        parameter's own texts when set. */
    std::function<juce::String (double)> valueToText;
    std::function<double (const juce::String&)> textToValue;

    bool valueOnHover = false;

    static constexpr int valueDisplayMs = 3000;

private:
    class PSliderIntern;

    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;

    void setRangeFromParameter();
    void followParameter();
    void setParameter (float normalisedValue);
    void hideValueLabel();
    void applySkinColours();
    void detachInnerSlider();

    NestedTimer hoverTimer;
    std::unique_ptr<PSliderIntern> slider;
    ScopedChangeListener sliderListener{"ParameterSlider"};
    juce::AudioProcessorParameter* parameter = nullptr;
    AudioParameterChoiceWithChangeBroadcoaster* choiceParameter = nullptr;
    AudioParameterFloatWithChangeBroadcoaster* floatParameter = nullptr;
    AudioParameterIntWithChangeBroadcoaster* intParameter = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterSlider)
};

} // namespace VantLib
