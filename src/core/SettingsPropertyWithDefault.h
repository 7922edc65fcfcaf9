#pragma once

#include "core/Settings.h"

namespace VantLib
{

/** A value bound to one property of the settings' current tree that shows defaultValue while the
    property is missing, so that a view can show a setting without writing its default into the
    state: opening a view changes nothing stored. The property is written only when the value is
    set to something other than what it shows (counted and announced as any write). A stored value
    that isUsable refuses shows as the default too, and stays stored until the value is set. Remake
    it when the settings' stateReplacedBroadcaster fires.
*/
juce::Value makePropertyValueWithDefault (Settings& settings, const juce::Identifier& id,
                                          const juce::var& defaultValue,
                                          std::function<bool (const juce::var&)> isUsable = {});

} // namespace VantLib
