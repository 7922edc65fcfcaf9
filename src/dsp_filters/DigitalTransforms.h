#pragma once

#include "dsp_filters/PoleZeroLayout.h"

namespace Dsp
{

/* Bilinear transforms with pre-warping from an analog prototype (band edge at 1 rad/s) to a
   digital layout. Frequencies are in cycles per sample: fc the cutoff or centre, fw the width.
   Each rewrites the digital layout from scratch. The low-pass and high-pass transforms also map a
   pair that is not a conjugate pair (two different real zeros), value by value. */

void transformLowPass (PoleZeroLayout& digital, const PoleZeroLayout& analog, double fc) noexcept;
void transformHighPass (PoleZeroLayout& digital, const PoleZeroLayout& analog, double fc) noexcept;

/** Every analog pole becomes two digital poles; the band edges are kept inside (0, pi). */
void transformBandPass (PoleZeroLayout& digital, const PoleZeroLayout& analog, double fc, double fw) noexcept;
void transformBandStop (PoleZeroLayout& digital, const PoleZeroLayout& analog, double fc, double fw) noexcept;

} // namespace Dsp
