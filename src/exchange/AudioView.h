#pragma once

#include <juce_dsp/juce_dsp.h>

namespace VantLib
{

/** A window into float channels that the caller owns: channel pointers, channel count, start
    sample and sample count. Every kernel processes views. */
using AudioView = juce::dsp::AudioBlock<float>;

} // namespace VantLib
