#pragma once

namespace Dsp
{
class Filter;
}

namespace VantLib::Equalizer
{

/** The multi-band equaliser that runs on the wet signal. */
class Core
{
public:
    class Filter;

    /** Makes the designs of a filter type number: a one-channel design in oneChannel and an
        eight-channel gliding design in eightChannels, each slot only when given (each given slot
        must hold null). Both come from their class's pool and carry the type number in
        equalizerType. Numbers without a design make nothing; unavailable types still get theirs.
        The caller owns the designs and deletes them through Dsp::Filter. */
    static void createFilterDesigns (int type, Dsp::Filter** oneChannel, Dsp::Filter** eightChannels);
};

} // namespace VantLib::Equalizer
