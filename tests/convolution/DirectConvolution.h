#pragma once

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <vector>

/*  Test-side reference: convolution computed directly, in double, from the definition
    y_o[n] = sum over routes (i, j -> o) of sum_m h_j[m] x_i[n - m]. */

namespace tovi::test
{

using Channels = std::vector<std::vector<float>>;

struct ReferenceRoute
{
    int input, impulseChannel, output;
};

inline Channels whiteNoise (int channels, int length, unsigned seed, float amplitude = 1.0f)
{
    std::mt19937 random (seed);
    std::uniform_real_distribution<float> value (-amplitude, amplitude);
    Channels result ((size_t) channels, std::vector<float> ((size_t) length));

    for (auto& channel : result)
        for (auto& x : channel)
            x = value (random);

    return result;
}

inline double directOutputSample (const Channels& x, const Channels& h,
                                  const std::vector<ReferenceRoute>& routes, int output, int n)
{
    double sum = 0.0;

    for (const auto& route : routes)
    {
        if (route.output != output)
            continue;

        const auto& in = x[(size_t) route.input];
        const auto& ir = h[(size_t) route.impulseChannel];
        const int last = std::min (n, (int) ir.size() - 1);

        for (int m = 0; m <= last; ++m)
            sum += (double) ir[(size_t) m] * (double) in[(size_t) (n - m)];
    }

    return sum;
}

/** Output samples to check: every one up to denseEnd, then `count` spread at random. */
inline std::vector<int> samplePositions (int length, int denseEnd, int count, unsigned seed)
{
    std::vector<int> positions;

    for (int n = 0; n < std::min (denseEnd, length); ++n)
        positions.push_back (n);

    std::mt19937 random (seed);
    std::uniform_int_distribution<int> position (std::min (denseEnd, length - 1), length - 1);

    for (int i = 0; i < count; ++i)
        positions.push_back (position (random));

    positions.push_back (length - 1);
    return positions;
}

struct ErrorMeasure
{
    double rmsError = 0.0, rmsOutput = 0.0, maxError = 0.0, peakOutput = 0.0;
};

/** Errors of y against the direct convolution at the given positions, over every output. */
inline ErrorMeasure measureAgainstDirect (const Channels& y, const Channels& x, const Channels& h,
                                          const std::vector<ReferenceRoute>& routes,
                                          const std::vector<int>& positions)
{
    ErrorMeasure m;
    double errorEnergy = 0.0, outputEnergy = 0.0;
    int count = 0;

    for (size_t o = 0; o < y.size(); ++o)
        for (int n : positions)
        {
            const double expected = directOutputSample (x, h, routes, (int) o, n);
            const double error = (double) y[o][(size_t) n] - expected;
            errorEnergy += error * error;
            outputEnergy += expected * expected;
            m.maxError = std::max (m.maxError, std::abs (error));
            m.peakOutput = std::max (m.peakOutput, std::abs (expected));
            ++count;
        }

    m.rmsError = std::sqrt (errorEnergy / count);
    m.rmsOutput = std::sqrt (outputEnergy / count);
    return m;
}

/** Block sizes that cover `total` samples: a fixed size, or (size 0) random sizes 1..4096. */
inline std::vector<int> blockSizes (int fixedSize, int total, unsigned seed = 1)
{
    std::vector<int> sizes;
    std::mt19937 random (seed);
    std::uniform_int_distribution<int> size (1, 4096);

    for (int done = 0; done < total;)
    {
        const int n = std::min (fixedSize > 0 ? fixedSize : size (random), total - done);
        sizes.push_back (n);
        done += n;
    }

    return sizes;
}

/** Runs `process (numSamples, inputs, outputs)` over the whole signal in the given blocks and
    returns the outputs. */
template <typename Process>
Channels runInBlocks (const Channels& x, int numOutputs, const std::vector<int>& sizes, Process&& process)
{
    const int length = (int) x.front().size();
    Channels y ((size_t) numOutputs, std::vector<float> ((size_t) length));
    std::vector<const float*> in (x.size());
    std::vector<float*> out ((size_t) numOutputs);
    int position = 0;

    for (int n : sizes)
    {
        for (size_t i = 0; i < x.size(); ++i)
            in[i] = x[i].data() + position;

        for (size_t o = 0; o < y.size(); ++o)
            out[o] = y[o].data() + position;

        process (n, in.data(), out.data());
        position += n;
    }

    return y;
}

} // namespace tovi::test
