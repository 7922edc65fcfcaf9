#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace VantLib
{

/** The component that hosts a value bubble shown inside the editor for a component: its nearest
    ancestor that is the library's editor, a plug-in editor or a top-level window; null when it has
    none of them. */
juce::Component* findBubbleParent (juce::Component& component);

} // namespace VantLib
