#pragma once

#include "convolution/DLine.h"

namespace TOVICONVOLUTION4
{

/** A later stage (middle or tail): long partitions, output delayed by exactly 2P samples.

    While block m is collected, block m - 1 is transformed, multiplied with the impulse spectra
    and transformed back, in small steps spread in proportion to the samples each call brings, so
    no call carries a whole long transform. The result is emitted during block m + 1. With the
    segment starting at impulse sample 2P, the stage adds its part with no latency overall.
*/
class TDLine : public DLine
{
public:
    /** Convolves numSamples of every input into the outputs, replacing them when clear is set
        and adding to them otherwise. Inputs and outputs must not overlap. */
    void process (bool clear, int numSamples, const float* const* inputs, float* const* outputs) noexcept;

    /** Back to silence, keeping the impulse. */
    void reset() noexcept;

private:
    void processChunk (bool clear, int col, int n, const float* const* inputs,
                       float* const* outputs) noexcept;
    void step() noexcept;
    void completeForwardPhase() noexcept;
    void accumulate (int upTo, bool final) noexcept;
    void finishBlock() noexcept;

    int forwardSteps = 0, inverseSteps = 0;
    int macCursor = 0;
    int completionFill = 0, completionSlot = 0;
};

} // namespace TOVICONVOLUTION4
