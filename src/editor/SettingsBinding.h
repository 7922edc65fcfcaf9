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
    What the slider writes back of what it shows (clipped, or snapped to its interval) is not
    stored: only a value the user sets is. */
void bindSlider (VantLib::Settings& settings, const juce::Identifier& key, double defaultValue,
                 juce::Slider& slider);
} // namespace SettingsBinding
