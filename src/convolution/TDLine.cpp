/*
 * Spreads the transform work for one block over the calls that collect the next. Each chunk enters
 * the input buffer while an earlier result is written out, and step then runs the forward
 * transforms, spectral products and inverse transforms due at that fill level, in this order. When
 * the block is full, all its steps are done and finishBlock moves the buffers on. The product sum
 * alone carries over from one block to the next.
 */
#include "convolution/TDLine.h"

#include "platform/VectorOps.h"

#include <algorithm>

namespace TOVICONVOLUTION4
{

using VantLib::Platform::VectorOps;

void TDLine::process (bool clear, int numSamples, const float* const* inputs, float* const* outputs) noexcept
{
    if (empty)
    {
        if (clear)
            clearOutputs (outputs, 0, numSamples);

        return;
    }

    // A chunk never crosses the end of a block: with P = 256, fill = 200 and 100 samples to go,
    // the chunks hold 56 and then 44 samples.
    for (int col = 0; col < numSamples;)
    {
        const int n = std::min (P - fill, numSamples - col);
        processChunk (clear, col, n, inputs, outputs);
        col += n;
    }
}

void TDLine::reset() noexcept
{
    DLine::reset();
    macCursor = forwardSteps = inverseSteps = 0;
}

void TDLine::processChunk (bool clear, int col, int n, const float* const* inputs,
                           float* const* outputs) noexcept
{
    copyInput (inputs, col, fill, n);
    writeOutput (clear, outputs, col, fill, n);
    fill += n;
    step();

    if (fill == P)
        finishBlock();
}

// Called after step has run with fill equal to P, so the transform buffers are free to take new
// content. macCursor keeps its value, because the sum for the next result is already under way.
void TDLine::finishBlock() noexcept
{
    for (int i = 0; i < nIn; ++i)
        std::swap (inputBuffer[(size_t) i], convertBuffer[(size_t) i]);

    rotateOutputBuffers();
    forwardSteps = inverseSteps = fill = 0;
}

void TDLine::step() noexcept
{
    // Steps due by now: all S (inPairs + outPairs) of them when the block is full.
    const int pairs = inPairs + outPairs;
    const int forwardTotal = steps * inPairs;
    // With 10 steps per transform, one input and one output pair, P = 256 and fill = 64, 5 of the
    // 20 steps are due. The product is taken in 64 bits so that it cannot overflow before the
    // division.
    const int total = (int) ((long long) steps * fill * pairs / P);
    const int forwardTarget = std::min (total, forwardTotal);
    bool completed = false;

    while (forwardSteps < forwardTarget)
    {
        const int pair = forwardSteps / steps;
        const int index = forwardSteps % steps;
        float* a = convertBuffer[(size_t) (2 * pair)];

        if (2 * pair + 1 < nIn)
            pairedRealFftStep (index, bufferFloats, -1, a, convertBuffer[(size_t) (2 * pair + 1)],
                               stageWorkArea, stageSineTable);
        else
            singleRealFftStep (index, bufferFloats, -1, a, stageWorkArea, stageSineTable);

        completed = ++forwardSteps == forwardTotal;
    }

    if (completed)
    {
        completeForwardPhase();
    }
    else
    {
        // The older terms of the next result advance with the time since the last completion.
        const long long a = P - 1;
        // For example, P = 256, W = 4 and a completion at fill 128 give, at fill 64 of the next
        // block, 190 * 15 / 255 = 11 as the last portion due.
        const long long b = completionFill;
        const long long portions = 4LL * W - 1;
        const long long upTo =
            b != 0 ? ((fill - b - 1 + a) % a) * portions / a
                   : std::min (((fill + a - 1) % a) * portions / a * pairs / inPairs, portions);
        accumulate ((int) upTo, false);
    }

    while (forwardSteps == forwardTotal && forwardSteps + inverseSteps < total)
    {
        const int pair = inverseSteps / steps;
        const int index = inverseSteps % steps;
        float* a = outConvertBuffer[(size_t) (2 * pair)];

        if (2 * pair + 1 < nOut)
            pairedRealFftStep (index, bufferFloats, +1, a, outConvertBuffer[(size_t) (2 * pair + 1)],
                               stageWorkArea, stageSineTable);
        else
            singleRealFftStep (index, bufferFloats, +1, a, stageWorkArea, stageSineTable);

        ++inverseSteps;
    }
}

// The new spectra must be in the ring before the final accumulate, which reads them as its last
// term. The swap then gives the finished sum to the inverse steps.
void TDLine::completeForwardPhase() noexcept
{
    for (int i = 0; i < nIn; ++i)
        VectorOps::copy (inputSpectra.get (i, ringIndex), convertBuffer[(size_t) i], getSpectrumFloats());

    ringIndex = (ringIndex + 1) % W;
    accumulate (4 * W - 1, true);
    swapWorkAndOutConvertBuffers();
    macCursor = 0;
    // If slot 1 of 4 was just written, ringIndex is 2 and this is 3: the next sum reads slots 3,
    // 0, 1 and 2, the last one after it is refilled.
    completionSlot = ringIndex + 1;
    completionFill = fill;
}

void TDLine::accumulate (int upTo, bool final) noexcept
{
    if (upTo < macCursor)
        return;

    // The newest term's input spectrum only exists once the forward phase completes.
    if (! final && upTo / 4 == W - 1)
    {
        if (W == 1)
            return;

        // Cuts back to the end of the term before: with W = 4, 13 becomes 11.
        upTo = 4 * (upTo / 4) - 1;

        if (upTo < macCursor)
            return;
    }

    // Portion p is quarter p mod 4 of term W - 1 - p / 4: oldest term first. A run of whole terms
    // goes in one pass per output pair, a partly covered term on its own.
    for (int p = macCursor; p <= upTo;)
    {
        const int firstTerm = p / 4;
        const int firstQuarter = p % 4;
        // Portions 0 to 9 go as terms 0 and 1 whole, then quarters 0 and 1 of term 2.
        const int lastTerm = firstQuarter == 0 ? std::max (firstTerm, (upTo + 1) / 4 - 1) : firstTerm;
        const int lastQuarter = std::min (3, upTo - 4 * lastTerm);

        sumTerms (
            firstTerm, lastTerm, firstQuarter, lastQuarter,
            [this] (int t) { return (completionSlot + t) % W; }, [this] (int t) { return W - 1 - t; });

        p = 4 * lastTerm + lastQuarter + 1;
    }

    macCursor = upTo + 1;
}

} // namespace TOVICONVOLUTION4
