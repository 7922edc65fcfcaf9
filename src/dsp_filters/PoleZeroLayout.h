#pragma once

#include "dsp_filters/PoleZeroPair.h"

#include <array>

namespace Dsp
{

/** Poles and zeros in pairs (pair k holds poles 2k and 2k + 1), with the frequency (radians,
    0..pi) and the gain at which a cascade built from them is normalised.

    The storage belongs to a PoleZeroLayoutStorage; adding beyond its capacity is ignored, so a
    layout never writes past its storage.
*/
class PoleZeroLayout
{
public:
    void reset() noexcept { numPoles = 0; }

    void addConjugatePairs (Complex pole, Complex zero) noexcept;
    void addSingle (Complex pole, Complex zero) noexcept;
    void addPair (Complex pole1, Complex pole2, Complex zero1, Complex zero2) noexcept;
    void setNormal (double w, double gain) noexcept;

    int getNumPoles() const noexcept { return numPoles; }
    int getMaxPoles() const noexcept { return maxPoles; }
    int getNumPairs() const noexcept { return (numPoles + 1) / 2; }
    const PoleZeroPair& operator[] (int pairIndex) const noexcept { return pairs[pairIndex]; }
    double getNormalW() const noexcept { return normalW; }
    double getNormalGain() const noexcept { return normalGain; }

    /** Takes over the poles, zeros and normal of another layout, as far as they fit. */
    void copyFrom (const PoleZeroLayout& other) noexcept;

    PoleZeroLayout (const PoleZeroLayout&) = delete;
    PoleZeroLayout& operator= (const PoleZeroLayout&) = delete;

protected:
    PoleZeroLayout (PoleZeroPair* storage, int maxPoleCount, int maxPairCount) noexcept;
    ~PoleZeroLayout() = default;

private:
    bool add (const PoleZeroPair& pair, int poleCount) noexcept;

    int numPoles = 0;
    const int maxPoles;
    PoleZeroPair* const pairs;
    const int maxPairs;
    double normalW = 0.0;
    double normalGain = 1.0;
};

namespace detail
{
// A base of PoleZeroLayoutStorage, so that the pairs exist before the layout takes their address.
template <int MaxPairs>
struct PoleZeroPairArray
{
    std::array<PoleZeroPair, MaxPairs> storage{};
};
} // namespace detail

/** A layout with room for MaxPoles poles in MaxPairs pairs. */
template <int MaxPoles, int MaxPairs = (MaxPoles + 1) / 2>
class PoleZeroLayoutStorage : private detail::PoleZeroPairArray<MaxPairs>, public PoleZeroLayout
{
    using Pairs = detail::PoleZeroPairArray<MaxPairs>;

public:
    PoleZeroLayoutStorage() noexcept
        : PoleZeroLayout (Pairs::storage.data(), MaxPoles, MaxPairs)
    {
    }

    PoleZeroLayoutStorage (const PoleZeroLayoutStorage& other) noexcept
        : PoleZeroLayoutStorage()
    {
        copyFrom (other);
    }

    PoleZeroLayoutStorage& operator= (const PoleZeroLayoutStorage& other) noexcept
    {
        copyFrom (other);
        return *this;
    }
};

} // namespace Dsp
