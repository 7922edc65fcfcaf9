/*
 * Binds the Butterworth prototypes to the shared pole-zero design template, one type for each
 * response and first-order form. The types add no members of their own; they differ only in the
 * template arguments they pass on, and Family supplies the names and prototypes.
 */
#pragma once

#include "dsp_filters/ButterworthPrototypes.h"
#include "dsp_filters/PoleZeroDesign.h"

namespace Dsp::Butterworth
{

struct Family
{
    static constexpr const char* names[] = {
        "Butterworth Low Pass",  "Butterworth High Pass",  "Butterworth Band Pass", "Butterworth Band Stop",
        "Butterworth Low Shelf", "Butterworth High Shelf", "Butterworth Band Shelf"};
    // Empty because the Butterworth prototypes are designed from the order and, for shelves, the
    // gain alone.
    static constexpr std::array<int, 0> extraIds{};

    using LowPassPrototype = Butterworth::LowPassPrototype;
    using LowShelfPrototype = Butterworth::LowShelfPrototype;
};

namespace Design
{
// A _new design and its _deprecated twin differ only in the form of an odd order's first-order
// stage: the _deprecated high pass is the negative of the _new one, the _deprecated shelves are
// not minimum-phase.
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

// At order 4 this equals its _deprecated twin, at order 3 its output has the opposite sign, so
// exchanging one for the other flips the polarity of odd orders.
template <int MaxOrder>
struct HighPass_new : FamilyDesign<ResponseType::highPass, OnePoleForm::zeroInPlace, MaxOrder>
{
};

// The usual band transform turns each prototype pole into two, so order 3 gives six poles.
template <int MaxOrder>
struct BandPass : FamilyDesign<ResponseType::bandPass, OnePoleForm::zeroReciprocal, MaxOrder>
{
};

template <int MaxOrder>
struct BandStop : FamilyDesign<ResponseType::bandStop, OnePoleForm::zeroReciprocal, MaxOrder>
{
};

template <int MaxOrder>
struct LowShelf_deprecated : FamilyDesign<ResponseType::lowShelf, OnePoleForm::zeroReciprocal, MaxOrder>
{
};

// The form matters at odd orders only, where this shelf and its _deprecated twin place the zero of
// the first-order stage differently.
template <int MaxOrder>
struct LowShelf_new : FamilyDesign<ResponseType::lowShelf, OnePoleForm::zeroInPlace, MaxOrder>
{
};

template <int MaxOrder>
struct HighShelf_deprecated : FamilyDesign<ResponseType::highShelf, OnePoleForm::zeroReciprocal, MaxOrder>
{
};

template <int MaxOrder>
struct HighShelf_new : FamilyDesign<ResponseType::highShelf, OnePoleForm::zeroInPlace, MaxOrder>
{
};

// Like the band pass and band stop, this has a single form and no _new or _deprecated twin.
template <int MaxOrder>
struct BandShelf : FamilyDesign<ResponseType::bandShelf, OnePoleForm::zeroReciprocal, MaxOrder>
{
};
} // namespace Design

} // namespace Dsp::Butterworth
