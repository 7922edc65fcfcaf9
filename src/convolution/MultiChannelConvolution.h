#pragma once

#include "convolution/HDLine.h"
#include "convolution/RoutingMatrix.h"
#include "convolution/TDLine.h"

#include <array>
#include <memory>

namespace TOVICONVOLUTION4
{

/** Zero-latency convolution of up to 64 inputs with up to 64 impulse channels into up to 64
    outputs, through a routing matrix.

    The impulse is cut into up to three consecutive segments: the head stage (partitions of 64
    samples, no latency) covers the first 1024 samples, a middle stage (partitions of 512, delay
    1024) the samples up to 16384 or to the end, and for impulses of 49152 samples or more a tail
    stage (partitions of 8192, delay 16384) the rest. The stages' outputs are summed, so the cost
    per call stays nearly constant however long the impulse is.

    The engine checks nothing itself: the wrapper validates counts and routing before prepare.
*/
class MultiChannelConvolution
{
public:
    enum StageIndex
    {
        headStage = 0,
        middleStage = 1,
        tailStage = 2
    };

    struct StagePlan
    {
        bool enabled = false;
        int exponent = 0;
        int segmentStart = 0;
        int segmentLength = 0;
        int partition = -1; ///< -1: half the transform length
    };

    using Plan = std::array<StagePlan, 3>;

    /** The stages for an impulse of impulseLength samples. */
    static Plan planStages (int impulseLength) noexcept;

    MultiChannelConvolution() = default;
    virtual ~MultiChannelConvolution() = default;

    /** Builds the planned stages and loads every impulse channel into them (impulse holds
        numImpulseChannels pointers to impulseLength samples). routing must be clean: entries
        only for inputs, impulse channels and outputs within the counts. Throws std::bad_alloc. */
    void prepare (int numInputs, int numImpulseChannels, int numOutputs, const RoutingMatrix& routing,
                  const float* const* impulse, int impulseLength);

    /** True once prepare has built the stages. */
    bool isPrepared() const noexcept { return head != nullptr; }

    /** Convolves numSamples of the inputs into the outputs (replacing them when clear is set,
        adding otherwise); numSamples < 1 does nothing. Inputs and outputs must not overlap. */
    void process (bool clear, int numSamples, const float* const* inputs, float* const* outputs) noexcept;

    /** Back to silence, keeping the impulse. */
    void reset() noexcept;

    const Plan& getStagePlan() const noexcept { return plan; }
    const DLine* getStage (StageIndex index) const noexcept;

    /** The bytes all stages hold. */
    size_t getMemoryBytes() const noexcept;

    int getNumInputs() const noexcept { return nIn; }
    int getNumImpulseChannels() const noexcept { return nIR; }
    int getNumOutputs() const noexcept { return nOut; }
    const RoutingMatrix& getRouting() const noexcept { return routing; }

    MultiChannelConvolution (const MultiChannelConvolution&) = delete;
    MultiChannelConvolution& operator= (const MultiChannelConvolution&) = delete;

private:
    std::unique_ptr<HDLine> head;
    std::unique_ptr<TDLine> middle, tail;
    Plan plan;
    int nIn = 0, nIR = 0, nOut = 0, impulseLength = 0;
    RoutingMatrix routing = makeUnroutedMatrix();
};

} // namespace TOVICONVOLUTION4
