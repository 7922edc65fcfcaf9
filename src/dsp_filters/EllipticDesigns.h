/*
 * Binds the elliptic low-pass prototype to the shared pole-zero design. Family supplies the names,
 * the extra parameters and the prototype, and each design template adds its response type and
 * first-order form.
 */
#pragma once

#include "dsp_filters/EllipticPrototype.h"
#include "dsp_filters/PoleZeroDesign.h"

namespace Dsp::Elliptic
{

/** The elliptic family has no shelves. */
struct Family
{
    // Ordered like the Kind codes, with null in the three shelf positions.
    static constexpr const char* names[] = {"Elliptic Low Pass",
                                            "Elliptic High Pass",
                                            "Elliptic Band Pass",
                                            "Elliptic Band Stop",
                                            nullptr,
                                            nullptr,
                                            nullptr};
    // Same order as LowPassPrototype::design reads them: ripple from extra[0], transition width
    // from extra[1].
    static constexpr std::array<int, 2> extraIds{idRippleDb, idTransitionWidth};

    using LowPassPrototype = Elliptic::LowPassPrototype;
};

namespace Design
{
// Only the high pass puts an odd order's first-order stage in the zero-in-place form.
template <ResponseType type, OnePoleForm form, int MaxOrder>
using FamilyDesign = PoleZeroDesign<Family, type, form, MaxOrder>;

// The prototype refuses orders above Elliptic::maxOrder, 50, so a larger MaxOrder gains no usable
// order.
template <int MaxOrder>
struct LowPass : FamilyDesign<ResponseType::lowPass, OnePoleForm::zeroReciprocal, MaxOrder>
{
};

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
} // namespace Design

} // namespace Dsp::Elliptic
