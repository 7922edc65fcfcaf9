#pragma once

#include "equalizer/EqualizerCoreFilter.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace VantLib::Equalizer
{

/** A band record that one writer at a time publishes and the audio thread reads without a lock.

    The fields are stored as atomic words under a sequence count that is odd while a write runs;
    a read that overlaps a write reports failure instead of waiting, so the reader tries again
    at its next block.
*/
class Core::Filter::ParameterSnapshot
{
public:
    ParameterSnapshot() noexcept { publish (FilterParameter()); }

    /** Writers must not overlap (the band lock serialises them). */
    void publish (const FilterParameter& parameters) noexcept;

    /** Copies the record last published; false when a write overlapped the copy. */
    bool read (FilterParameter& parameters) const noexcept;

private:
    static constexpr int numWords = 16;
    static constexpr int numAttempts = 3;

    std::atomic<std::uint32_t> sequence{0};
    std::array<std::atomic<std::uint64_t>, numWords> words{};
};

} // namespace VantLib::Equalizer
