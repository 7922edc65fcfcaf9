#include "dsp_filters/Cascade.h"

#include <algorithm>
#include <cmath>

namespace Dsp
{

namespace
{
constexpr double cascadeTwoPi = 6.283185307179586;

// Products of the stage terms at one frequency; the normalisation and response() share it so
// that both see the same arithmetic.
class ResponseProduct
{
public:
    explicit ResponseProduct (double normalisedFrequency) noexcept
    {
        const double w = cascadeTwoPi * normalisedFrequency;
        z1 = std::exp (Complex (0.0, -w));
        z2 = std::exp (Complex (0.0, -2.0 * w));
    }

    void add (const BiquadStage& s) noexcept
    {
        numerator *= s.b0 + s.b1 * z1 + s.b2 * z2;
        denominator *= 1.0 + s.a1 * z1 + s.a2 * z2;
    }

    Complex get() const noexcept { return numerator / denominator; }

private:
    Complex z1, z2, numerator{1.0}, denominator{1.0};
};

void rootsToCoefficients (const ComplexPair& roots, double& c1, double& c2) noexcept
{
    if (roots.first.imag() != 0.0)
    {
        c1 = -2.0 * roots.first.real();
        c2 = std::norm (roots.first);
    }
    else
    {
        c1 = -(roots.first.real() + roots.second.real());
        c2 = roots.first.real() * roots.second.real();
    }
}

BiquadStage makeStage (const PoleZeroPair& pair, OnePoleForm form) noexcept
{
    BiquadStage stage;

    if (pair.isSingle())
    {
        stage.a1 = -pair.poles.first.real();
        stage.a2 = 0.0;
        stage.b2 = 0.0;

        if (form == OnePoleForm::zeroInPlace)
        {
            stage.b0 = 1.0;
            stage.b1 = -pair.zeros.first.real();
        }
        else
        {
            stage.b0 = -pair.zeros.first.real();
            stage.b1 = 1.0;
        }
    }
    else
    {
        rootsToCoefficients (pair.poles, stage.a1, stage.a2);
        rootsToCoefficients (pair.zeros, stage.b1, stage.b2);
        stage.b0 = 1.0;
    }

    return stage;
}

void scaleNumerator (BiquadStage& stage, double gain) noexcept
{
    stage.b0 *= gain;
    stage.b1 *= gain;
    stage.b2 *= gain;
}

// Two channels side by side in one vector register; each lane takes the scalar steps of
// DirectFormII::process in the same order, so that the results are the same to the bit.
using CascadeLanes = double __attribute__ ((vector_size (16)));

constexpr int cascadeChunkLength = 256;
constexpr int cascadeGroupSize = 4;

CascadeLanes cascadeSplat (double value) noexcept
{
    return CascadeLanes{value, value};
}

/** Two channels of samples read and written as lanes. */
template <typename Sample>
struct CascadeChannelPair
{
    CascadeLanes load (int k) const noexcept
    {
        return CascadeLanes{static_cast<double> (first[k]), static_cast<double> (second[k])};
    }

    void store (int k, CascadeLanes x) const noexcept
    {
        first[k] = static_cast<Sample> (x[0]);
        second[k] = static_cast<Sample> (x[1]);
    }

    Sample* first;
    Sample* second;
};

/** Lanes kept in double between groups of stages. */
struct CascadeChunk
{
    CascadeLanes load (int k) const noexcept { return lanes[k]; }
    void store (int k, CascadeLanes x) const noexcept { lanes[k] = x; }

