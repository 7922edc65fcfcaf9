#pragma once

#include <cstdint>

namespace VantLib
{

/** The 48-bit linear congruential generator that the impulse measurements and the random
    modulation draw their white noise from. Written out here so that the sequence is fixed by this
    code alone: the same seed gives the same noise on every platform and library version.
*/
class NoiseGenerator48
{
public:
    explicit NoiseGenerator48 (std::uint64_t seed = 0) noexcept
        : state (seed & mask)
    {
    }

    /** Bits 16 to 47 of the next state. */
    std::uint32_t nextBits() noexcept
    {
        state = (state * 0x5DEECE66DULL + 11) & mask;
        return (std::uint32_t) (state >> 16);
    }

    /** The next bits as a float times 2^-32. The conversion to float rounds, so values close to
        the top give exactly 1.0. */
    float nextFloat() noexcept { return (float) nextBits() * (1.0f / 4294967296.0f); }

private:
    static constexpr std::uint64_t mask = (1ULL << 48) - 1;

    std::uint64_t state;
};

} // namespace VantLib
