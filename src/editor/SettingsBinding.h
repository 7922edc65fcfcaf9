#pragma once

#include "core/Settings.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The ties of the editor's panels to properties of a settings object. A missing property is
    first written with its default, uncounted, so that a filled-in default is no change of the
    user's. A juce::Value refers to one tree: bind again after the settings' tree was replaced.
*/
namespace SettingsBinding
{
/** Points target at the property. */
void bind (VantLib::Settings& settings, const juce::Identifier& key, const juce::var& defaultValue,
           juce::Value& target);

/** Points the slider's value at the property through a view that shows a stored value that is no
    finite number as the default and one outside the slider's range at its nearer end; neither is
    written back before the user moves the slider. */
void bindSlider (VantLib::Settings& settings, const juce::Identifier& key, double defaultValue,
                 juce::Slider& slider);
} // namespace SettingsBinding
