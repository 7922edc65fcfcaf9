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

/** One input spectrum that feeds both sums of a pair: x * h[0] goes to the first, x * h[1] to
    the second. */
struct SharedProduct
{
    const float* x;
    const float* h[2];
};

/** The spectral sums of up to two outputs, made in one pass so that an input spectrum feeding
    both of them is read once. */
struct SpectrumSums
{
    float* dest[2] = {nullptr, nullptr}; ///< dest[1] is null when there is one output
    bool overwrite[2] = {false, false};  ///< replace dest instead of adding to it
    const SharedProduct* shared = nullptr;
    int numShared = 0;
    const SpectrumProduct* own[2] = {nullptr, nullptr}; ///< products of one output only
    int numOwn[2] = {0, 0};
};

/** dest[d] = (overwrite[d] ? 0 : dest[d]) + the sum of the complex products x * h, bin by bin,
    over the groups [firstGroup, endGroup) of the half-spectrum layout: the shared products with
    their h[d], then the products own[d]. Each group is read from every spectrum once and written
    to each dest once, however many products there are. Runs 8 floats wide with fused
    multiply-adds on the AVX2 path, 4 wide otherwise (see VectorPath); the two may differ in the
    last bits. */
void multiplyAccumulate (const SpectrumSums& sums, int firstGroup, int endGroup) noexcept;

} // namespace TOVICONVOLUTION4
