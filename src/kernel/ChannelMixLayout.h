#pragma once

#include "convolution/ConvolutionRoute.h"

#include <juce_data_structures/juce_data_structures.h>

#include <array>

namespace VantLib
{

// The standard routings between inputs, impulse channels and outputs, known by a layout code,
// and the tree form of a routing list ("ConvChannelMixLayout" of "ConvChannelMixItem").

/** The seven codes, in the order in which a stored routing is matched against them. */
constexpr std::array<int, 7> channelLayoutCodes{1000, 2000, 2001, 2500, 3000, 3001, 4000};

/** The routing of a code; empty for any other code. */
ConvolutionRouting createChannelLayout (int code);

/** The name shown when a load chose the layout; empty for any other code. */
juce::String getChannelLayoutName (int code);

/** The code whose routing is exactly this list (order counts); 0 when none is. */
int findChannelLayoutCode (const ConvolutionRouting& routing);

/** A new "ConvChannelMixLayout" node with one "ConvChannelMixItem" per entry, in order. */
juce::ValueTree writeChannelMixLayout (const ConvolutionRouting& routing);

/** One entry per child of the node, whatever its type; a missing field reads -1. */
ConvolutionRouting readChannelMixLayout (const juce::ValueTree& tree);

} // namespace VantLib
