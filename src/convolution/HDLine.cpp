#include "convolution/HDLine.h"

#include "platform/VectorOps.h"

#include <algorithm>

namespace TOVICONVOLUTION4
{

using VantLib::Platform::VectorOps;

void HDLine::process (bool clear, int numSamples, const float* const* inputs, float* const* outputs) noexcept
{
    if (empty)
    {
        if (clear)
            clearOutputs (outputs, 0, numSamples);

        return;
    }

    // Chunks follow the P-sample block grid.
    for (int col = 0; col < numSamples;)
    {
        const int n = std::min (P - fill, numSamples - col);
        processChunk (clear, col, n, inputs, outputs);
        col += n;
    }
}

void HDLine::processChunk (bool clear, int col, int n, const float* const* inputs,
                           float* const* outputs) noexcept
{
    const int start = fill;
    copyInput (inputs, col, start, n);
    fill += n;
    const bool partial = fill < P;

    for (int i = 0; i < nIn; ++i)
    {
        auto& input = inputBuffer[(size_t) i];
        auto& convert = convertBuffer[(size_t) i];

        if (partial)
        {
            VectorOps::clear (input + 2 * fill, 2 * (P - fill));
            VectorOps::clear (input + 2 * (P + fill), 2 * (P - fill));
        }

        std::swap (input, convert);

        // A partial block goes on filling from a copy of what it has.
        if (partial)
            VectorOps::copy (input, convert, bufferFloats);
    }

    if (! partial)
        fill = 0;

    transformInputs();

    for (int i = 0; i < nIn; ++i)
        VectorOps::copy (inputSpectra.get (i, ringIndex), convertBuffer[(size_t) i], getSpectrumFloats());

    ringIndex = (ringIndex + 1) % W;

    // The older partitions meet only whole blocks, so their sum is made once per block.
    if (W > 1)
    {
        if (start == 0)
            accumulateTerms (1, W - 1);
        else
            setAllClearFlags (false);
    }

    if (partial)
        for (int o = 0; o < nOut; ++o)
            VectorOps::copy (outConvertBuffer[(size_t) o], workBuffer[(size_t) o], getSpectrumFloats());

    accumulateTerms (0, 0);

    // The next chunk of the same block replaces this partial spectrum in the delay line.
    if (partial)
        ringIndex = (ringIndex + W - 1) % W;

    swapWorkAndOutConvertBuffers();
    transformOutputs();

    if (start == 0)
        rotateOutputBuffers();
    else
        for (int o = 0; o < nOut; ++o)
            std::swap (outputBuffer1[(size_t) o], outConvertBuffer[(size_t) o]);

    writeOutput (clear, outputs, col, start, n);
}

void HDLine::accumulateTerms (int first, int last) noexcept
{
    // Term k meets the input spectrum of k blocks ago; ringIndex is past the newest one.
    sumTerms (
        first, last, 0, 3, [this] (int k) { return ((ringIndex - 1 - k) % W + W) % W; },
        [] (int k) { return k; });
}

void HDLine::transformInputs() noexcept
{
    for (int i = 0; i < nIn; i += 2)
    {
        if (i + 1 < nIn)
            pairedRealFft (bufferFloats, convertBuffer[(size_t) i], convertBuffer[(size_t) i + 1], fft.ip,
                           fft.w);
        else
            singleRealFft (bufferFloats, convertBuffer[(size_t) i], fft.ip, fft.w);
    }
}

void HDLine::transformOutputs() noexcept
{
    for (int o = 0; o < nOut; o += 2)
    {
        if (o + 1 < nOut)
            pairedRealInverse (bufferFloats, outConvertBuffer[(size_t) o], outConvertBuffer[(size_t) o + 1],
                               fft.ip, fft.w);
        else
            singleRealInverse (bufferFloats, outConvertBuffer[(size_t) o], fft.ip, fft.w);
    }
}

} // namespace TOVICONVOLUTION4
