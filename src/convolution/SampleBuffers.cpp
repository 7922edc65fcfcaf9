/*
 * Keeps a flat list of equally long float buffers, ordered by channel and then block, borrowed
 * from a memory manager that must outlive it.
 */
#include "convolution/SampleBuffers.h"

#include "convolution/MemoryManager.h"

#include <string>

namespace TOVICONVOLUTION4
{

SampleBuffers::SampleBuffers (MemoryManager& m)
    : memory (m)
{
}

SampleBuffers::~SampleBuffers()
{
    release();
}

void SampleBuffers::resize (int newChannels, int newBlocks, int newFloats)
{
    if (newChannels == channels && newBlocks == blocks && newFloats == floats)
        return;

    release();

    if (newChannels <= 0 || newBlocks <= 0 || newFloats <= 0)
        return;

    // Reserving first means push_back cannot fail after a buffer has been allocated.
    buffers.reserve (MemoryManager::checkedProduct ((size_t) newChannels, (size_t) newBlocks));

    for (int c = 0; c < newChannels; ++c)
        for (int b = 0; b < newBlocks; ++b)
            buffers.push_back (memory.allocateArray<float> (
                (size_t) newFloats, "SB ch:" + std::to_string (c) + " b:" + std::to_string (b)));

    // Set last: if an allocation throws, the counts stay 0 and the destructor still frees the
    // buffers already listed.
    channels = newChannels;
    blocks = newBlocks;
    floats = newFloats;
}

void SampleBuffers::release() noexcept
{
    for (auto* buffer : buffers)
        memory.release (buffer);

    buffers.clear();
    channels = blocks = floats = 0;
}

} // namespace TOVICONVOLUTION4
