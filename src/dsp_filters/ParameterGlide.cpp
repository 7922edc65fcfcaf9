/*
 * Moves a parameter set towards its target one sample at a time, and measures bandwidths in
 * octaves. The constructor first gives each gliding position a linear step, then replaces the
 * frequency's rule, or the bandwidth's, where a geometric course exists. From then on advance
 * applies the stored steps, once per sample, to the set the glide was built from.
 */
#include "dsp_filters/ParameterGlide.h"

#include <algorithm>
#include <cmath>

namespace Dsp
{

namespace
{
constexpr double ln2 = 0.6931471805599453;

struct Band
{
    Band (double centre, double width) noexcept
        : lower (centre - width * 0.5)
        , upper (width + lower)
    {
    }

    // Order matters: members are initialised as declared, and upper is computed from lower.
    double lower, upper;
};

// The factor that takes a value from one to the other in 1 / k equal ratios; 0 when there is none.
double ratioPerSample (double from, double to, double k) noexcept
{
    // A start of 0 gives infinity, an end of 0 gives a ratio of 0 and a negative value gives NaN;
    // the test below turns them all into 0. From 1000 to 2000 in 100 samples the ratio is 2^0.01,
    // about 1.00696.
    const double ratio = std::exp ((std::log (to) - std::log (from)) * k);
    return ratio > 0.0 && std::isfinite (ratio) ? ratio : 0.0;
}
} // namespace

ParameterGlide::ParameterGlide (const Params& current, const Params& target, int remainingSamples,
                                int numParamsToGlide, int frequencyPosition, int bandwidthHzPosition) noexcept
    : numParams (std::clamp (numParamsToGlide, 0, Params::maxParams))
    , frequencyIndex (frequencyPosition)
    , bandwidthIndex (bandwidthHzPosition)
    , k (1.0 / remainingSamples)
{
    // Starting with linear steps everywhere lets the returns below leave a complete glide.
    for (int p = 0; p < numParams; ++p)
        glideLinearly (p, current, target);

    if (frequencyIndex < 0 || frequencyIndex >= numParams)
        return;

    if (bandwidthIndex < 0 || bandwidthIndex >= numParams)
    {
        if (const double ratio = ratioPerSample (current[frequencyIndex], target[frequencyIndex], k);
            ratio > 0.0)
        {
            rules[frequencyIndex] = Rule::geometric;
            steps[frequencyIndex] = ratio;
        }

        return;
    }

    const Band from (current[frequencyIndex], current[bandwidthIndex]);
    const Band to (target[frequencyIndex], target[bandwidthIndex]);
    lowerRatio = ratioPerSample (from.lower, to.lower, k);
    upperRatio = ratioPerSample (from.upper, to.upper, k);

    // Both edges need a ratio; otherwise centre and width keep their linear steps.
    if (lowerRatio > 0.0 && upperRatio > 0.0)
    {
        // The edges live on in this object, and advance never reads them back from the set.
        lower = from.lower;
        upper = from.upper;
        rules[bandwidthIndex] = Rule::fromBandEdges;
    }
}

void ParameterGlide::glideLinearly (int position, const Params& current, const Params& target) noexcept
{
    rules[position] = Rule::linear;
    // From -6 to 0 in 100 samples this is 0.06 per sample.
    steps[position] = (target[position] - current[position]) * k;
}

// Nothing stops at the target: after remainingSamples calls the set is there up to rounding, and
// further calls go past it.
void ParameterGlide::advance (Params& current) noexcept
{
    for (int p = numParams; --p >= 0;)
    {
        switch (rules[p])
        {
            case Rule::linear:
                current[p] += steps[p];
                break;
            case Rule::geometric:
                current[p] *= steps[p];
                break;
            case Rule::fromBandEdges:
                break;
        }
    }

    // The centre took a linear step above; the edges overwrite it.
    if (bandwidthIndex >= 0 && bandwidthIndex < numParams && rules[bandwidthIndex] == Rule::fromBandEdges)
    {
        lower *= lowerRatio;
        upper *= upperRatio;
        current[frequencyIndex] = (upper + lower) * 0.5;
        current[bandwidthIndex] = upper - lower;
    }
}

double octavesBetween (double frequency, double otherFrequency) noexcept
{
    // Written as a negation so that NaN is refused as well.
    if (! (frequency > 0.0 && otherFrequency > 0.0))
        return -1.0;

    return std::abs (std::log (frequency) - std::log (otherFrequency)) / ln2;
}

double bandOctaves (double centre, double widthHz) noexcept
{
    const Band band (centre, widthHz);

    if (! (band.lower > 0.0 && band.upper > 0.0))
        return -1.0;

    // A centre of 1500 with a width of 1000 has edges at 1000 and 2000, which gives one octave.
    return (std::log (band.upper) - std::log (band.lower)) / ln2;
}

} // namespace Dsp
