#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

#include <memory>

namespace VantLib
{

class Fader;

/** The value bubble that every fader of the process shares (held through a
    juce::SharedResourcePointer), and what it shows. Message thread only. */
struct FaderBubbleHolder
{
    std::unique_ptr<juce::BubbleMessageComponent> bubble;

    /** The fader that showed the bubble last; only compared, never followed. */
    const Fader* shownBy = nullptr;

    /** The text it shows. */
    juce::String text;
};

} // namespace VantLib
