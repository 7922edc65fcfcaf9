#pragma once

#include <cstddef>
#include <vector>

namespace TOVICONVOLUTION4
{

class MemoryManager;

/** A set of channels x blocks equally long float buffers from a stage's memory manager: the
    frequency-domain delay line of a stage (input spectra) or its impulse spectra. The buffer
    pointers may be swapped with other buffers of the same length (get returns a reference). */
class SampleBuffers
{
public:
    explicit SampleBuffers (MemoryManager& memory);
    ~SampleBuffers();

    /** Makes the set channels x blocks buffers of `floats` zeroed floats, named "SB ch:c b:b";
        does nothing when the dimensions are unchanged, and leaves the set empty when any of
        them is 0. Throws std::bad_alloc from the manager. */
    void resize (int channels, int blocks, int floats);

    /** Returns every buffer to the manager. */
    void release() noexcept;

    float*& get (int channel, int block) noexcept { return buffers[(size_t) (channel * blocks + block)]; }

    int getNumChannels() const noexcept { return channels; }
    int getNumBlocks() const noexcept { return blocks; }
    int getNumFloats() const noexcept { return floats; }

    SampleBuffers (const SampleBuffers&) = delete;
    SampleBuffers& operator= (const SampleBuffers&) = delete;

private:
    MemoryManager& memory;
    int channels = 0, blocks = 0, floats = 0;
    std::vector<float*> buffers;
};

} // namespace TOVICONVOLUTION4
