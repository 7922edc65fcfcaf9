/*
 * Ties the Chebyshev II prototypes to the shared PoleZeroDesign template, with one empty struct
 * per response type that adds no members of its own. Family carries what sets this family apart:
 * its names, its two prototypes and the id of a stop-band level as its one extra parameter.
 */
#pragma once

#include "dsp_filters/ChebyshevPrototypes.h"
#include "dsp_filters/PoleZeroDesign.h"

namespace Dsp::ChebyshevII
{

struct Family
{
    // Listed in the order of the structs below, so a new response type needs its name at the
    // matching place.
    static constexpr const char* names[] = {"Chebyshev II Low Pass",  "Chebyshev II High Pass",
                                            "Chebyshev II Band Pass", "Chebyshev II Band Stop",
                                            "Chebyshev II Low Shelf", "Chebyshev II High Shelf",
                                            "Chebyshev II Band Shelf"};
    static constexpr std::array<int, 1> extraIds{idStopDb};

    using LowPassPrototype = ChebyshevII::LowPassPrototype;
    using LowShelfPrototype = ChebyshevII::LowShelfPrototype;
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

// A zero at z = 1 gives the numerator 1 - z^-1 in this form; the reciprocal one would turn the
// sign of the output.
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

} // namespace Dsp::ChebyshevII
