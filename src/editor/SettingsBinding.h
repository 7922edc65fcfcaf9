#pragma once

#include "core/Settings.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The ties of the editor's panels to properties of a settings object. A missing property is
    shown as its default and stays missing until the user sets it, so that opening a panel
    changes nothing stored. A juce::Value refers to one tree: bind again after the settings' tree
    was replaced. Every slider bound to a setting goes through bindSlider.
*/
namespace SettingsBinding
{
/** Points target at the property. */
void bind (VantLib::Settings& settings, const juce::Identifier& key, const juce::var& defaultValue,
           juce::Value& target);

/** Points the slider's value at the property through a view that shows a stored value that is no
    finite number as the default and one outside the slider's present range at its nearer end.
    The slider holds the value in effect as it is, between two of its steps too, and its text
    shows it with the decimals of the step or as many more as the value needs (0.25 on a slider
    in steps of 0.1 reads "0.25"); what it writes back of that value is not stored, every value
    the user sets is. Set the slider's range first: the binding keeps its ends, interval and skew
    and sets its decimals, while a range set later would store the value in effect snapped to a
    step. */
void bindSlider (VantLib::Settings& settings, const juce::Identifier& key, double defaultValue,
                 juce::Slider& slider);
} // namespace SettingsBinding