    CascadeLanes* lanes;
};

/** Runs Count stages sample by sample, with coefficients and delays held in locals: the stages'
    dependency chains then overlap instead of following one another. */
template <int Count, typename Lanes>
void runStageGroup (const BiquadStage* stages, DirectFormII* firstStates, DirectFormII* secondStates,
                    Lanes samples, int numSamples) noexcept
{
    CascadeLanes a1[Count], a2[Count], b0[Count], b1[Count], b2[Count], d1[Count], d2[Count];

    for (int j = 0; j < Count; ++j)
    {
        a1[j] = cascadeSplat (stages[j].a1);
        a2[j] = cascadeSplat (stages[j].a2);
        b0[j] = cascadeSplat (stages[j].b0);
        b1[j] = cascadeSplat (stages[j].b1);
        b2[j] = cascadeSplat (stages[j].b2);
        d1[j] = CascadeLanes{firstStates[j].delay1, secondStates[j].delay1};
        d2[j] = CascadeLanes{firstStates[j].delay2, secondStates[j].delay2};
    }

    for (int k = 0; k < numSamples; ++k)
    {
        auto x = samples.load (k);

        for (int j = 0; j < Count; ++j)
        {
            const auto w = x - a1[j] * d1[j] - a2[j] * d2[j];
            x = b0[j] * w + b1[j] * d1[j] + b2[j] * d2[j];
            d2[j] = d1[j];
            d1[j] = w;
        }

        samples.store (k, x);
    }

    for (int j = 0; j < Count; ++j)
    {
        firstStates[j].delay1 = d1[j][0];
        firstStates[j].delay2 = d2[j][0];
        secondStates[j].delay1 = d1[j][1];
        secondStates[j].delay2 = d2[j][1];
    }
}

template <typename Lanes>
void runStages (const BiquadStage* stages, int numStages, DirectFormII* firstStates,
                DirectFormII* secondStates, Lanes samples, int numSamples) noexcept
{
    for (int i = 0; i < numStages; i += cascadeGroupSize)
    {
        const auto* s = stages + i;
        auto* first = firstStates + i;
        auto* second = secondStates + i;

        switch (std::min (numStages - i, cascadeGroupSize))
        {
            case 1:
                runStageGroup<1> (s, first, second, samples, numSamples);
                break;
            case 2:
                runStageGroup<2> (s, first, second, samples, numSamples);
                break;
            case 3:
                runStageGroup<3> (s, first, second, samples, numSamples);
                break;
            default:
                runStageGroup<cascadeGroupSize> (s, first, second, samples, numSamples);
                break;
        }
    }
}
} // namespace

Cascade::Cascade (BiquadStage* storage, int maxStageCount) noexcept
    : stages (storage)
    , maxStages (maxStageCount)
{
}

bool Cascade::setLayout (const PoleZeroLayout& layout, OnePoleForm form) noexcept
{
    const int stageCount = std::min (layout.getNumPairs(), maxStages);

    // The stages are cheap to build, so they are built twice: once to check the result and find
    // the normalising gain, and once into the storage, which a failed design leaves untouched.
    ResponseProduct product (layout.getNormalW() / cascadeTwoPi);

    for (int i = 0; i < stageCount; ++i)
    {
        const auto stage = makeStage (layout[i], form);

        if (! stage.isFinite())
            return false;

        product.add (stage);
    }

    // A zero gain means the response at the normal frequency was infinite: no usable design.
    const double gain = layout.getNormalGain() / std::abs (product.get());

    if (! (gain > 0.0 && std::isfinite (gain)))
        return false;

    if (stageCount > 0)
    {
        auto first = makeStage (layout[0], form);
        scaleNumerator (first, gain);

        if (! first.isFinite())
            return false;

        stages[0] = first;
    }

    for (int i = 1; i < stageCount; ++i)
        stages[i] = makeStage (layout[i], form);

    numStages = stageCount;
    return true;
}

bool Cascade::setStage (const BiquadStage& stage) noexcept
{
    if (maxStages < 1 || ! stage.isFinite())
        return false;

    stages[0] = stage;
    numStages = 1;
    return true;
}

Complex Cascade::response (double normalisedFrequency) const noexcept
{
    ResponseProduct product (normalisedFrequency);

    for (int i = 0; i < numStages; ++i)
        product.add (stages[i]);

    return product.get();
}

template <typename Sample>
void Cascade::processSamples (int numSamples, Sample* samples, DirectFormII* states) const noexcept
{
    for (int i = 0; i < numSamples; ++i)
        samples[i] = static_cast<Sample> (processSample (static_cast<double> (samples[i]), states));
}

template <typename Sample>
void Cascade::processPair (int numSamples, Sample* first, Sample* second, DirectFormII* firstStates,
                           DirectFormII* secondStates) const noexcept
{
    // One group of stages runs straight on the samples; more go through chunks of doubles, so
    // that the samples are rounded only after the last stage.
    if (numStages <= cascadeGroupSize)
    {
        runStages (stages, numStages, firstStates, secondStates, CascadeChannelPair<Sample>{first, second},
                   numSamples);
        return;
    }

    CascadeLanes lanes[cascadeChunkLength];
    const CascadeChunk chunk{lanes};

    for (int start = 0; start < numSamples; start += cascadeChunkLength)
    {
        const int length = std::min (cascadeChunkLength, numSamples - start);
        const CascadeChannelPair<Sample> pair{first + start, second + start};

        for (int k = 0; k < length; ++k)
            chunk.store (k, pair.load (k));

        runStages (stages, numStages, firstStates, secondStates, chunk, length);

        for (int k = 0; k < length; ++k)
            pair.store (k, chunk.load (k));
    }
}

void Cascade::process (int numSamples, float* first, float* second, DirectFormII* firstStates,
                       DirectFormII* secondStates) const noexcept
{
    processPair (numSamples, first, second, firstStates, secondStates);
}

void Cascade::process (int numSamples, double* first, double* second, DirectFormII* firstStates,
                       DirectFormII* secondStates) const noexcept
{
    processPair (numSamples, first, second, firstStates, secondStates);
}

void Cascade::process (int numSamples, float* samples, DirectFormII* states) const noexcept
{
    processSamples (numSamples, samples, states);
}

void Cascade::process (int numSamples, double* samples, DirectFormII* states) const noexcept
{
    processSamples (numSamples, samples, states);
}

} // namespace Dsp
