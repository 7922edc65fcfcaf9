#pragma once

#include "dsp_filters/ButterworthDesigns.h"
#include "dsp_filters/RbjDesigns.h"
#include "dsp_filters/SmoothedFilterDesign.h"

namespace Dsp
{

/** A list of design classes, for code that makes one object per class. */
template <class... Designs>
struct DesignList
{
    static constexpr int size = sizeof...(Designs);
};

/** The gliding design of an equaliser band: eight channels over one design class. */
template <class DesignClass>
using EqualizerSmoothedDesign = SmoothedFilterDesign<DesignClass, 8, DirectFormII>;

/** The design classes the equaliser runs as gliding designs, family by family. */
using RbjEqualizerDesigns =
    DesignList<RBJ::Design::LowPass, RBJ::Design::HighPass, RBJ::Design::BandPass1, RBJ::Design::BandPass2,
               RBJ::Design::BandStop, RBJ::Design::LowShelf, RBJ::Design::HighShelf, RBJ::Design::BandShelf,
               RBJ::Design::AllPass, RBJ::Design::PeakVant>;

using ButterworthEqualizerDesigns =
    DesignList<Butterworth::Design::LowPass<50>, Butterworth::Design::HighPass_deprecated<50>,
               Butterworth::Design::HighPass_new<50>, Butterworth::Design::BandPass<50>,
               Butterworth::Design::BandStop<50>, Butterworth::Design::LowShelf_deprecated<50>,
               Butterworth::Design::LowShelf_new<50>, Butterworth::Design::HighShelf_deprecated<50>,
               Butterworth::Design::HighShelf_new<50>, Butterworth::Design::BandShelf<50>>;

/** The random modulation's smoothing low pass: 64 channels, fourth order at most. */
using RandomModulationSmoothedDesign =
    SmoothedFilterDesign<Butterworth::Design::LowPass<4>, 64, DirectFormII>;

} // namespace Dsp
