#pragma once

#include "dsp_filters/ChebyshevPrototypes.h"
#include "dsp_filters/PoleZeroDesign.h"

namespace Dsp::ChebyshevI
{

struct Family
{
    // In the same order as the structs below: the four pass and stop types, then the three
    // shelves.
    static constexpr const char* names[] = {
        "Chebyshev I Low Pass",  "Chebyshev I High Pass",  "Chebyshev I Band Pass", "Chebyshev I Band Stop",
        "Chebyshev I Low Shelf", "Chebyshev I High Shelf", "Chebyshev I Band Shelf"};
    static constexpr std::array<int, 1> extraIds{idRippleDb};

    using LowPassPrototype = ChebyshevI::LowPassPrototype;
    using LowShelfPrototype = ChebyshevI::LowShelfPrototype;
};

namespace Design
{
// Only the high pass puts an odd order's first-order stage in the zero-in-place form.
template <ResponseType type, OnePoleForm form, int MaxOrder>
using FamilyDesign = PoleZeroDesign<Family, type, form, MaxOrder>;

template <int MaxOrder>
struct LowPass : FamilyDesign<ResponseType::lowPass, OnePoleForm::zeroReciprocal, MaxOrder>
{
};

// For a zero at z = 1 the reciprocal form would give -1 + z^-1: the same magnitude, but with the
// sign turned.
template <int MaxOrder>
struct HighPass : FamilyDesign<ResponseType::highPass, OnePoleForm::zeroInPlace, MaxOrder>
{
};

template <int MaxOrder>
struct BandPass : FamilyDesign<ResponseType::bandPass, OnePoleForm::zeroReciprocal, MaxOrder>
{
};

template <int MaxOrder>
struct BandStop : FamilyDesign<ResponseType::bandStop, OnePoleForm::zeroReciprocal, MaxOrder>
{
};

template <int MaxOrder>
struct LowShelf : FamilyDesign<ResponseType::lowShelf, OnePoleForm::zeroReciprocal, MaxOrder>
{
};

template <int MaxOrder>
struct HighShelf : FamilyDesign<ResponseType::highShelf, OnePoleForm::zeroReciprocal, MaxOrder>
{
};

template <int MaxOrder>
struct BandShelf : FamilyDesign<ResponseType::bandShelf, OnePoleForm::zeroReciprocal, MaxOrder>
{
};
} // namespace Design

} // namespace Dsp::ChebyshevI
