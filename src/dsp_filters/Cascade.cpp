/*
 * Turns digital pole and zero pairs into a normalised chain of second-order stages and runs
 * samples through it: one channel, two channels at once, or several cascades over the same stereo
 * input. setLayout builds the stages, measures their joint response and puts the whole normalising
 * gain into the first one. After that the process calls only read the stages, while all running
 * state lives in the caller's DirectFormII arrays, one entry per stage and channel. The
 * side-by-side path settles group size, storing, register width and stage count in turn before its
 * inner loop starts.
 */
#include "dsp_filters/Cascade.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <type_traits>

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
    // Takes cycles per sample: 0.25 gives w = pi / 2, so z1 is -i and z2 is -1. A frequency in
    // radians has to be divided by two pi first, as setLayout does.
    explicit ResponseProduct (double normalisedFrequency) noexcept
    {
        const double w = cascadeTwoPi * normalisedFrequency;
        z1 = std::exp (Complex (0.0, -w));
        z2 = std::exp (Complex (0.0, -2.0 * w));
    }

    // Numerators and denominators are gathered apart and divided once in get(). Without any stage
    // both stay 1, so the response of an empty chain is 1.
    void add (const BiquadStage& s) noexcept
    {
        numerator *= s.b0 + s.b1 * z1 + s.b2 * z2;
        denominator *= 1.0 + s.a1 * z1 + s.a2 * z2;
    }

    // A pole right at the measured frequency makes the denominator zero and the quotient
    // non-finite, which setLayout turns into a failed design.
    Complex get() const noexcept { return numerator / denominator; }

private:
    Complex z1, z2, numerator{1.0}, denominator{1.0};
};

// Expands (1 - r1 z^-1)(1 - r2 z^-1) into 1 + c1 z^-1 + c2 z^-2. A complex first root is taken to
// have its conjugate as the second, which is then not read.
void rootsToCoefficients (const ComplexPair& roots, double& c1, double& c2) noexcept
{
    if (roots.first.imag() != 0.0)
    {
        // For 0.5 + 0.5i and its conjugate, c1 is -1 and c2 is 0.5; std::norm is the squared
        // magnitude.
        c1 = -2.0 * roots.first.real();
        c2 = std::norm (roots.first);
    }
    else
    {
        // Two real roots may differ, so both are read: 0.5 and 0.25 give c1 = -0.75 and c2 =
        // 0.125.
        c1 = -(roots.first.real() + roots.second.real());
        c2 = roots.first.real() * roots.second.real();
    }
}

// Builds a stage without any gain correction, from the pair and the form alone. The same input
// therefore gives the same stage again, which lets setLayout check first and store later.
BiquadStage makeStage (const PoleZeroPair& pair, OnePoleForm form) noexcept
{
    BiquadStage stage;

    if (pair.isSingle())
    {
        // A first-order section inside a second-order stage: with a2 and b2 at zero the second
        // delay is still shifted along but adds nothing to the output.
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
            // A zero at 0.5 gives -0.5 and 1 here, against 1 and -0.5 in the other form. For a
            // zero at -1 both forms give 1 and 1.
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

// Leaves a1 and a2 alone, so the poles stay where they are. The delays hold the value before the
// numerator is applied, so their contents do not depend on this gain.
void scaleNumerator (BiquadStage& stage, double gain) noexcept
{
    stage.b0 *= gain;
    stage.b1 *= gain;
    stage.b2 *= gain;
}

// Two channels side by side in one vector register; each lane takes the scalar steps of
// DirectFormII::process in the same order, so that the results are the same to the bit.
using CascadeLanes = double __attribute__ ((vector_size (16)));

// Sets the size of stack buffers: 256 entries of two doubles take 4096 bytes in processPair.
constexpr int cascadeChunkLength = 256;
// The switch in runStages lists the smaller group sizes by hand. With 6 here and no new cases,
// four left-over stages would reach the default and run as six, past the end of the stages and
// states.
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

    // Borrowed from the stack of processPair, so a chunk must not outlive that call.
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
        // Lane 0 is the first channel and lane 1 the second; the write-back after the loop relies
        // on the same order.
        d1[j] = CascadeLanes{firstStates[j].delay1, secondStates[j].delay1};
        d2[j] = CascadeLanes{firstStates[j].delay2, secondStates[j].delay2};
    }

    for (int k = 0; k < numSamples; ++k)
    {
        auto x = samples.load (k);

        for (int j = 0; j < Count; ++j)
        {
            // One direct form II step: w and the output are both taken from the delays of the
            // previous sample. With a1 = -0.5, b0 = 1 and the rest zero, the input 1, 0, 0 gives
            // 1, 0.5, 0.25.
            const auto w = x - a1[j] * d1[j] - a2[j] * d2[j];
            x = b0[j] * w + b1[j] * d1[j] + b2[j] * d2[j];
            // The old first delay has to move on before w replaces it; swapped, both delays would
            // hold w.
            d2[j] = d1[j];
            d1[j] = w;
        }

        samples.store (k, x);
    }

    // The caller's states change only here, so the next chunk or call goes on where this one
    // stopped.
    for (int j = 0; j < Count; ++j)
    {
        firstStates[j].delay1 = d1[j][0];
        firstStates[j].delay2 = d2[j][0];
        secondStates[j].delay1 = d1[j][1];
        secondStates[j].delay2 = d2[j][1];
    }
}

