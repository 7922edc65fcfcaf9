#pragma once

#include "dsp_filters/BesselPrototypes.h"
#include "dsp_filters/PoleZeroDesign.h"

namespace Dsp::Bessel
{

/** The Bessel family has a low shelf only. */
struct Family
{
    static constexpr const char* names[] = {"Bessel Low Pass",
                                            "Bessel High Pass",
                                            "Bessel Band Pass",
                                            "Bessel Band Stop",
                                            "Bessel Low Shelf",
                                            nullptr,
                                            nullptr};
    static constexpr std::array<int, 0> extraIds{};

    using LowPassPrototype = Bessel::LowPassPrototype;
    using LowShelfPrototype = Bessel::LowShelfPrototype;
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

/** Keeps as many stages as a band design of its order, more than its layouts ever fill. */
template <int MaxOrder>
struct LowShelf
    : PoleZeroDesign<Family, ResponseType::lowShelf, OnePoleForm::zeroReciprocal, MaxOrder, MaxOrder>
{
};
} // namespace Design

} // namespace Dsp::Bessel
