#pragma once

#include "dsp_filters/Filter.h"
#include "equalizer/EqualizerCore.h"

#include <memory>

namespace equalizer_test
{

/** The designs the factory makes for a type number, owned; a slot not asked for stays empty. */
struct DesignPair
{
    std::unique_ptr<Dsp::Filter> oneChannel, eightChannels;
};

enum class Slots
{
    both,
    oneChannelOnly,
    eightChannelsOnly
};

inline DesignPair makeDesigns (int type, Slots slots = Slots::both)
{
    Dsp::Filter* one = nullptr;
    Dsp::Filter* eight = nullptr;
    VantLib::Equalizer::Core::createFilterDesigns (type, slots == Slots::eightChannelsOnly ? nullptr : &one,
                                                   slots == Slots::oneChannelOnly ? nullptr : &eight);
    return {std::unique_ptr<Dsp::Filter> (one), std::unique_ptr<Dsp::Filter> (eight)};
}

/** The type numbers that have a design, found through the factory. */
inline bool hasDesign (int type)
{
    return makeDesigns (type, Slots::oneChannelOnly).oneChannel != nullptr;
}

} // namespace equalizer_test
