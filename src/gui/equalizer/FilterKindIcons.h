#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace VantLib::Equalizer::GUI
{

/** The picture of a filter kind 1 to 8: white strokes for a dark background, black otherwise;
    null for any other kind. */
std::unique_ptr<juce::Drawable> createFilterKindIcon (int kind, bool darkBackground);

} // namespace VantLib::Equalizer::GUI
