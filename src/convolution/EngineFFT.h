#pragma once

namespace TOVICONVOLUTION4
{

class MemoryManager;

/** The transform tables of one FFT size, taken from a memory manager that the owner keeps.

    n is the largest transform in floats (n / 2 complex points). ip and w have n elements each;
    their first words are 0 until the tables are built, so makeFFTTables must run (see the table
    rule below) before the first transform.
*/
struct FFTWork
{
    MemoryManager* memory = nullptr;
    int n = 0;
    int* ip = nullptr;
    float* w = nullptr;
};

/** Allocates ip and w for work.n from work.memory (named "Workarea, Singles: n" and
    "Sintable, Singles: n"). Throws std::bad_alloc from the manager. */
void createFFT (FFTWork& work);

/** Returns ip and w to the work object's manager. */
void destroyFFT (FFTWork& work);

/** Builds tables for transforms of up to 4 * nw floats (nw a power of two). Table rule, applied
    before any transform of n floats: if ip[0] * 4 < n, call makeFFTTables (n / 4, ip, w). The
    tables use ip[0] = nw, ip[1] and 2 + sqrt (2 * nw) further ints, and 2 * nw floats of w. */
void makeFFTTables (int nw, int* ip, float* w);

/** In-place DFT of n / 2 interleaved complex points, X[k] = sum x[j] exp (+2 pi i jk / (n / 2)),
    unnormalised, natural order. nw is ip[0]; the caller has applied the table rule. */
void complexForwardFFT (int n, float* a, const int* ip, int nw, const float* w);

/** The same with exp (-2 pi i jk / (n / 2)); forward then inverse multiplies by n / 2. */
void complexInverseFFT (int n, float* a, const int* ip, int nw, const float* w);

/*  Real transforms of N = n / 2 samples held in the real parts of complex buffers of n floats
    (n >= 16). A spectrum is kept in the half-spectrum layout: bins 0 to N / 2 + 3 as N / 8 + 1
    groups of 8 floats [re (4g) .. re (4g + 3), im (4g) .. im (4g + 3)]; the imaginary parts of
    bins 0 and N / 2 are 0 and bins N / 2 + 1 to N / 2 + 3 are 0. These apply the table rule
    themselves. Inverse transforms leave the signal times N in the real parts. */

/** Two real signals with one complex transform: a and b then hold their half spectra. */
void pairedRealFft (int n, float* a, float* b, int* ip, float* w);

/** Two half spectra back to two signals (times N) in the real parts of a and b. */
void pairedRealInverse (int n, float* a, float* b, int* ip, float* w);

/** One real signal (its imaginary parts must be 0) to its half spectrum. */
void singleRealFft (int n, float* a, int* ip, float* w);

/** One half spectrum back to its signal (times N). */
void singleRealInverse (int n, float* a, int* ip, float* w);

/*  Stepped transforms: the same results, bit for bit, cut into getStepCount (n) resumable steps
    of roughly equal cost, so that a long transform can be spread over many audio calls. Every
    step from 0 to getStepCount (n) - 1 must be called once, in order, on the same buffers.
    direction is -1 for the forward and +1 for the inverse transform. For n <= 512 step 0 does
    the whole transform and the other steps nothing. */

/** Number of steps of a stepped transform of n floats: 15 + L, where L is the number of radix-4
    levels above the leaf sub-blocks of at most 256 points. */
int getStepCount (int n) noexcept;

/** Number of leaf sub-blocks of a stepped transform of n floats: 4^L. */
int getLeafCount (int n) noexcept;

void pairedRealFftStep (int step, int n, int direction, float* a, float* b, int* ip, float* w);
void singleRealFftStep (int step, int n, int direction, float* a, int* ip, float* w);

} // namespace TOVICONVOLUTION4
