#pragma once

#include "convolution/EngineFFT.h"
#include "convolution/MemoryManager.h"
#include "convolution/RoutingMatrix.h"
#include "convolution/SampleBuffers.h"
#include "convolution/SpectrumProducts.h"

#include <array>
#include <vector>

namespace TOVICONVOLUTION4
{

/** One stage of the engine: a uniformly partitioned overlap-add convolver with a frequency-domain
    delay line over one segment of the impulse, for every routed input, impulse channel and output.

    A stage transforms blocks of P = N / 2 input samples followed by P zeros with N-point real
    transforms (two channels share one complex transform) and multiplies them with the spectra of
    the segment's partitions. Spectra use the half-spectrum layout of EngineFFT.h, so every
    multiply-accumulate runs on whole groups of four bins.

    The subclasses differ in timing: HDLine works at once (no latency), TDLine spreads its work
    over the following block and delivers it 2P samples later.

    Transforms work in buffers of 2N floats, but the delay line and the impulse spectra keep only
    the N + 8 floats of a half spectrum: a new input spectrum is copied into its slot. Everything
    is allocated by init and setSegmentLength; processing only swaps and copies buffers and runs
    the vector loops.
*/
class DLine
{
public:
    DLine();
    virtual ~DLine();

    /** Sets the stage up for transforms of N = 2^exponent points and partitions of `partition`
        samples (-1 for N / 2), allocates its buffers and builds its transform tables. Any earlier
        set-up is released first. Throws std::bad_alloc. */
    void init (int exponent, int numInputs, int numImpulseChannels, int numOutputs, int partition,
               const RoutingMatrix& routing);

    /** Sizes the spectra for a segment of `length` impulse samples; 0 makes the stage empty. */
    void setSegmentLength (int length);

    /** Transforms one impulse channel into the stage; source points at the segment's first sample
        and holds the segment length's samples. */
    void loadImpulseChannel (int channel, const float* source);

    /** Back to silence, keeping the impulse. */
    void reset() noexcept;

    bool isEmpty() const noexcept { return empty; }
    int getTransformLength() const noexcept { return N; }
    int getPartitionLength() const noexcept { return P; }
    int getPartitionCount() const noexcept { return W; }
    int getSegmentLength() const noexcept { return segmentLength; }
    int getStepCount() const noexcept { return steps; }
    const MemoryManager& getMemory() const noexcept { return memory; }

    /** Everything the stage holds: its buffers, spectra and transform tables. */
    size_t getMemoryBytes() const noexcept { return memory.getTotalBytes() + fftMemory.getTotalBytes(); }

    DLine (const DLine&) = delete;
    DLine& operator= (const DLine&) = delete;

protected:
    struct Route
    {
        int input, impulseChannel;
    };

    /** An input that feeds both outputs of a pair, through one impulse channel each. */
    struct SharedRoute
    {
        int input;
        int impulseChannels[2];
    };

    /** The routes of up to two outputs, summed together so that an input spectrum feeding both
        is read once: the shared routes, then each output's own. */
    struct OutputPair
    {
        int outputs[2] = {-1, -1}; ///< outputs[1] is -1 when the pair has one output
        std::vector<SharedRoute> shared;
        std::array<std::vector<Route>, 2> own;
    };

    /** Input samples [col, col + n) into block positions [start, start + n) of every input
        buffer, clearing the matching positions of the zero half. */
    void copyInput (const float* const* inputs, int col, int start, int n) noexcept;

    /** Output samples [col, col + n) from block positions [start, start + n): the newest result
        plus the overlapping half of the previous one, replacing or adding to the outputs. */
    void writeOutput (bool clear, float* const* outputs, int col, int start, int n) const noexcept;

    /** outputBuffer2 <- outputBuffer1 <- outConvertBuffer <- former outputBuffer2. */
    void rotateOutputBuffers() noexcept;

    /** Adds the terms [firstTerm, lastTerm] to the workBuffer of every output, over the quarters
        [firstQuarter, lastQuarter] of the spectrum (quarter 3 includes the last group). Term t is
        the input spectrum in delay-line slot slotOf (t) times impulse partition partitionOf (t).
        An output's run overwrites instead when its first quarter's clear flag is set; the flags
        of the quarters it covers are then cleared. */
    template <typename SlotOf, typename PartitionOf>
    void sumTerms (int firstTerm, int lastTerm, int firstQuarter, int lastQuarter, SlotOf slotOf,
                   PartitionOf partitionOf) noexcept
    {
        for (const auto& pair : outputPairs)
        {
            SpectrumSums sums;
            int count = 0;

            for (const auto& route : pair.shared)
                for (int t = firstTerm; t <= lastTerm; ++t)
                {
                    const int k = partitionOf (t);
                    sharedProducts[(size_t) count++] = {inputSpectra.get (route.input, slotOf (t)),
                                                        {impulseSpectra.get (route.impulseChannels[0], k),
                                                         impulseSpectra.get (route.impulseChannels[1], k)}};
                }

            sums.shared = sharedProducts.data();
            sums.numShared = count;

            for (size_t d = 0; d < 2; ++d)
            {
                auto& products = ownProducts[d];
                count = 0;

                for (const auto& route : pair.own[d])
                    for (int t = firstTerm; t <= lastTerm; ++t)
                        products[(size_t) count++] = {
                            inputSpectra.get (route.input, slotOf (t)),
                            impulseSpectra.get (route.impulseChannel, partitionOf (t))};

                sums.own[d] = products.data();
                sums.numOwn[d] = count;
            }

            sumQuarters (pair, sums, firstQuarter, lastQuarter);
        }
    }

    void setAllClearFlags (bool value) noexcept;
    void swapWorkAndOutConvertBuffers() noexcept;
    void clearOutputs (float* const* outputs, int col, int n) const noexcept;

    int getSpectrumFloats() const noexcept { return N + 8; }

    MemoryManager memory;
    MemoryManager fftMemory;
    FFTWork fft;

    int exponent = 0, N = 0, P = 0, bufferFloats = 0;
    int steps = 0; // of one stepped transform
    float scale = 1.0f;
    int* stageWorkArea = nullptr;
    float* stageSineTable = nullptr;

    std::vector<float*> inputBuffer, convertBuffer;
    std::vector<float*> workBuffer, outConvertBuffer, outputBuffer1, outputBuffer2;
    std::vector<std::array<bool, 4>> clearFlags;

    RoutingMatrix routing;
    std::vector<OutputPair> outputPairs;
    std::vector<SharedProduct> sharedProducts;               // room for every shared route x W terms
    std::array<std::vector<SpectrumProduct>, 2> ownProducts; // and for every own route x W terms
    int nIn = 0, nIR = 0, nOut = 0, inPairs = 0, outPairs = 0;

    int segmentLength = -1;
    int W = 0;
    bool empty = true;
    SampleBuffers inputSpectra, impulseSpectra;
    int ringIndex = 0;
    int fill = 0;

private:
    void sumQuarters (const OutputPair& pair, SpectrumSums& sums, int firstQuarter, int lastQuarter) noexcept;
    void planOutputPairs();
    void releaseBuffers() noexcept;
    std::array<std::vector<float*>*, 6> getBufferLists() noexcept;
};

} // namespace TOVICONVOLUTION4
