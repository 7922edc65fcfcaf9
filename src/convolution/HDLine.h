#pragma once

#include "convolution/DLine.h"

namespace TOVICONVOLUTION4
{

/** The head stage: convolves the first segment of the impulse with no latency.

    Every call transforms the samples of the current block received so far (zero-padded) and
    emits the output up to the very last input sample. The older partitions' contribution is
    accumulated once per block and kept while a block is filled over several calls.
*/
class HDLine : public DLine
{
public:
    /** Convolves numSamples of every input into the outputs, replacing them when clear is set
        and adding to them otherwise. Inputs and outputs must not overlap. */
    void process (bool clear, int numSamples, const float* const* inputs, float* const* outputs) noexcept;

private:
    void processChunk (bool clear, int col, int n, const float* const* inputs,
                       float* const* outputs) noexcept;
    void accumulateTerms (int first, int last) noexcept;
    void transformInputs() noexcept;
    void transformOutputs() noexcept;
};

} // namespace TOVICONVOLUTION4
