#pragma once

namespace TOVICONVOLUTION4
{

/** One term of a spectral sum: an input spectrum x times an impulse spectrum h, both in the
    half-spectrum layout of EngineFFT.h. */
struct SpectrumProduct
{
    const float* x;
    const float* h;
};

/** dest = (overwrite ? 0 : dest) + the sum of the complex products x * h, bin by bin, over the
    groups [firstGroup, endGroup) of the half-spectrum layout. Each group is read from every
    spectrum once and written to dest once, however many products there are. Runs 8 floats wide
    with fused multiply-adds on the AVX2 path, 4 wide otherwise (see VectorPath); the two may
    differ in the last bits. */
void multiplyAccumulate (float* dest, const SpectrumProduct* products, int numProducts, int firstGroup,
                         int endGroup, bool overwrite) noexcept;

} // namespace TOVICONVOLUTION4
