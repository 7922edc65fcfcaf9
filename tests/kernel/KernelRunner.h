#pragma once

// Running a convolution kernel in tests: a builder that runs any function as the build, and a
// block loop over a whole signal.

#include "kernel/CKernel.h"

#include "convolution/DirectConvolution.h"

#include <algorithm>
#include <functional>

namespace tovi::test
{

/** Fills a kernel from a function, as the convolution model's build would. */
struct FunctionBuilder : VantLib::CKernelBuilder
{
    void buildKernel (VantLib::CKernel& kernel) override { build (kernel); }
    std::function<void (VantLib::CKernel&)> build;
};

/** Runs the kernel over the signal in blocks; the output view has numOutputChannels channels,
    filled with garbage before each block. */
inline Channels runKernel (VantLib::CKernel& kernel, const Channels& input, int numOutputChannels,
                           int blockSize)
{
    const int length = (int) input.front().size();
    Channels output ((size_t) numOutputChannels, std::vector<float> ((size_t) length));
    std::vector<float*> in (input.size()), out ((size_t) numOutputChannels);

    for (int start = 0; start < length; start += blockSize)
    {
        const int n = std::min (blockSize, length - start);

        for (size_t c = 0; c < input.size(); ++c)
            in[c] = const_cast<float*> (input[c].data()) + start;

        for (size_t c = 0; c < out.size(); ++c)
        {
            out[c] = output[c].data() + start;
            std::fill (out[c], out[c] + n, 0.375f);
        }

        const VantLib::AudioView inView (in.data(), in.size(), (size_t) n);
        kernel.processBlock (VantLib::AudioView (out.data(), out.size(), (size_t) n), &inView);
    }

    return output;
}

} // namespace tovi::test
