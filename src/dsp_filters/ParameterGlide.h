#pragma once

#include "dsp_filters/Params.h"

namespace Dsp
{

/** The per-sample steps of one gliding call, taken from where the current set stands, the target
    and the samples that remain, so that the course of a glide does not depend on how the host
    cuts its blocks.

    The frequency moves by a constant ratio per sample, every other value by a constant step. In a
    design with a bandwidth in Hz the two band edges glide geometrically instead, and the centre
    and width follow from them. A value whose geometric course is undefined (a frequency or band
    edge that is not positive) glides linearly instead, so no glide ever produces a value that is
    not finite.
*/
class ParameterGlide
{
public:
    /** frequencyIndex and bandwidthHzIndex are the positions of the frequency and of the
        bandwidth in Hz, or -1 when the design has none. remainingSamples must be above 0. */
    ParameterGlide (const Params& current, const Params& target, int remainingSamples, int numParams,
                    int frequencyIndex, int bandwidthHzIndex) noexcept;

    /** Moves the current set by one sample. */
    void advance (Params& current) noexcept;

private:
    enum class Rule
    {
        linear,
        geometric,
        fromBandEdges
    };

    void glideLinearly (int position, const Params& current, const Params& target) noexcept;

    Rule rules[Params::maxParams]{};
    double steps[Params::maxParams]{};
    int numParams;
    int frequencyIndex, bandwidthIndex;
    double lower = 0.0, upper = 0.0, lowerRatio = 1.0, upperRatio = 1.0;
    double k;
};

/** Octaves between two frequencies, or -1 when either is not positive. */
double octavesBetween (double frequency, double otherFrequency) noexcept;

/** The width in octaves of a band given by its centre and its width in Hz, or -1 when its lower
    edge is not positive. */
double bandOctaves (double centre, double widthHz) noexcept;

} // namespace Dsp
