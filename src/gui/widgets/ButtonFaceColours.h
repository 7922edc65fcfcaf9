#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace VantLib
{

/** The colours the toolkit's self-drawn buttons paint with, from the button's own colour ids:
    the background is the text button's on or normal colour, the foreground its on or off text
    colour, at half its alpha while the button (or a parent) is disabled. showsOn is the toggle
    state, or whatever state the button shows instead. */
juce::Colour getButtonBackgroundColour (const juce::Button& button, bool showsOn);
juce::Colour getButtonForegroundColour (const juce::Button& button, bool showsOn);

} // namespace VantLib
