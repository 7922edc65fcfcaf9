/*
 * Names, at compile time, the sets of design classes that run with gliding parameters. Each filter
 * family has its own DesignList, and JoinDesignLists chains them into EqualizerDesigns, keeping
 * the order of the families and of the classes within each. Code that needs one object per class
 * can expand that list and wrap each entry in EqualizerSmoothedDesign. The lists only name types,
 * so they create no objects and take no storage. The random modulation's smoother is a separate
 * alias with its own channel count and is not part of the joined list.
 */
#pragma once

#include "dsp_filters/BesselDesigns.h"
#include "dsp_filters/ButterworthDesigns.h"
#include "dsp_filters/ChebyshevIDesigns.h"
#include "dsp_filters/ChebyshevIIDesigns.h"
#include "dsp_filters/CustomDesigns.h"
#include "dsp_filters/EllipticDesigns.h"
#include "dsp_filters/LegendreDesigns.h"
#include "dsp_filters/RbjDesigns.h"
#include "dsp_filters/SmoothedFilterDesign.h"

namespace Dsp
{

/** A list of design classes, for code that makes one object per class. */
template <class... Designs>
struct DesignList
{
    // The number of classes, usable as an array bound or loop limit; an empty list gives 0. For
    // EqualizerDesigns it is 51, the sum of 10, 7, 7, 4, 6, 5, 10 and 2.
    static constexpr int size = sizeof...(Designs);
};

/** The design classes of several lists, one list after the other. */
template <class... Lists>
struct JoinDesignLists;

// The end of the recursion: a single list is its own result. The primary template has no
// definition, so joining no lists at all, or passing something other than a DesignList, fails to
// compile.
template <class... Designs>
struct JoinDesignLists<DesignList<Designs...>>
{
    using Type = DesignList<Designs...>;
};

template <class... A, class... B, class... Rest>
struct JoinDesignLists<DesignList<A...>, DesignList<B...>, Rest...>
    : JoinDesignLists<DesignList<A..., B...>, Rest...>
{
};

/** The gliding design of an equaliser band: eight channels over one design class. */
template <class DesignClass>
using EqualizerSmoothedDesign = SmoothedFilterDesign<DesignClass, 8, DirectFormII>;

/** The design classes the equaliser runs as gliding designs, family by family. */
using ButterworthEqualizerDesigns =
    DesignList<Butterworth::Design::LowPass<50>, Butterworth::Design::HighPass_deprecated<50>,
               Butterworth::Design::HighPass_new<50>, Butterworth::Design::BandPass<50>,
               Butterworth::Design::BandStop<50>, Butterworth::Design::LowShelf_deprecated<50>,
               Butterworth::Design::LowShelf_new<50>, Butterworth::Design::HighShelf_deprecated<50>,
               Butterworth::Design::HighShelf_new<50>, Butterworth::Design::BandShelf<50>>;

using ChebyshevIEqualizerDesigns =
    DesignList<ChebyshevI::Design::LowPass<50>, ChebyshevI::Design::HighPass<50>,
               ChebyshevI::Design::BandPass<50>, ChebyshevI::Design::BandStop<50>,
               ChebyshevI::Design::LowShelf<50>, ChebyshevI::Design::HighShelf<50>,
               ChebyshevI::Design::BandShelf<50>>;

using ChebyshevIIEqualizerDesigns =
    DesignList<ChebyshevII::Design::LowPass<50>, ChebyshevII::Design::HighPass<50>,
               ChebyshevII::Design::BandPass<50>, ChebyshevII::Design::BandStop<50>,
               ChebyshevII::Design::LowShelf<50>, ChebyshevII::Design::HighShelf<50>,
               ChebyshevII::Design::BandShelf<50>>;

using EllipticEqualizerDesigns = DesignList<Elliptic::Design::LowPass<50>, Elliptic::Design::HighPass<50>,
                                            Elliptic::Design::BandPass<50>, Elliptic::Design::BandStop<50>>;

using BesselEqualizerDesigns =
    DesignList<Bessel::Design::LowPass<25>, Bessel::Design::HighPass_deprecated<25>,
               Bessel::Design::HighPass_new<25>, Bessel::Design::BandPass<25>, Bessel::Design::BandStop<25>,
               Bessel::Design::LowShelf<25>>;

using LegendreEqualizerDesigns =
    DesignList<Legendre::Design::LowPass<25>, Legendre::Design::HighPass_deprecated<25>,
               Legendre::Design::HighPass_new<25>, Legendre::Design::BandPass<25>,
               Legendre::Design::BandStop<25>>;

using RbjEqualizerDesigns =
    DesignList<RBJ::Design::LowPass, RBJ::Design::HighPass, RBJ::Design::BandPass1, RBJ::Design::BandPass2,
               RBJ::Design::BandStop, RBJ::Design::LowShelf, RBJ::Design::HighShelf, RBJ::Design::BandShelf,
               RBJ::Design::AllPass, RBJ::Design::PeakVant>;

using CustomEqualizerDesigns = DesignList<Custom::Design::OnePole, Custom::Design::TwoPole>;

/** Every design class the equaliser runs as a gliding design. */
using EqualizerDesigns =
    JoinDesignLists<ButterworthEqualizerDesigns, ChebyshevIEqualizerDesigns, ChebyshevIIEqualizerDesigns,
                    EllipticEqualizerDesigns, BesselEqualizerDesigns, LegendreEqualizerDesigns,
                    RbjEqualizerDesigns, CustomEqualizerDesigns>::Type;

/** The random modulation's smoothing low pass: 64 channels, fourth order at most. */
using RandomModulationSmoothedDesign =
    SmoothedFilterDesign<Butterworth::Design::LowPass<4>, 64, DirectFormII>;

} // namespace Dsp
