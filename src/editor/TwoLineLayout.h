#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Lays the visible ones of the components out in two lines inside area (the first line takes
    the larger half), each with a margin of 5 px above and left of it, so that area should reach
    5 px beyond the room on the top and left. Sides of area below 0 count as 0. */
void layoutInTwoLines (const juce::Array<juce::Component*>& components, juce::Rectangle<int> area);