// Each group runs over all the samples before the next one starts, and reads what the previous
// group stored: six stages run as four and then two. With zero stages the samples stay as they
// are.
template <typename Lanes>
void runStages (const BiquadStage* stages, int numStages, DirectFormII* firstStates,
                DirectFormII* secondStates, Lanes samples, int numSamples) noexcept
{
    for (int i = 0; i < numStages; i += cascadeGroupSize)
    {
        // State i belongs to stage i, so the stages and both state arrays move on together.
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

// Cascades side by side: the two channels of one cascade in a register of two lanes, or of two
// cascades in a register of four (AVX); again the scalar steps in the same order for every lane.
using CascadeQuad = double __attribute__ ((vector_size (32)));
using CascadeQuadFloats = float __attribute__ ((vector_size (16)));
using CascadeLaneBits = long long __attribute__ ((vector_size (16)));
using CascadeQuadBits = long long __attribute__ ((vector_size (32)));

/** Runs Count stages of Cascades cascades over the two channels with registers of type Vector,
    finding each output's largest magnitude and, with Store, writing the outputs. The magnitudes
    are compared before rounding to float: rounding keeps the order, so the largest rounds to the
    largest rounded value. */
template <typename Vector, int Count, int Cascades, bool Store>
__attribute__ ((always_inline)) inline void runSideBySide (Cascade::SideBySide* c, const float* first,
                                                           const float* second, int numSamples) noexcept
{
    // Each cascade takes two lanes, one per channel. Four cascades fill two registers of four
    // lanes; two cascades fill one of those, or two registers of two lanes.
    constexpr int lanes = (int) (sizeof (Vector) / sizeof (double));
    constexpr int registers = Cascades * 2 / lanes;

    Vector a1[registers][Count], a2[registers][Count], b0[registers][Count], b1[registers][Count],
        b2[registers][Count], d1[registers][Count], d2[registers][Count], peak[registers];
    float* out[registers][lanes];

    for (int r = 0; r < registers; ++r)
    {
        // Starting from zero makes a silent block report a peak of 0.
        peak[r] = Vector{};

        // Neighbouring lanes are the two channels of one cascade. With four lanes, register 1 and
        // lane 3 lead to cascade 1 * 4 / 2 + 3 / 2 = 3 and channel 1. The write-back at the end
        // uses the same mapping.
        for (int lane = 0; lane < lanes; ++lane)
            out[r][lane] = c[r * lanes / 2 + lane / 2].outputs[lane % 2];

        for (int j = 0; j < Count; ++j)
        {
            if constexpr (lanes == 4)
            {
                // Lanes 0 and 1 come from p, lanes 2 and 3 from q. Reading stage j of both is
                // valid because canRunSideBySide has matched their stage counts; the coefficients
                // themselves may differ.
                const auto& p = c[2 * r];
                const auto& q = c[2 * r + 1];
                const auto& s = (*p.cascade)[j];
                const auto& t = (*q.cascade)[j];
                a1[r][j] = Vector{s.a1, s.a1, t.a1, t.a1};
                a2[r][j] = Vector{s.a2, s.a2, t.a2, t.a2};
                b0[r][j] = Vector{s.b0, s.b0, t.b0, t.b0};
                b1[r][j] = Vector{s.b1, s.b1, t.b1, t.b1};
                b2[r][j] = Vector{s.b2, s.b2, t.b2, t.b2};
                d1[r][j] = Vector{p.states[0][j].delay1, p.states[1][j].delay1, q.states[0][j].delay1,
                                  q.states[1][j].delay1};
                d2[r][j] = Vector{p.states[0][j].delay2, p.states[1][j].delay2, q.states[0][j].delay2,
                                  q.states[1][j].delay2};
            }
            else
            {
                const auto& p = c[r];
                const auto& s = (*p.cascade)[j];
                a1[r][j] = Vector{s.a1, s.a1};
                a2[r][j] = Vector{s.a2, s.a2};
                b0[r][j] = Vector{s.b0, s.b0};
                b1[r][j] = Vector{s.b1, s.b1};
                b2[r][j] = Vector{s.b2, s.b2};
                d1[r][j] = Vector{p.states[0][j].delay1, p.states[1][j].delay1};
                d2[r][j] = Vector{p.states[0][j].delay2, p.states[1][j].delay2};
            }
        }
    }

    using Bits = std::conditional_t<lanes == 4, CascadeQuadBits, CascadeLaneBits>;
    // A mask of all bits but the sign bit of a double, so that the AND below turns -0.5 into 0.5
    // in every lane without a branch.
    Bits magnitudeBits;

    for (int lane = 0; lane < lanes; ++lane)
        magnitudeBits[lane] = 0x7fffffffffffffffLL;

    for (int k = 0; k < numSamples; ++k)
    {
        // Both inputs are read before this sample's outputs are stored. Cascades that run later
        // read the input again from the start, so an output written over an input would change
        // what they hear.
        const double left = static_cast<double> (first[k]);
        const double right = static_cast<double> (second[k]);

        for (int r = 0; r < registers; ++r)
        {
            Vector x;

            if constexpr (lanes == 4)
                x = Vector{left, right, left, right};
            else
                x = Vector{left, right};

            for (int j = 0; j < Count; ++j)
            {
                const auto w = x - a1[r][j] * d1[r][j] - a2[r][j] * d2[r][j];
                x = b0[r][j] * w + b1[r][j] * d1[r][j] + b2[r][j] * d2[r][j];
                d2[r][j] = d1[r][j];
                d1[r][j] = w;
            }

            const auto magnitude = (Vector) ((Bits) x & magnitudeBits);
            // A NaN compares false and leaves the peak as it was, just as std::max does in
            // runInChunks.
            peak[r] = peak[r] < magnitude ? magnitude : peak[r];

            if constexpr (Store && lanes == 4)
            {
                const auto y = __builtin_convertvector(x, CascadeQuadFloats);

                for (int lane = 0; lane < lanes; ++lane)
                    out[r][lane][k] = y[lane];
            }
            else if constexpr (Store)
            {
                for (int lane = 0; lane < lanes; ++lane)
                    out[r][lane][k] = static_cast<float> (x[lane]);
            }
        }
    }

    // Until here the states live in locals. Each cascade gets back its delays and its peaks, which
    // replace those of any earlier run.
    for (int r = 0; r < registers; ++r)
    {
        for (int lane = 0; lane < lanes; ++lane)
        {
            auto& cascade = c[r * lanes / 2 + lane / 2];
            const int channel = lane % 2;
            cascade.peaks[channel] = static_cast<float> (peak[r][lane]);

            for (int j = 0; j < Count; ++j)
            {
                cascade.states[channel][j].delay1 = d1[r][j][lane];
                cascade.states[channel][j].delay2 = d2[r][j][lane];
            }
        }
    }
}

// Turns the stage count into a template argument, so that the inner loop has a fixed length. The
// default stands for four, so counts outside 1 to 4 must not come here; processSideBySide sends
// them to runInChunks. Forced inlining puts the loop into sideBySideAvx, where it is compiled for
// AVX.
template <typename Vector, int Cascades, bool Store>
__attribute__ ((always_inline)) inline void dispatchSideBySide (Cascade::SideBySide* c, int numStages,
                                                                const float* first, const float* second,
                                                                int numSamples) noexcept
{
    switch (numStages)
    {
        case 1:
            runSideBySide<Vector, 1, Cascades, Store> (c, first, second, numSamples);
            break;
        case 2:
            runSideBySide<Vector, 2, Cascades, Store> (c, first, second, numSamples);
            break;
        case 3:
            runSideBySide<Vector, 3, Cascades, Store> (c, first, second, numSamples);
            break;
        default:
            runSideBySide<Vector, 4, Cascades, Store> (c, first, second, numSamples);
            break;
    }
}

template <int Cascades, bool Store>
void sideBySide (Cascade::SideBySide* c, int numStages, const float* first, const float* second,
                 int numSamples) noexcept
{
    // Sixteen registers of two lanes hold the states and coefficients of two cascades, not four.
    for (int i = 0; i < Cascades; i += 2)
        dispatchSideBySide<CascadeLanes, 2, Store> (c + i, numStages, first, second, numSamples);
}

#if defined(__x86_64__) || defined(__i386__)
// With AVX, four lanes in one register; no fused multiply-add, so that the rounding stays that of
// the scalar steps.
template <int Cascades, bool Store>
__attribute__ ((target ("avx"))) void sideBySideAvx (Cascade::SideBySide* c, int numStages,
                                                     const float* first, const float* second,
                                                     int numSamples) noexcept
{
    dispatchSideBySide<CascadeQuad, Cascades, Store> (c, numStages, first, second, numSamples);
}

bool cascadeHasAvx() noexcept
{
    // Reads what the runtime found at start-up: no guard or lock on the first call.
    return __builtin_cpu_supports ("avx") != 0;
}
#endif

// One switch for the whole process. Relaxed order is enough: no other data is published through
// it, and both register widths give the same results, so a late view of a change does no harm.
std::atomic<bool>& cascadeWideRegistersAllowed() noexcept
{
    static std::atomic<bool> allowed{true};
    return allowed;
}

template <int Cascades, bool Store>
void runSideBySideGroup (Cascade::SideBySide* c, int numStages, const float* first, const float* second,
                         int numSamples) noexcept
{
#if defined(__x86_64__) || defined(__i386__)
    // The processor check has to come before the call, because AVX instructions are illegal on a
    // processor without them.
    if (cascadeHasAvx() && cascadeWideRegistersAllowed().load (std::memory_order_relaxed))
    {
        sideBySideAvx<Cascades, Store> (c, numStages, first, second, numSamples);
        return;
    }
#endif

    sideBySide<Cascades, Store> (c, numStages, first, second, numSamples);
}

template <int Cascades>
void runSideBySideGroup (Cascade::SideBySide* c, const float* first, const float* second,
                         int numSamples) noexcept
{
    const int numStages = c[0].cascade->getNumStages();

    // The first output pointer of the first cascade decides for the whole group. canRunSideBySide
    // compares that pointer across cascades, but the second channel's is not looked at, so a
    // cascade's two outputs must be both null or both set.
    if (c[0].outputs[0] != nullptr)
        runSideBySideGroup<Cascades, true> (c, numStages, first, second, numSamples);
    else
        runSideBySideGroup<Cascades, false> (c, numStages, first, second, numSamples);
}

// The inner loop has one stage count and one choice of storing for the whole group, so both have
// to agree.
bool canRunSideBySide (const Cascade::SideBySide& a, const Cascade::SideBySide& b) noexcept
{
    return a.cascade->getNumStages() == b.cascade->getNumStages() &&
           (a.outputs[0] == nullptr) == (b.outputs[0] == nullptr);
}

/** How many of the cascades from the first on run side by side: four, two or one. */
int sideBySideGroupSize (const Cascade::SideBySide* c, int numLeft) noexcept
{
    int same = 1;

    // Stops at the first cascade that differs, so groups are runs of neighbours and the order of
    // the array matters.
    while (same < std::min (numLeft, 4) && canRunSideBySide (c[0], c[same]))
        ++same;

    // Three alike give a group of two; the third is looked at again as the start of the next
    // group. Five alike run as four and one.
    return same >= 4 ? 4 : (same >= 2 ? 2 : 1);
}

/** A cascade alone, beside a copy of itself whose states are dropped (its outputs are the same
    values in the same places). */
void runSideBySideAlone (Cascade::SideBySide& c, const float* first, const float* second,
                         int numSamples) noexcept
{
    const int numStages = c.cascade->getNumStages();
    std::array<std::array<DirectFormII, Cascade::maxSideBySideStages>, 2> spare;

    // The copy must start from the same states because it stores into the same output buffers:
    // other states would overwrite the real output. The spare has room for maxSideBySideStages
    // entries, a limit the caller has checked.
    for (int channel = 0; channel < 2; ++channel)
        std::copy (c.states[channel], c.states[channel] + numStages, spare[(size_t) channel].data());

    // The first entry keeps the caller's state pointers, so the real states move on. The peaks are
    // held by value in the entries and have to be copied back after the run.
    Cascade::SideBySide pair[2] = {c, c};
    pair[1].states[0] = spare[0].data();
    pair[1].states[1] = spare[1].data();
    runSideBySideGroup<2> (pair, first, second, numSamples);
    c.peaks[0] = pair[0].peaks[0];
    c.peaks[1] = pair[0].peaks[1];
}

/** Any cascade through the two-channel process, in chunks beside the samples. */
void runInChunks (const Cascade::SideBySide& c, const float* first, const float* second, int numSamples,
                  float* peaks) noexcept
{
    // process works in place and the inputs are const and shared with other cascades, hence the
    // local copies.
    float left[cascadeChunkLength], right[cascadeChunkLength];
    peaks[0] = peaks[1] = 0.0f;

    for (int start = 0; start < numSamples; start += cascadeChunkLength)
    {
        const int length = std::min (cascadeChunkLength, numSamples - start);
        std::copy (first + start, first + start + length, left);
        std::copy (second + start, second + start + length, right);
        // The states carry on from chunk to chunk, so the chunk borders do not show in the output.
        // Without any stage the samples come back unchanged.
        c.cascade->process (length, left, right, c.states[0], c.states[1]);

        for (int k = 0; k < length; ++k)
        {
            peaks[0] = std::max (peaks[0], std::abs (left[k]));
            peaks[1] = std::max (peaks[1], std::abs (right[k]));
        }

        if (c.outputs[0] != nullptr)
        {
            std::copy (left, left + length, c.outputs[0] + start);
            std::copy (right, right + length, c.outputs[1] + start);
        }
    }
}
} // namespace

// Keeps only a pointer to the storage, which must hold maxStageCount stages and live as long as
// the cascade. It starts with no stages and so passes samples through.
Cascade::Cascade (BiquadStage* storage, int maxStageCount) noexcept
    : stages (storage)
    , maxStages (maxStageCount)
{
}

// The stages are written without any locking, so no process call may run on this cascade
// meanwhile. The callers' states are not touched.
bool Cascade::setLayout (const PoleZeroLayout& layout, OnePoleForm form) noexcept
{
    // Pairs cut off here are missing from the measured response too, so the gain fits the stages
    // that really run.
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

    // Written as a negated test so that a NaN fails as well. A response of zero gives an infinite
    // gain and fails too; a response of 4 with a normal gain of 1 gives 0.25.
    if (! (gain > 0.0 && std::isfinite (gain)))
        return false;

    // An empty layout has no stage to carry the gain: the cascade then becomes a pass-through.
    if (stageCount > 0)
    {
        auto first = makeStage (layout[0], form);
        scaleNumerator (first, gain);

        // Finite coefficients can still overflow when multiplied by a large gain. This is the last
        // check, and nothing has been stored before it.
        if (! first.isFinite())
            return false;

        stages[0] = first;
    }

    for (int i = 1; i < stageCount; ++i)
        stages[i] = makeStage (layout[i], form);

    numStages = stageCount;
    return true;
}

// Takes the coefficients as they are, without normalising them.
bool Cascade::setStage (const BiquadStage& stage) noexcept
{
    if (maxStages < 1 || ! stage.isFinite())
        return false;

    stages[0] = stage;
    numStages = 1;
    return true;
}

// The first stage already contains the normalising gain, so nothing is scaled here.
Complex Cascade::response (double normalisedFrequency) const noexcept
{
    ResponseProduct product (normalisedFrequency);

    for (int i = 0; i < numStages; ++i)
        product.add (stages[i]);

    return product.get();
}

// Takes each sample through the whole chain in double and rounds it to Sample once, after the last
// stage. The vector paths reproduce this result.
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

    // Left uninitialised: each chunk is filled up to its length before the stages read it.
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

void Cascade::processSideBySide (SideBySide* cascades, int numCascades, const float* first,
                                 const float* second, int numSamples) noexcept
{
    // Without samples the states and outputs stay untouched, but the peaks are cleared so that no
    // old value is left to read.
    if (numSamples <= 0)
    {
        for (int i = 0; i < numCascades; ++i)
            cascades[i].peaks[0] = cascades[i].peaks[1] = 0.0f;

        return;
    }

    for (int i = 0; i < numCascades;)
    {
        auto* c = cascades + i;
        const int numStages = c[0].cascade->getNumStages();

        if (numStages < 1 || numStages > maxSideBySideStages)
        {
            runInChunks (c[0], first, second, numSamples, c[0].peaks);
            ++i;
        }
        else
        {
            const int group = sideBySideGroupSize (c, numCascades - i);

            if (group == 4)
                runSideBySideGroup<4> (c, first, second, numSamples);
            else if (group == 2)
                runSideBySideGroup<2> (c, first, second, numSamples);
            else
                runSideBySideAlone (c[0], first, second, numSamples);

            // Every cascade is covered once, in order. Stage counts of 2, 2, 2 and 5, all with
            // outputs, run as a pair, one alone and one in chunks.
            i += group;
        }
    }
}

// Takes effect with the next group to start, in every cascade of the process; builds for other
// processors than x86 do not read it.
void Cascade::setWideRegistersAllowed (bool allowed) noexcept
{
    cascadeWideRegistersAllowed().store (allowed, std::memory_order_relaxed);
}

} // namespace Dsp
