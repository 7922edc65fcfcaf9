#include "convolution/EngineFFT.h"

#include "convolution/MemoryManager.h"
#include "platform/ProcessorFeatures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

// x86 builds carry the 4-wide SSE kernels and the 8-wide AVX2 ones; others the plain code only.
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define TOVI_HAS_VECTOR_PATHS 1
#else
#define TOVI_HAS_VECTOR_PATHS 0
#endif

/*  The complex transform is a decimation-in-frequency FFT built from radix-4 passes. A pass over
    a block of m points leaves four independent sub-blocks of m / 4 points; their outputs are
    stored in the order k mod 4 = 0, 2, 1, 3 so that, after the last pass, the whole result sits in
    bit-reversed order and one permutation puts it in natural order. Blocks of up to 256 points
    (a leaf, which stays in the first-level cache) are finished pass by pass; larger ones recurse
    depth first. The stepped transforms run exactly the same block operations, only in an order
    that cuts the work into slices of similar cost, so their results are identical bit for bit.
*/

namespace TOVICONVOLUTION4
{
namespace
{
constexpr int maxLeafPoints = 256;
constexpr int firstGroupStepForward = 6;
constexpr int firstGroupStepInverse = 8;
constexpr int numGroups = 8;

int log2Of (int x) noexcept
{
    int bits = 0;

    while ((1 << bits) < x)
        ++bits;

    return bits;
}

int reverseBits (int x, int bits) noexcept
{
    int result = 0;

    for (int i = 0; i < bits; ++i)
        result |= ((x >> i) & 1) << (bits - 1 - i);

    return result;
}

/** The tables as built by makeFFTTables: twiddles exp (2 pi i k / size) for k < size / 2 and
    the bit reversal of revBits-bit numbers; and whether the passes run 8 floats wide. */
struct Tables
{
    const float* w;
    int size;
    const int* rev;
    int revBits;
    bool wide;
};

Tables getTables (const int* ip, int nw, const float* w) noexcept
{
    return {w, 2 * nw, ip + 2, ip[1],
            VantLib::Platform::getVectorPath() == VantLib::Platform::VectorPath::avx2};
}

void ensureTables (int n, int* ip, float* w)
{
    if (ip[0] * 4 < n)
        makeFFTTables (n / 4, ip, w);
}

//==============================================================================
// Complex passes. Forward uses +i and exp (+...), inverse -i and the conjugate twiddles.

template <bool inverse>
inline void multiplyByTwiddle (float& re, float& im, float c, float s) noexcept
{
    if (inverse)
        s = -s;

    const float r = re * c - im * s;
    im = re * s + im * c;
    re = r;
}

template <bool inverse>
inline void butterfly4 (float* a0, float* a1, float* a2, float* a3, float y[8]) noexcept
{
    const float t0r = a0[0] + a2[0], t0i = a0[1] + a2[1];
    const float t1r = a0[0] - a2[0], t1i = a0[1] - a2[1];
    const float t2r = a1[0] + a3[0], t2i = a1[1] + a3[1];
    const float t3r = a1[0] - a3[0], t3i = a1[1] - a3[1];

    // y0 = t0 + t2, y2 = t0 - t2, y1 = t1 + (+-i) t3, y3 = t1 - (+-i) t3
    y[0] = t0r + t2r;
    y[1] = t0i + t2i;
    y[4] = t0r - t2r;
    y[5] = t0i - t2i;

    if (inverse)
    {
        y[2] = t1r + t3i;
        y[3] = t1i - t3r;
        y[6] = t1r - t3i;
        y[7] = t1i + t3r;
    }
    else
    {
        y[2] = t1r - t3i;
        y[3] = t1i + t3r;
        y[6] = t1r + t3i;
        y[7] = t1i - t3r;
    }
}

#if TOVI_HAS_VECTOR_PATHS
#define TOVI_AVX2 __attribute__ ((target ("avx2,fma")))

/*  Four complex points [re, im, re, im, ...] per 8-wide vector: the butterflies of four
    consecutive j at once, with their twiddles gathered from the table at the pass's stride. */

/** [re, im] -> [im, re] */
TOVI_AVX2 inline __m256 swapParts (__m256 v) noexcept
{
    return _mm256_permute_ps (v, 0xb1);
}

/** v * w, or v * conj (w) for the inverse; w holds [cos, sin] pairs. */
template <bool inverse>
TOVI_AVX2 inline __m256 multiplyByTwiddles (__m256 v, __m256 w) noexcept
{
    const __m256 c = _mm256_moveldup_ps (w);
    const __m256 crossed = _mm256_mul_ps (swapParts (v), _mm256_movehdup_ps (w));
    return inverse ? _mm256_fmsubadd_ps (v, c, crossed) : _mm256_fmaddsub_ps (v, c, crossed);
}

/** The twiddles of table entries index[0..3]; entries from halfTable on are taken from the first
    half circle and negated. */
TOVI_AVX2 inline __m256 gatherTwiddles (const float* w, __m128i index, int halfTable) noexcept
{
    const __m128i beyond = _mm_cmpgt_epi32 (index, _mm_set1_epi32 (halfTable - 1));
    index = _mm_sub_epi32 (index, _mm_and_si128 (beyond, _mm_set1_epi32 (halfTable)));
    // The masked form with a defined source: the plain one trips the compiler's uninitialised check.
    const __m256d all = _mm256_castsi256_pd (_mm256_set1_epi32 (-1));
    const __m256 pairs = _mm256_castpd_ps (
        _mm256_mask_i32gather_pd (_mm256_setzero_pd(), reinterpret_cast<const double*> (w), index, all, 8));
    const __m256i sign = _mm256_and_si256 (_mm256_cvtepi32_epi64 (beyond), _mm256_set1_epi32 (INT32_MIN));
    return _mm256_xor_ps (pairs, _mm256_castsi256_ps (sign));
}

/** Four radix-4 butterflies of a pass: x0..x3 the four quarters' points in, y0..y3 the four
    sub-blocks' points out, w1..w3 the twiddles of the sub-blocks k mod 4 = 1, 2 and 3. */
template <bool inverse>
TOVI_AVX2 inline void butterfliesWide (__m256 x0, __m256 x1, __m256 x2, __m256 x3, __m256 w1, __m256 w2,
                                       __m256 w3, __m256& y0, __m256& y1, __m256& y2, __m256& y3) noexcept
{
    const __m256 oddSigns =
        _mm256_castsi256_ps (_mm256_set_epi32 (INT32_MIN, 0, INT32_MIN, 0, INT32_MIN, 0, INT32_MIN, 0));
    const __m256 t0 = _mm256_add_ps (x0, x2), t1 = _mm256_sub_ps (x0, x2);
    const __m256 t2 = _mm256_add_ps (x1, x3), t3 = _mm256_sub_ps (x1, x3);

    // +i t3 = [-t3.im, t3.re]; the forward takes t1 + i t3 and t1 - i t3, the inverse the reverse.
    const __m256 t3Swapped = swapParts (t3);
    const __m256 plusI = _mm256_addsub_ps (t1, t3Swapped);
    const __m256 minusI = _mm256_add_ps (t1, _mm256_xor_ps (t3Swapped, oddSigns));

    y0 = _mm256_add_ps (t0, t2);
    y1 = multiplyByTwiddles<inverse> (_mm256_sub_ps (t0, t2), w2);
    y2 = multiplyByTwiddles<inverse> (inverse ? minusI : plusI, w1);
    y3 = multiplyByTwiddles<inverse> (inverse ? plusI : minusI, w3);
}

/** The twiddles of table entries k, k + step, k + 2 step and k + 3 step, all below halfTable. */
TOVI_AVX2 inline __m256 loadTwiddles (const float* w, int k, int step) noexcept
{
    if (step == 1)
        return _mm256_loadu_ps (w + 2 * k);

    const auto* entries = reinterpret_cast<const double*> (w);
    const __m128d low = _mm_loadh_pd (_mm_load_sd (entries + k), entries + k + step);
    const __m128d high = _mm_loadh_pd (_mm_load_sd (entries + k + 2 * step), entries + k + 3 * step);
    return _mm256_castpd_ps (_mm256_insertf128_pd (_mm256_castpd128_pd256 (low), high, 1));
}

/** Four butterflies of a pass from j on, given the twiddles of the sub-block k mod 4 = 3. */
template <bool inverse>
TOVI_AVX2 inline void butterfliesAt (float* a, int quarter, int stride, const float* w, int j,
                                     __m256 w3) noexcept
{
    float* p0 = a + 2 * j;
    float* p1 = p0 + 2 * quarter;
    float* p2 = p0 + 4 * quarter;
    float* p3 = p0 + 6 * quarter;
    const int k1 = j * stride;
    __m256 y0, y1, y2, y3;
    butterfliesWide<inverse> (_mm256_loadu_ps (p0), _mm256_loadu_ps (p1), _mm256_loadu_ps (p2),
                              _mm256_loadu_ps (p3), loadTwiddles (w, k1, stride),
                              loadTwiddles (w, 2 * k1, 2 * stride), w3, y0, y1, y2, y3);
    _mm256_storeu_ps (p0, y0);
    _mm256_storeu_ps (p1, y1);
    _mm256_storeu_ps (p2, y2);
    _mm256_storeu_ps (p3, y3);
}

template <bool inverse>
TOVI_AVX2 void radix4PassWide (float* a, int m, const Tables& t) noexcept
{
    const int quarter = m / 4;
    const int stride = t.size / m;
    const int halfTable = t.size / 2;

    // Only the third twiddles k3 = 3 j stride reach beyond the tabled half circle, where
    // exp (i (pi + x)) = -exp (i x): below it, across it, then beyond it.
    const int step3 = 3 * stride;
    const __m256 allSigns = _mm256_castsi256_ps (_mm256_set1_epi32 (INT32_MIN));
    const __m128i lanes = _mm_mullo_epi32 (_mm_set_epi32 (3, 2, 1, 0), _mm_set1_epi32 (step3));
    int j = 0;

    for (; j < quarter && (j + 3) * step3 < halfTable; j += 4)
        butterfliesAt<inverse> (a, quarter, stride, t.w, j, loadTwiddles (t.w, j * step3, step3));

    for (; j < quarter && j * step3 < halfTable; j += 4)
        butterfliesAt<inverse> (
            a, quarter, stride, t.w, j,
            gatherTwiddles (t.w, _mm_add_epi32 (_mm_set1_epi32 (j * step3), lanes), halfTable));

    for (; j < quarter; j += 4)
        butterfliesAt<inverse> (a, quarter, stride, t.w, j,
                                _mm256_xor_ps (loadTwiddles (t.w, j * step3 - halfTable, step3), allSigns));
}

/*  The small passes near the leaves, where a quarter holds fewer than four points. */

/** Two points at p and two at q as one vector. */
TOVI_AVX2 inline __m256 loadPairs (const float* p, const float* q) noexcept
{
    return _mm256_insertf128_ps (_mm256_castps128_ps256 (_mm_loadu_ps (p)), _mm_loadu_ps (q), 1);
}

TOVI_AVX2 inline void storePairs (float* p, float* q, __m256 v) noexcept
{
    _mm_storeu_ps (p, _mm256_castps256_ps128 (v));
    _mm_storeu_ps (q, _mm256_extractf128_ps (v, 1));
}

/** The twiddles of entries 0 and k, twice. */
TOVI_AVX2 inline __m256 pairTwiddles (const float* w, int k) noexcept
{
    return _mm256_setr_ps (w[0], w[1], w[2 * k], w[2 * k + 1], w[0], w[1], w[2 * k], w[2 * k + 1]);
}

/** The radix-4 level over every block of 8 points in m >= 16 points, two blocks at a time: the
    quarters hold two points each, and all blocks share the same twiddles. */
template <bool inverse>
TOVI_AVX2 void radix4PassOf8Wide (float* a, int m, const Tables& t) noexcept
{
    const int stride = t.size / 8;
    const __m256 w1 = pairTwiddles (t.w, stride);
    const __m256 w2 = pairTwiddles (t.w, 2 * stride);
    const __m256 w3 = pairTwiddles (t.w, 3 * stride);

    for (int block = 0; block < m; block += 16)
    {
        float* p = a + 2 * block;
        float* q = p + 16;
        __m256 y0, y1, y2, y3;
        butterfliesWide<inverse> (loadPairs (p, q), loadPairs (p + 4, q + 4), loadPairs (p + 8, q + 8),
                                  loadPairs (p + 12, q + 12), w1, w2, w3, y0, y1, y2, y3);
        storePairs (p, q, y0);
        storePairs (p + 4, q + 4, y1);
        storePairs (p + 8, q + 8, y2);
        storePairs (p + 12, q + 12, y3);
    }
}

/** Negates the parts of the second point of every 128-bit lane. */
TOVI_AVX2 inline __m256 negateSecondPoints (__m256 v) noexcept
{
    const __m256 signs =
        _mm256_castsi256_ps (_mm256_set_epi32 (INT32_MIN, INT32_MIN, 0, 0, INT32_MIN, INT32_MIN, 0, 0));
    return _mm256_xor_ps (v, signs);
}

/** [x, y] -> [x + y, x - y] in each 128-bit lane, each sum and difference formed as in the
    scalar passes. */
TOVI_AVX2 inline __m256 sumAndDifference (__m256 v) noexcept
{
    return _mm256_add_ps (_mm256_permute_ps (v, 0x4e), negateSecondPoints (v));
}

/** radix4Final over m points (a multiple of 4), one block of 4 points per vector. */
template <bool inverse>
TOVI_AVX2 void radix4FinalWide (float* a, int m) noexcept
{
    for (int block = 0; block < m; block += 4)
    {
        float* p = a + 2 * block;
        const __m256 v = _mm256_loadu_ps (p);                    // [p0, p1 | p2, p3]
        const __m256 u = _mm256_permute2f128_ps (v, v, 1);       // [p2, p3 | p0, p1]
        const __m256 tt = _mm256_blend_ps (_mm256_add_ps (v, u), // [t0, t2 | t1, t3]
                                           _mm256_sub_ps (u, v), 0xf0);

        // t3 -> +i t3 = [-t3.im, t3.re] for the forward, -i t3 = [t3.im, -t3.re] for the inverse.
        const __m256 sign = inverse ? _mm256_castsi256_ps (_mm256_set_epi32 (INT32_MIN, 0, 0, 0, 0, 0, 0, 0))
                                    : _mm256_castsi256_ps (_mm256_set_epi32 (0, INT32_MIN, 0, 0, 0, 0, 0, 0));
        const __m256 rotated = _mm256_blend_ps (tt, _mm256_xor_ps (swapParts (tt), sign), 0xc0);
        _mm256_storeu_ps (p, sumAndDifference (rotated));
    }
}

/** radix2Final over m points (a multiple of 4), two blocks of 2 points per vector. */
TOVI_AVX2 void radix2FinalWide (float* a, int m) noexcept
{
    for (int block = 0; block < m; block += 4)
        _mm256_storeu_ps (a + 2 * block, sumAndDifference (_mm256_loadu_ps (a + 2 * block)));
}

/*  The half-spectrum layout on the AVX2 path: the same moves and sign changes, one group or four
    points per vector, so the results are identical. */

TOVI_AVX2 void toHalfLayoutWide (float* a, int N) noexcept
{
    const __m256i order = _mm256_setr_epi32 (0, 2, 4, 6, 1, 3, 5, 7);

    for (int g = 0; g <= N / 8; ++g)
        _mm256_storeu_ps (a + 8 * g, _mm256_permutevar8x32_ps (_mm256_loadu_ps (a + 8 * g), order));
}

TOVI_AVX2 void fromHalfLayoutWide (float* a, int N) noexcept
{
    const __m256i order = _mm256_setr_epi32 (0, 4, 1, 5, 2, 6, 3, 7);

    for (int g = 0; g <= N / 8; ++g)
        _mm256_storeu_ps (a + 8 * g, _mm256_permutevar8x32_ps (_mm256_loadu_ps (a + 8 * g), order));

    a[1] = 0.0f;
    a[N + 1] = 0.0f;

    // Bins k to k + 3 of the upper half are the conjugates of bins N - k down to N - k - 3.
    const __m256 imaginarySigns =
        _mm256_castsi256_ps (_mm256_set_epi32 (INT32_MIN, 0, INT32_MIN, 0, INT32_MIN, 0, INT32_MIN, 0));
    int k = N / 2 + 1;

    for (; k + 4 <= N; k += 4)
    {
        const __m256d mirrored =
            _mm256_permute4x64_pd (_mm256_castps_pd (_mm256_loadu_ps (a + 2 * (N - k - 3))), 0x1b);
        _mm256_storeu_ps (a + 2 * k, _mm256_xor_ps (_mm256_castpd_ps (mirrored), imaginarySigns));
    }

    for (; k < N; ++k)
    {
        a[2 * k] = a[2 * (N - k)];
        a[2 * k + 1] = -a[2 * (N - k) + 1];
    }
}

/** copyRealsToImaginaries, copyImaginariesToReals and combineSpectra four points per vector. */
TOVI_AVX2 void copyRealsToImaginariesWide (float* a, const float* b, int N) noexcept
{
    for (int k = 0; k < 2 * N; k += 8)
        _mm256_storeu_ps (a + k, _mm256_blend_ps (_mm256_loadu_ps (a + k),
                                                  _mm256_moveldup_ps (_mm256_loadu_ps (b + k)), 0xaa));
}

TOVI_AVX2 void copyImaginariesToRealsWide (float* b, const float* a, int N) noexcept
{
    for (int k = 0; k < 2 * N; k += 8)
        _mm256_storeu_ps (b + k, _mm256_blend_ps (_mm256_loadu_ps (b + k),
                                                  _mm256_movehdup_ps (_mm256_loadu_ps (a + k)), 0x55));
}

TOVI_AVX2 void combineSpectraWide (float* a, const float* b, int N) noexcept
{
    for (int k = 0; k < 2 * N; k += 8)
        _mm256_storeu_ps (a + k,
                          _mm256_addsub_ps (_mm256_loadu_ps (a + k), swapParts (_mm256_loadu_ps (b + k))));
}

#undef TOVI_AVX2

/*  The SSE path: two complex points [re, im, re, im] per 4-wide vector, with SSE2 only (every
    x86-64 processor has it). The twiddle products are not fused, as in the plain code. */

inline __m128 signMask (bool first, bool second, bool third, bool fourth) noexcept
{
    return _mm_castsi128_ps (_mm_setr_epi32 (first ? INT32_MIN : 0, second ? INT32_MIN : 0,
                                             third ? INT32_MIN : 0, fourth ? INT32_MIN : 0));
}

/** [re, im] -> [im, re] for both points. */
inline __m128 swapParts4 (__m128 v) noexcept
{
    return _mm_shuffle_ps (v, v, _MM_SHUFFLE (2, 3, 0, 1));
}

/** One complex point as the lower half of a vector. */
inline __m128 loadPoint (const float* p) noexcept
{
    return _mm_castpd_ps (_mm_load_sd (reinterpret_cast<const double*> (p)));
}

/** The twiddles of table entries k and k + step. */
inline __m128 twiddlePair (const float* w, int k, int step) noexcept
{
    return _mm_movelh_ps (loadPoint (w + 2 * k), loadPoint (w + 2 * (k + step)));
}

/** v * w, or v * conj (w) for the inverse; w holds [cos, sin] pairs. */
template <bool inverse>
inline __m128 multiplyByTwiddles4 (__m128 v, __m128 w) noexcept
{
    const __m128 c = _mm_shuffle_ps (w, w, _MM_SHUFFLE (2, 2, 0, 0));
    const __m128 s = _mm_shuffle_ps (w, w, _MM_SHUFFLE (3, 3, 1, 1));
    const __m128 crossed = _mm_mul_ps (swapParts4 (v), s);
    const __m128 signs = inverse ? signMask (false, true, false, true) : signMask (true, false, true, false);
    return _mm_add_ps (_mm_mul_ps (v, c), _mm_xor_ps (crossed, signs));
}

/** +i t = [-t.im, t.re] for both points. */
inline __m128 timesI (__m128 t) noexcept
{
    return _mm_xor_ps (swapParts4 (t), signMask (true, false, true, false));
}

template <bool inverse>
void radix4Pass4 (float* a, int m, const Tables& t) noexcept
{
    const int quarter = m / 4;
    const int stride = t.size / m;
    const int halfTable = t.size / 2;
    float* a0 = a;
    float* a1 = a + 2 * quarter;
    float* a2 = a + 4 * quarter;
    float* a3 = a + 6 * quarter;

    // Two butterflies at j and j + 1, given the twiddles of the sub-block k mod 4 = 3.
    auto butterflies = [&] (int j, __m128 w3)
    {
        const int k = 2 * j;
        const __m128 x0 = _mm_loadu_ps (a0 + k), x1 = _mm_loadu_ps (a1 + k);
        const __m128 x2 = _mm_loadu_ps (a2 + k), x3 = _mm_loadu_ps (a3 + k);
        const __m128 t0 = _mm_add_ps (x0, x2), t1 = _mm_sub_ps (x0, x2);
        const __m128 t2 = _mm_add_ps (x1, x3), t3 = _mm_sub_ps (x1, x3);
        const __m128 it3 = timesI (t3);
        const __m128 plusI = _mm_add_ps (t1, it3), minusI = _mm_sub_ps (t1, it3);
        const int k1 = j * stride;

        _mm_storeu_ps (a0 + k, _mm_add_ps (t0, t2));
        _mm_storeu_ps (a1 + k, multiplyByTwiddles4<inverse> (_mm_sub_ps (t0, t2),
                                                             twiddlePair (t.w, 2 * k1, 2 * stride)));
        _mm_storeu_ps (
            a2 + k, multiplyByTwiddles4<inverse> (inverse ? minusI : plusI, twiddlePair (t.w, k1, stride)));
        _mm_storeu_ps (a3 + k, multiplyByTwiddles4<inverse> (inverse ? plusI : minusI, w3));
    };

    // Only the first half circle is tabled, exp (i (pi + x)) = -exp (i x), and only the third
    // twiddles k3 = 3 j stride reach beyond it: below, one pair across, then beyond.
    const int step3 = 3 * stride;
    int j = 0;

    for (; j < quarter && (j + 1) * step3 < halfTable; j += 2)
        butterflies (j, twiddlePair (t.w, j * step3, step3));

    for (; j < quarter && j * step3 < halfTable; j += 2)
        butterflies (j, _mm_movelh_ps (loadPoint (t.w + 2 * j * step3),
                                       _mm_xor_ps (loadPoint (t.w + 2 * ((j + 1) * step3 - halfTable)),
                                                   signMask (true, true, false, false))));

    for (; j < quarter; j += 2)
        butterflies (j, _mm_xor_ps (twiddlePair (t.w, j * step3 - halfTable, step3),
                                    signMask (true, true, true, true)));
}

/** [p, q] -> [p + q, p - q]. */
inline __m128 sumAndDifference4 (__m128 v) noexcept
{
    return _mm_add_ps (_mm_movelh_ps (v, v),
                       _mm_xor_ps (_mm_movehl_ps (v, v), signMask (false, false, true, true)));
}

template <bool inverse>
void radix4Final4 (float* a, int m) noexcept
{
    for (int block = 0; block < m; block += 4)
    {
        float* p = a + 2 * block;
        const __m128 first = _mm_loadu_ps (p), second = _mm_loadu_ps (p + 4);
        const __m128 sums = _mm_add_ps (first, second);        // [t0, t2]
        const __m128 differences = _mm_sub_ps (first, second); // [t1, t3]
        // t3 -> +i t3 for the forward, -i t3 for the inverse.
        const __m128 rotatedT3 =
            _mm_xor_ps (swapParts4 (differences), inverse ? signMask (false, false, false, true)
                                                          : signMask (false, false, true, false));
        _mm_storeu_ps (p, sumAndDifference4 (sums));
        _mm_storeu_ps (p + 4,
                       sumAndDifference4 (_mm_shuffle_ps (differences, rotatedT3, _MM_SHUFFLE (3, 2, 1, 0))));
    }
}

void radix2Final4 (float* a, int m) noexcept
{
    for (int block = 0; block < m; block += 2)
        _mm_storeu_ps (a + 2 * block, sumAndDifference4 (_mm_loadu_ps (a + 2 * block)));
}

void toHalfLayout4 (float* a, int N) noexcept
{
    for (int g = 0; g <= N / 8; ++g)
    {
        float* p = a + 8 * g;
        const __m128 low = _mm_loadu_ps (p), high = _mm_loadu_ps (p + 4);
        _mm_storeu_ps (p, _mm_shuffle_ps (low, high, _MM_SHUFFLE (2, 0, 2, 0)));
        _mm_storeu_ps (p + 4, _mm_shuffle_ps (low, high, _MM_SHUFFLE (3, 1, 3, 1)));
    }
}

void fromHalfLayout4 (float* a, int N) noexcept
{
    for (int g = 0; g <= N / 8; ++g)
    {
        float* p = a + 8 * g;
        const __m128 re = _mm_loadu_ps (p), im = _mm_loadu_ps (p + 4);
        _mm_storeu_ps (p, _mm_unpacklo_ps (re, im));
        _mm_storeu_ps (p + 4, _mm_unpackhi_ps (re, im));
    }

    a[1] = 0.0f;
    a[N + 1] = 0.0f;

    // Bins k and k + 1 of the upper half are the conjugates of bins N - k and N - k - 1.
    int k = N / 2 + 1;

    for (; k + 2 <= N; k += 2)
    {
        const __m128 mirrored = _mm_loadu_ps (a + 2 * (N - k - 1));
        _mm_storeu_ps (a + 2 * k, _mm_xor_ps (_mm_shuffle_ps (mirrored, mirrored, _MM_SHUFFLE (1, 0, 3, 2)),
                                              signMask (false, true, false, true)));
    }

    for (; k < N; ++k)
    {
        a[2 * k] = a[2 * (N - k)];
        a[2 * k + 1] = -a[2 * (N - k) + 1];
    }
}

void copyRealsToImaginaries4 (float* a, const float* b, int N) noexcept
{
    for (int k = 0; k < 2 * N; k += 4)
    {
        const __m128 reals =
            _mm_shuffle_ps (_mm_loadu_ps (a + k), _mm_loadu_ps (b + k), _MM_SHUFFLE (2, 0, 2, 0));
        _mm_storeu_ps (a + k, _mm_shuffle_ps (reals, reals, _MM_SHUFFLE (3, 1, 2, 0)));
    }
}

void copyImaginariesToReals4 (float* b, const float* a, int N) noexcept
{
    for (int k = 0; k < 2 * N; k += 4)
    {
        const __m128 parts =
            _mm_shuffle_ps (_mm_loadu_ps (a + k), _mm_loadu_ps (b + k), _MM_SHUFFLE (3, 1, 3, 1));
        _mm_storeu_ps (b + k, _mm_shuffle_ps (parts, parts, _MM_SHUFFLE (3, 1, 2, 0)));
    }
}

void combineSpectra4 (float* a, const float* b, int N) noexcept
{
    for (int k = 0; k < 2 * N; k += 4)
        _mm_storeu_ps (a + k, _mm_add_ps (_mm_loadu_ps (a + k), timesI (_mm_loadu_ps (b + k))));
}
#endif

/** One radix-4 level over a block of m >= 8 points. */
template <bool inverse>
void radix4Pass (float* a, int m, const Tables& t) noexcept
{
#if TOVI_HAS_VECTOR_PATHS
    if (t.wide && m >= 16)
    {
        radix4PassWide<inverse> (a, m, t);
        return;
    }

    if (! t.wide)
    {
        radix4Pass4<inverse> (a, m, t);
        return;
    }
#endif

    const int quarter = m / 4;
    const int stride = t.size / m;
    const int halfTable = t.size / 2;
    float* a0 = a;
    float* a1 = a + 2 * quarter;
    float* a2 = a + 4 * quarter;
    float* a3 = a + 6 * quarter;

    for (int j = 0; j < quarter; ++j)
    {
        const int k = 2 * j;
        float y[8];
        butterfly4<inverse> (a0 + k, a1 + k, a2 + k, a3 + k, y);

        const int k1 = j * stride;
        const int k2 = 2 * k1;
        const int k3 = 3 * k1;
        const float c1 = t.w[2 * k1], s1 = t.w[2 * k1 + 1];
        const float c2 = t.w[2 * k2], s2 = t.w[2 * k2 + 1];
        // Only the first half circle is tabled: exp (i (pi + x)) = -exp (i x).
        const float c3 = k3 < halfTable ? t.w[2 * k3] : -t.w[2 * (k3 - halfTable)];
        const float s3 = k3 < halfTable ? t.w[2 * k3 + 1] : -t.w[2 * (k3 - halfTable) + 1];

        multiplyByTwiddle<inverse> (y[2], y[3], c1, s1);
        multiplyByTwiddle<inverse> (y[4], y[5], c2, s2);
        multiplyByTwiddle<inverse> (y[6], y[7], c3, s3);

        a0[k] = y[0];
        a0[k + 1] = y[1];
        a1[k] = y[4];
        a1[k + 1] = y[5];
        a2[k] = y[2];
        a2[k + 1] = y[3];
        a3[k] = y[6];
        a3[k + 1] = y[7];
    }
}

/** The last radix-4 level (blocks of 4 points, no twiddles) over m points. */
template <bool inverse>
void radix4Final (float* a, int m) noexcept
{
    for (int block = 0; block < m; block += 4)
    {
        float* p = a + 2 * block;
        float y[8];
        butterfly4<inverse> (p, p + 2, p + 4, p + 6, y);
        p[0] = y[0];
        p[1] = y[1];
        p[2] = y[4];
        p[3] = y[5];
        p[4] = y[2];
        p[5] = y[3];
        p[6] = y[6];
        p[7] = y[7];
    }
}

/** The last level for an odd number of bits (blocks of 2 points) over m points. */
void radix2Final (float* a, int m) noexcept
{
    for (int block = 0; block < m; block += 2)
    {
        float* p = a + 2 * block;
        const float r = p[0] - p[2], i = p[1] - p[3];
        p[0] += p[2];
        p[1] += p[3];
        p[2] = r;
        p[3] = i;
    }
}

/** All levels from blocks of `size` points down, over a block of m points. */
template <bool inverse>
void passesFrom (float* a, int m, int size, const Tables& t) noexcept
{
#if TOVI_HAS_VECTOR_PATHS
    if (t.wide && m >= 16)
    {
        for (; size >= 16; size /= 4)
            for (int block = 0; block < m; block += size)
                radix4PassWide<inverse> (a + 2 * block, size, t);

        if (size == 8)
        {
            radix4PassOf8Wide<inverse> (a, m, t);
            size = 2;
        }

        if (size == 4)
            radix4FinalWide<inverse> (a, m);
        else if (size == 2)
            radix2FinalWide (a, m);

        return;
    }

    if (! t.wide)
    {
        for (; size >= 8; size /= 4)
            for (int block = 0; block < m; block += size)
                radix4Pass4<inverse> (a + 2 * block, size, t);

        if (size == 4)
            radix4Final4<inverse> (a, m);
        else if (size == 2)
            radix2Final4 (a, m);

        return;
    }
#endif

    for (; size >= 8; size /= 4)
        for (int block = 0; block < m; block += size)
            radix4Pass<inverse> (a + 2 * block, size, t);

    if (size == 4)
        radix4Final<inverse> (a, m);
    else if (size == 2)
        radix2Final (a, m);
}

template <bool inverse>
void transformTree (float* a, int m, const Tables& t) noexcept
{
    if (m <= maxLeafPoints)
    {
        passesFrom<inverse> (a, m, m, t);
        return;
    }

    radix4Pass<inverse> (a, m, t);
    const int quarter = m / 4;

    for (int s = 0; s < 4; ++s)
        transformTree<inverse> (a + 2 * s * quarter, quarter, t);
}

/** Exchanges two complex points, each moved as one 8-byte word. */
inline void swapPoints (float* p, float* q) noexcept
{
    std::uint64_t x, y;
    std::memcpy (&x, p, sizeof (x));
    std::memcpy (&y, q, sizeof (y));
    std::memcpy (p, &y, sizeof (y));
    std::memcpy (q, &x, sizeof (x));
}

/*  Index k of m = 2^bits points read as (high, middle, low): high and low of h = bits / 2 bits
    each, the middle bit only when bits is odd. Its reversal is (rev (low), middle, rev (high)),
    so k = (x, middle, rev (y)) and (y, middle, rev (x)) swap for every y > x, and the indices
    with y = x stay: every pair is visited once, with no test. */
void bitReverseBySwaps (float* a, int m, const Tables& t) noexcept
{
    const int bits = log2Of (m);
    const int h = bits / 2;
    const int highShift = bits - h;
    const int side = 1 << h;
    const int revShift = t.revBits - h;

    for (int middle = 0; middle < (1 << (highShift - h)); ++middle)
    {
        const int middleBits = middle << h;

        for (int x = 0; x < side; ++x)
        {
            const int kBase = (x << highShift) | middleBits;
            const int rLow = middleBits | (t.rev[x] >> revShift);

            for (int y = x + 1; y < side; ++y)
            {
                const int k = kBase | (t.rev[y] >> revShift);
                const int r = (y << highShift) | rLow;
                swapPoints (a + 2 * k, a + 2 * r);
            }
        }
    }
}

/*  The same reversal in tiles, for transforms larger than the first-level cache: index k of m
    points read as (high, middle, low) with 3-bit high and low parts reverses to (rev (low),
    rev (middle), rev (high)). The 8 x 8 points of one middle value, in rows of 8 consecutive
    points (one cache line each), trade places with the tile of the reversed middle, transposed
    with both indices reversed, so every row is read and written once, whole. */
void bitReverseByTiles (float* a, int m) noexcept
{
    constexpr int reversed3[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    const int middleBits = log2Of (m) - 6;
    const int rowStride = m / 8;

    auto load = [&] (std::uint64_t* tile, int middle)
    {
        for (int high = 0; high < 8; ++high)
            std::memcpy (tile + 8 * high, a + 2 * (high * rowStride + 8 * middle),
                         8 * sizeof (std::uint64_t));
    };

    // Row r, column c of the destination holds the point (high, low) = (rev (c), rev (r)).
    auto store = [&] (const std::uint64_t* tile, int middle)
    {
        for (int r = 0; r < 8; ++r)
        {
            std::uint64_t row[8];

            for (int c = 0; c < 8; ++c)
                row[c] = tile[8 * reversed3[c] + reversed3[r]];

            std::memcpy (a + 2 * (r * rowStride + 8 * middle), row, sizeof (row));
        }
    };

    std::uint64_t first[64], second[64];

    for (int middle = 0; middle < (1 << middleBits); ++middle)
    {
        const int reversed = reverseBits (middle, middleBits);

        if (reversed < middle)
            continue;

        load (first, middle);

        if (reversed != middle)
        {
            load (second, reversed);
            store (second, middle);
        }

        store (first, reversed);
    }
}

/** The points of a decimation-in-frequency result into natural order. */
void bitReverse (float* a, int m, const Tables& t) noexcept
{
    // 4096 points are 32 KB: below that the pairwise swaps run within the cache anyway.
    if (m >= 4096)
        bitReverseByTiles (a, m);
    else
        bitReverseBySwaps (a, m, t);
}

template <bool inverse>
void complexTransform (int n, float* a, const Tables& t) noexcept
{
    const int points = n / 2;
    transformTree<inverse> (a, points, t);
    bitReverse (a, points, t);
}

//==============================================================================
// Real signals and the half-spectrum layout (N points in a buffer of 2N floats).

void copyRealsToImaginaries (float* a, const float* b, int N) noexcept
{
#if TOVI_HAS_VECTOR_PATHS
    if (VantLib::Platform::getVectorPath() == VantLib::Platform::VectorPath::avx2)
    {
        copyRealsToImaginariesWide (a, b, N);
        return;
    }

    copyRealsToImaginaries4 (a, b, N);
#else
    for (int t = 0; t < N; ++t)
        a[2 * t + 1] = b[2 * t];
#endif
}

void copyImaginariesToReals (float* b, const float* a, int N) noexcept
{
#if TOVI_HAS_VECTOR_PATHS
    if (VantLib::Platform::getVectorPath() == VantLib::Platform::VectorPath::avx2)
    {
        copyImaginariesToRealsWide (b, a, N);
        return;
    }

    copyImaginariesToReals4 (b, a, N);
#else
    for (int t = 0; t < N; ++t)
        b[2 * t] = a[2 * t + 1];
#endif
}

void clearUnusedBins (float* a, int N) noexcept
{
    std::fill (a + N + 2, a + N + 8, 0.0f);
}

/** Splits Z, the transform of a + i b held in a, into the spectra of a and b. */
void separateSpectra (float* a, float* b, int N) noexcept
{
    const int half = N / 2;
    const float z0r = a[0], z0i = a[1];
    const float zhr = a[2 * half], zhi = a[2 * half + 1];

    for (int k = 1; k < half; ++k)
    {
        const float zr = a[2 * k], zi = a[2 * k + 1];
        const float mr = a[2 * (N - k)], mi = a[2 * (N - k) + 1];
        a[2 * k] = 0.5f * (zr + mr);
        a[2 * k + 1] = 0.5f * (zi - mi);
        b[2 * k] = 0.5f * (zi + mi);
        b[2 * k + 1] = -0.5f * (zr - mr);
    }

    a[0] = z0r;
    a[1] = 0.0f;
    b[0] = z0i;
    b[1] = 0.0f;
    a[2 * half] = zhr;
    a[2 * half + 1] = 0.0f;
    b[2 * half] = zhi;
    b[2 * half + 1] = 0.0f;

    clearUnusedBins (a, N);
    clearUnusedBins (b, N);
}

/** Interleaved bins 0 to N / 2 + 3 to groups of [4 reals, 4 imaginaries]. */
void toHalfLayout (float* a, int N) noexcept
{
#if TOVI_HAS_VECTOR_PATHS
    if (VantLib::Platform::getVectorPath() == VantLib::Platform::VectorPath::avx2)
    {
        toHalfLayoutWide (a, N);
        return;
    }

    toHalfLayout4 (a, N);
#else
    for (int g = 0; g <= N / 8; ++g)
    {
        float* p = a + 8 * g;
        const float r0 = p[0], i0 = p[1], r1 = p[2], i1 = p[3], r2 = p[4], i2 = p[5], r3 = p[6], i3 = p[7];
        p[0] = r0;
        p[1] = r1;
        p[2] = r2;
        p[3] = r3;
        p[4] = i0;
        p[5] = i1;
        p[6] = i2;
        p[7] = i3;
    }
#endif
}

/** The forward single transform's spectrum, cleaned and put in the half-spectrum layout. */
void finishSingleSpectrum (float* a, int N) noexcept
{
    a[1] = 0.0f;
    a[N + 1] = 0.0f;
    clearUnusedBins (a, N);
    toHalfLayout (a, N);
}

/** Half-spectrum layout back to N interleaved bins, completing the upper half as the complex
    conjugate of the lower one (the spectrum of a real signal). */
void fromHalfLayout (float* a, int N) noexcept
{
#if TOVI_HAS_VECTOR_PATHS
    if (VantLib::Platform::getVectorPath() == VantLib::Platform::VectorPath::avx2)
    {
        fromHalfLayoutWide (a, N);
        return;
    }

    fromHalfLayout4 (a, N);
#else
    for (int g = 0; g <= N / 8; ++g)
    {
        float* p = a + 8 * g;
        const float r0 = p[0], r1 = p[1], r2 = p[2], r3 = p[3], i0 = p[4], i1 = p[5], i2 = p[6], i3 = p[7];
        p[0] = r0;
        p[1] = i0;
        p[2] = r1;
        p[3] = i1;
        p[4] = r2;
        p[5] = i2;
        p[6] = r3;
        p[7] = i3;
    }

    a[1] = 0.0f;
    a[N + 1] = 0.0f;

    for (int k = N / 2 + 1; k < N; ++k)
    {
        a[2 * k] = a[2 * (N - k)];
        a[2 * k + 1] = -a[2 * (N - k) + 1];
    }
#endif
}

/** a = a + i b, bin by bin over N bins. */
void combineSpectra (float* a, const float* b, int N) noexcept
{
#if TOVI_HAS_VECTOR_PATHS
    if (VantLib::Platform::getVectorPath() == VantLib::Platform::VectorPath::avx2)
    {
        combineSpectraWide (a, b, N);
        return;
    }

    combineSpectra4 (a, b, N);
#else
    for (int k = 0; k < N; ++k)
    {
        const float r = a[2 * k] - b[2 * k + 1];
        a[2 * k + 1] += b[2 * k];
        a[2 * k] = r;
    }
#endif
}

//==============================================================================
// Stepped transforms.

struct Plan
{
    int points = 0;
    int levels = 0; // radix-4 levels above the leaves
    int leafPoints = 0;
    int leafCount = 1;
};

Plan makePlan (int n) noexcept
{
    Plan plan;
    plan.points = n / 2;
    plan.leafPoints = plan.points;

    while (plan.leafPoints > maxLeafPoints)
    {
        plan.leafPoints /= 4;
        ++plan.levels;
    }

    plan.leafCount = 1 << (2 * plan.levels);
    return plan;
}

/** The pass at `level` (1 = the quarters) of the block holding the last leaf. */
template <bool inverse>
void lastPathPass (float* a, const Plan& plan, int level, const Tables& t) noexcept
{
    const int blockPoints = plan.points >> (2 * level);
    const int index = (1 << (2 * level)) - 1;
    radix4Pass<inverse> (a + 2 * index * blockPoints, blockPoints, t);
}

template <bool inverse>
void finishLastLeaf (float* a, const Plan& plan, const Tables& t) noexcept
{
    float* leaf = a + 2 * (plan.leafCount - 1) * plan.leafPoints;
    passesFrom<inverse> (leaf, plan.leafPoints, plan.leafPoints / 4, t);
}

/** One eighth of the leaves other than the last, each with the passes of the blocks above it
    that no earlier step did. */
template <bool inverse>
void leafGroup (float* a, const Plan& plan, int group, const Tables& t) noexcept
{
    const int remaining = plan.leafCount - 1;
    const int perGroup = (remaining + numGroups - 1) / numGroups;
    const int first = group * perGroup;
    const int end = std::min (first + perGroup, remaining);

    for (int leaf = first; leaf < end; ++leaf)
    {
        for (int level = 1; level < plan.levels; ++level)
        {
            const int shift = 2 * (plan.levels - level);
            const int ancestor = leaf >> shift;
            const bool isFirstLeafOfAncestor = (leaf & ((1 << shift) - 1)) == 0;
            const bool isOnLastPath = ancestor == (1 << (2 * level)) - 1;

            if (isFirstLeafOfAncestor && ! isOnLastPath)
            {
                const int blockPoints = plan.points >> (2 * level);
                radix4Pass<inverse> (a + 2 * ancestor * blockPoints, blockPoints, t);
            }
        }

        passesFrom<inverse> (a + 2 * leaf * plan.leafPoints, plan.leafPoints, plan.leafPoints, t);
    }
}

/** b is null for the single transform. */
void forwardStep (int step, int n, float* a, float* b, int* ip, float* w)
{
    ensureTables (n, ip, w);
    const auto t = getTables (ip, ip[0], w);
    const auto plan = makePlan (n);
    const int N = plan.points;
    const int L = plan.levels;

    if (L == 0)
    {
        if (step == 0)
        {
            if (b != nullptr)
                pairedRealFft (n, a, b, ip, w);
            else
                singleRealFft (n, a, ip, w);
        }

        return;
    }

    if (step >= firstGroupStepForward && step < firstGroupStepForward + numGroups)
        leafGroup<false> (a, plan, step - firstGroupStepForward, t);

    if (step == 0)
    {
        if (b != nullptr)
            copyRealsToImaginaries (a, b, N);
    }
    else if (step == 1)
    {
        radix4Pass<false> (a, N, t);
    }
    else if (step <= 1 + L)
    {
        lastPathPass<false> (a, plan, step - 1, t);
    }
    else if (step == 2 + L)
    {
        finishLastLeaf<false> (a, plan, t);
    }
    else if (step == 11 + L)
    {
        bitReverse (a, N, t);
    }
    else if (step == 12 + L)
    {
        if (b != nullptr)
            separateSpectra (a, b, N);
    }
    else if (step == 13 + L)
    {
        if (b != nullptr)
            toHalfLayout (a, N);
        else
            finishSingleSpectrum (a, N);
    }
    else if (step == 14 + L)
    {
        if (b != nullptr)
            toHalfLayout (b, N);
    }
}

void inverseStep (int step, int n, float* a, float* b, int* ip, float* w)
{
    ensureTables (n, ip, w);
    const auto t = getTables (ip, ip[0], w);
    const auto plan = makePlan (n);
    const int N = plan.points;
    const int L = plan.levels;

    if (L == 0)
    {
        if (step == 0)
        {
            if (b != nullptr)
                pairedRealInverse (n, a, b, ip, w);
            else
                singleRealInverse (n, a, ip, w);
        }

        return;
    }

    if (step >= firstGroupStepInverse && step < firstGroupStepInverse + numGroups)
        leafGroup<true> (a, plan, step - firstGroupStepInverse, t);

    if (step == 0)
    {
        fromHalfLayout (a, N);
    }
    else if (step == 1)
    {
        if (b != nullptr)
            fromHalfLayout (b, N);
    }
    else if (step == 2)
    {
        if (b != nullptr)
            combineSpectra (a, b, N);
    }
    else if (step == 3)
    {
        radix4Pass<true> (a, N, t);
    }
    else if (step <= 3 + L)
    {
        lastPathPass<true> (a, plan, step - 3, t);
    }
    else if (step == 4 + L)
    {
        finishLastLeaf<true> (a, plan, t);
    }
    else if (step == 13 + L)
    {
        bitReverse (a, N, t);
    }
    else if (step == 14 + L)
    {
        if (b != nullptr)
            copyImaginariesToReals (b, a, N);
    }
}
} // namespace

//==============================================================================
void createFFT (FFTWork& work)
{
    const auto size = std::to_string (work.n);
    work.ip = work.memory->allocateArray<int> ((size_t) work.n, "Workarea, Singles: " + size);

    try
    {
        work.w = work.memory->allocateArray<float> ((size_t) work.n, "Sintable, Singles: " + size);
    }
    catch (...)
    {
        work.memory->release (work.ip);
        work.ip = nullptr;
        throw;
    }

    work.ip[0] = 0;
    work.w[0] = 0.0f;
}

void destroyFFT (FFTWork& work)
{
    if (work.memory != nullptr)
    {
        work.memory->release (work.ip);
        work.memory->release (work.w);
    }

    work.ip = nullptr;
    work.w = nullptr;
}

void makeFFTTables (int nw, int* ip, float* w)
{
    const int size = 2 * nw;
    const int revBits = (log2Of (size) + 1) / 2;

    ip[0] = nw;
    ip[1] = revBits;

    for (int x = 0; x < (1 << revBits); ++x)
        ip[2 + x] = reverseBits (x, revBits);

    const double step = 2.0 * 3.14159265358979323846 / size;

    for (int k = 0; k < size / 2; ++k)
    {
        w[2 * k] = (float) std::cos (step * k);
        w[2 * k + 1] = (float) std::sin (step * k);
    }
}

void complexForwardFFT (int n, float* a, const int* ip, int nw, const float* w)
{
    complexTransform<false> (n, a, getTables (ip, nw, w));
}

void complexInverseFFT (int n, float* a, const int* ip, int nw, const float* w)
{
    complexTransform<true> (n, a, getTables (ip, nw, w));
}

void pairedRealFft (int n, float* a, float* b, int* ip, float* w)
{
    ensureTables (n, ip, w);
    const int N = n / 2;
    copyRealsToImaginaries (a, b, N);
    complexTransform<false> (n, a, getTables (ip, ip[0], w));
    separateSpectra (a, b, N);
    toHalfLayout (a, N);
    toHalfLayout (b, N);
}

void pairedRealInverse (int n, float* a, float* b, int* ip, float* w)
{
    ensureTables (n, ip, w);
    const int N = n / 2;
    fromHalfLayout (a, N);
    fromHalfLayout (b, N);
    combineSpectra (a, b, N);
    complexTransform<true> (n, a, getTables (ip, ip[0], w));
    copyImaginariesToReals (b, a, N);
}

void singleRealFft (int n, float* a, int* ip, float* w)
{
    ensureTables (n, ip, w);
    complexTransform<false> (n, a, getTables (ip, ip[0], w));
    finishSingleSpectrum (a, n / 2);
}

void singleRealInverse (int n, float* a, int* ip, float* w)
{
    ensureTables (n, ip, w);
    fromHalfLayout (a, n / 2);
    complexTransform<true> (n, a, getTables (ip, ip[0], w));
}

int getStepCount (int n) noexcept
{
    return 15 + makePlan (n).levels;
}

int getLeafCount (int n) noexcept
{
    return makePlan (n).leafCount;
}

void pairedRealFftStep (int step, int n, int direction, float* a, float* b, int* ip, float* w)
{
    if (direction < 0)
        forwardStep (step, n, a, b, ip, w);
    else
        inverseStep (step, n, a, b, ip, w);
}

void singleRealFftStep (int step, int n, int direction, float* a, int* ip, float* w)
{
    if (direction < 0)
        forwardStep (step, n, a, nullptr, ip, w);
    else
        inverseStep (step, n, a, nullptr, ip, w);
}

} // namespace TOVICONVOLUTION4
