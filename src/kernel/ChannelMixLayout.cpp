/*
 * Keeps one fixed table of layout codes with their names and routing lists, and turns a routing
 * list into a ValueTree and back. Lookups by code and the reverse match by routing read the same
 * table, so a list created from a code here is found again under that code. An unknown code gives
 * an empty result instead of an error.
 */
#include "kernel/ChannelMixLayout.h"

namespace VantLib
{
namespace
{
const juce::Identifier layoutType{"ConvChannelMixLayout"};
const juce::Identifier channelMixItemType{"ConvChannelMixItem"};
const juce::Identifier inKey{"In"};
const juce::Identifier impulseKey{"IR"};
const juce::Identifier outKey{"Out"};

struct Layout
{
    int code;
    const char* name;
    ConvolutionRouting routing;
};

const std::array<Layout, channelLayoutCodes.size()>& getLayouts()
{
    // Each triple is input, impulse channel, output, all counted from 0. In 4000, {1, 2, 0} sends
    // input 1 through impulse channel 2 to output 0, so its four entries cover both inputs into
    // both outputs.
    static const std::array<Layout, channelLayoutCodes.size()> layouts{{
        {1000, "Mono to Mono", {{0, 0, 0}}},
        {2000, "Mono to Stereo", {{0, 0, 0}, {0, 1, 1}}},
        {2001, "Mono to Stereo (LL/RR)", {{0, 0, 0}, {0, 3, 1}}},
        {2500, "Stereo In (Mono Impulse) to Stereo", {{0, 0, 0}, {1, 0, 1}}},
        {3000, "Stereo to Stereo", {{0, 0, 0}, {1, 1, 1}}},
        {3001, "Stereo to Stereo (LL/RR)", {{0, 0, 0}, {1, 3, 1}}},
        {4000, "True Stereo", {{0, 0, 0}, {0, 1, 1}, {1, 2, 0}, {1, 3, 1}}},
    }};

    return layouts;
}

// The pointer refers into the static table and stays usable after the call; null means that the
// code is not listed.
const Layout* findLayout (int code)
{
    for (const auto& layout : getLayouts())
        if (layout.code == code)
            return &layout;

    return nullptr;
}
} // namespace

ConvolutionRouting createChannelLayout (int code)
{
    const auto* layout = findLayout (code);
    return layout != nullptr ? layout->routing : ConvolutionRouting();
}

juce::String getChannelLayoutName (int code)
{
    const auto* layout = findLayout (code);
    return layout != nullptr ? juce::String (layout->name) : juce::String();
}

int findChannelLayoutCode (const ConvolutionRouting& routing)
{
    for (const auto& layout : getLayouts())
        if (layout.routing == routing)
            return layout.code;

    return 0;
}

juce::ValueTree writeChannelMixLayout (const ConvolutionRouting& routing)
{
    juce::ValueTree tree (layoutType);

    for (const auto& route : routing)
    {
        juce::ValueTree item (channelMixItemType);
        item.setProperty (inKey, route.input, nullptr);
        item.setProperty (impulseKey, route.impulseChannel, nullptr);
        item.setProperty (outKey, route.output, nullptr);
        tree.appendChild (item, nullptr);
    }

    return tree;
}

ConvolutionRouting readChannelMixLayout (const juce::ValueTree& tree)
{
    ConvolutionRouting routing;

    // An invalid tree has no children, so it reads as an empty list.
    for (const auto& item : tree)
        routing.push_back (
            {item.getProperty (inKey, -1), item.getProperty (impulseKey, -1), item.getProperty (outKey, -1)});

    return routing;
}

} // namespace VantLib
