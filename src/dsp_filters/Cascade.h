#pragma once

#include "dsp_filters/BiquadStage.h"
#include "dsp_filters/DirectFormII.h"
#include "dsp_filters/PoleZeroLayout.h"

#include <array>

namespace Dsp
{

/** How a single real pole p with real zero z becomes a first-order stage. Both forms have the same
    magnitude response; for z = 1 (a high-pass) they differ in sign, for z inside the unit circle
    (a shelf) only the first one is minimum-phase. */
enum class OnePoleForm
{
    zeroInPlace,   // (1 - z z^-1) / (1 - p z^-1)
    zeroReciprocal // (-z + z^-1) / (1 - p z^-1)
};

/** A chain of second-order stages with room for a fixed number of them (CascadeStorage). */
class Cascade
{
public:
    int getNumStages() const noexcept { return numStages; }
    int getMaxStages() const noexcept { return maxStages; }
    const BiquadStage& operator[] (int stageIndex) const noexcept { return stages[stageIndex]; }

    /** Rebuilds the stages from a digital layout, one per pair, and scales the first stage so that
        the magnitude at the layout's normal frequency is its normal gain.

        Returns false and keeps the previous stages when the result would not be finite or could
        not be normalised (an infinite response at the normal frequency). Pairs beyond the storage
        are left out.
    */
    bool setLayout (const PoleZeroLayout& layout, OnePoleForm form) noexcept;

    /** Makes the cascade the one given stage; returns false and keeps the previous stages when the
        stage is not finite. */
    bool setStage (const BiquadStage& stage) noexcept;

    /** The complex response at a frequency in cycles per sample; 1 without any stage. */
    Complex response (double normalisedFrequency) const noexcept;

    /** One channel in place, continuing the channel's states (one per stage). */
    void process (int numSamples, float* samples, DirectFormII* states) const noexcept;
    void process (int numSamples, double* samples, DirectFormII* states) const noexcept;

    /** Two channels in place at once, each continuing its own states; every channel sees exactly
        the arithmetic of the one-channel process. */
    void process (int numSamples, float* first, float* second, DirectFormII* firstStates,
                  DirectFormII* secondStates) const noexcept;
    void process (int numSamples, double* first, double* second, DirectFormII* firstStates,
                  DirectFormII* secondStates) const noexcept;

    /** One cascade of a side-by-side run: the states of its two channels, where their outputs go
        (both null: nowhere) and, after the run, the largest magnitude of each output. */
    struct SideBySide
    {
        const Cascade* cascade = nullptr;
        DirectFormII* states[2]{};
        float* outputs[2]{};
        float peaks[2]{};
    };

    /** Runs several cascades (every entry with one) over the same two input channels at once,
        each channel of each from its own states; every output is exactly what process gives for
        that channel. Cascades of one stage count up to maxSideBySideStages run side by side, four
        or two at a time. */
    static void processSideBySide (SideBySide* cascades, int numCascades, const float* first,
                                   const float* second, int numSamples) noexcept;

    static constexpr int maxSideBySideStages = 4;

    /** With false, side-by-side runs keep to registers of two lanes even where the processor has
        AVX, so that tests and benchmarks can compare both on one machine. */
    static void setWideRegistersAllowed (bool allowed) noexcept;

    double processSample (double x, DirectFormII* states) const noexcept
    {
        for (int i = 0; i < numStages; ++i)
            x = states[i].process (x, stages[i]);

        return x;
    }

    Cascade (const Cascade&) = delete;
    Cascade& operator= (const Cascade&) = delete;

protected:
    Cascade (BiquadStage* storage, int maxStageCount) noexcept;
    ~Cascade() = default;

private:
    template <typename Sample>
    void processSamples (int numSamples, Sample* samples, DirectFormII* states) const noexcept;

    template <typename Sample>
    void processPair (int numSamples, Sample* first, Sample* second, DirectFormII* firstStates,
                      DirectFormII* secondStates) const noexcept;

    BiquadStage* const stages;
    const int maxStages;
    int numStages = 0;
};

namespace detail
{
// A base of CascadeStorage, so that the stages exist before the cascade takes their address.
template <int MaxStages>
struct BiquadStageArray
{
    std::array<BiquadStage, MaxStages> storage{};
};
} // namespace detail

template <int MaxStages>
class CascadeStorage : private detail::BiquadStageArray<MaxStages>, public Cascade
{
    using Stages = detail::BiquadStageArray<MaxStages>;

public:
    CascadeStorage() noexcept
        : Cascade (Stages::storage.data(), MaxStages)
    {
    }
};

} // namespace Dsp
