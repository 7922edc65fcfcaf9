/*
 * Ties the Legendre low-pass prototype to low-pass, high-pass, band-pass and band-stop designs
 * through PoleZeroDesign. On setParams the order goes to the prototype, the resulting poles are
 * transformed to the wanted response, and the cascade takes its stages from them. The structs add
 * no members, so their template arguments alone set them apart.
 */
#pragma once

#include "dsp_filters/LegendrePrototype.h"
#include "dsp_filters/PoleZeroDesign.h"

namespace Dsp::Legendre
{

/** The Legendre family has no shelves. */
struct Family
{
    // Indexed by ResponseType, so the order must match that enum; the null entries hold the places
    // of the three shelf types.
    static constexpr const char* names[] = {"Legendre Low Pass",
                                            "Legendre High Pass",
                                            "Legendre Band Pass",
                                            "Legendre Band Stop",
                                            nullptr,
                                            nullptr,
                                            nullptr};
    static constexpr std::array<int, 0> extraIds{};

    using LowPassPrototype = Legendre::LowPassPrototype;
};

namespace Design
{
// As in the Butterworth family, the _deprecated high pass is the negative of the _new one at odd
// orders.
template <ResponseType type, OnePoleForm form, int MaxOrder>
using FamilyDesign = PoleZeroDesign<Family, type, form, MaxOrder>;

template <int MaxOrder>
struct LowPass : FamilyDesign<ResponseType::lowPass, OnePoleForm::zeroReciprocal, MaxOrder>
{
};

template <int MaxOrder>
struct HighPass_deprecated : FamilyDesign<ResponseType::highPass, OnePoleForm::zeroReciprocal, MaxOrder>
{
};

// Shares its kind and name with HighPass_deprecated; only the one-pole form differs.
template <int MaxOrder>
struct HighPass_new : FamilyDesign<ResponseType::highPass, OnePoleForm::zeroInPlace, MaxOrder>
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

} // namespace Dsp::Legendre
