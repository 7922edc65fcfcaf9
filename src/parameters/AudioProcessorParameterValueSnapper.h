#pragma once

namespace VantLib
{

/** A parameter that can round a position to a step in its own unit (a fader scale finds it on a
    parameter and snaps its positions with its own step). */
class AudioProcessorParameterValueSnapper
{
public:
    virtual ~AudioProcessorParameterValueSnapper() = default;

    /** The normalised value of the nearest multiple of step to the value at normalisedValue;
        positions the step cannot apply to come back unchanged. Changes nothing. */
    virtual float snapValue (float normalisedValue, double step) const = 0;
};

} // namespace VantLib
