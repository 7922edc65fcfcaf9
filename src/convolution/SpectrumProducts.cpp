#include "convolution/SpectrumProducts.h"

#include "platform/ProcessorFeatures.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define TOVI_HAS_AVX2_PATH 1
#else
#define TOVI_HAS_AVX2_PATH 0
#endif

namespace TOVICONVOLUTION4
{
namespace
{
#if defined(__SSE__) || defined(_M_X64)
/** re + i im += the product of the groups at a and b, 4 bins wide. */
inline void addProduct4 (__m128& re, __m128& im, const float* a, const float* b) noexcept
{
    const __m128 ar = _mm_load_ps (a), ai = _mm_load_ps (a + 4);
    const __m128 br = _mm_load_ps (b), bi = _mm_load_ps (b + 4);
    re = _mm_add_ps (re, _mm_sub_ps (_mm_mul_ps (ar, br), _mm_mul_ps (ai, bi)));
    im = _mm_add_ps (im, _mm_add_ps (_mm_mul_ps (ar, bi), _mm_mul_ps (ai, br)));
}

/** Groups [g, g + count) at once: the products' pointers are read once for all of them, and
    every bin is summed in the same order as one group at a time. */
template <int count>
inline void multiplyAccumulateGroups4 (float* dest, const SpectrumProduct* products, int numProducts, int g,
                                       bool overwrite) noexcept
{
    const int offset = 8 * g;
    __m128 re[count], im[count];

    for (int i = 0; i < count; ++i)
    {
        re[i] = overwrite ? _mm_setzero_ps() : _mm_load_ps (dest + offset + 8 * i);
        im[i] = overwrite ? _mm_setzero_ps() : _mm_load_ps (dest + offset + 8 * i + 4);
    }

    for (int p = 0; p < numProducts; ++p)
    {
        const float* a = products[p].x + offset;
        const float* b = products[p].h + offset;

        for (int i = 0; i < count; ++i)
            addProduct4 (re[i], im[i], a + 8 * i, b + 8 * i);
    }

    for (int i = 0; i < count; ++i)
    {
        _mm_store_ps (dest + offset + 8 * i, re[i]);
        _mm_store_ps (dest + offset + 8 * i + 4, im[i]);
    }
}

void multiplyAccumulate4 (float* dest, const SpectrumProduct* products, int numProducts, int firstGroup,
                          int endGroup, bool overwrite) noexcept
{
    int g = firstGroup;

    // Four groups at a time keep eight independent sums in flight.
    for (; g + 4 <= endGroup; g += 4)
        multiplyAccumulateGroups4<4> (dest, products, numProducts, g, overwrite);

    for (; g < endGroup; ++g)
        multiplyAccumulateGroups4<1> (dest, products, numProducts, g, overwrite);
}
#else
void multiplyAccumulate4 (float* dest, const SpectrumProduct* products, int numProducts, int firstGroup,
                          int endGroup, bool overwrite) noexcept
{
    for (int g = firstGroup; g < endGroup; ++g)
    {
        float* d = dest + 8 * g;

        for (int l = 0; l < 4; ++l)
        {
            float re = overwrite ? 0.0f : d[l];
            float im = overwrite ? 0.0f : d[l + 4];

            for (int p = 0; p < numProducts; ++p)
            {
                const float* a = products[p].x + 8 * g;
                const float* b = products[p].h + 8 * g;
                re += a[l] * b[l] - a[l + 4] * b[l + 4];
                im += a[l] * b[l + 4] + a[l + 4] * b[l];
            }

            d[l] = re;
            d[l + 4] = im;
        }
    }
}
#endif

#if TOVI_HAS_AVX2_PATH
/*  A group [re0..3 | im0..3] fills one 8-wide vector. With x = [a.re | a.im] and h = [b.re | b.im],
    x * h = [a.re b.re | a.im b.im] and x * swap (h) = [a.re b.im | a.im b.re]: both sums are kept
    as they are, with one lane swap per product, and the halves are combined once per group,
    re = lower - upper of the first and im = lower + upper of the second. The buffers are aligned
    to 16 bytes only, hence the unaligned loads. */
__attribute__ ((target ("avx2,fma"))) inline __m256 combineHalves (__m256 direct, __m256 crossed) noexcept
{
    const __m256 directSwapped = _mm256_permute2f128_ps (direct, direct, 1);
    const __m256 crossedSwapped = _mm256_permute2f128_ps (crossed, crossed, 1);
    return _mm256_blend_ps (_mm256_sub_ps (direct, directSwapped), _mm256_add_ps (crossed, crossedSwapped),
                            0xf0);
}

/** Groups [g, g + count) at once, 8 bins wide: the products' pointers are read once for all of
    them, and every bin is summed in the same order as one group at a time. */
template <int count>
__attribute__ ((target ("avx2,fma"))) inline void
multiplyAccumulateGroups8 (float* dest, const SpectrumProduct* products, int numProducts, int g,
                           bool overwrite) noexcept
{
    const int offset = 8 * g;
    __m256 direct[count], crossed[count];

    for (int i = 0; i < count; ++i)
        direct[i] = crossed[i] = _mm256_setzero_ps();

    for (int p = 0; p < numProducts; ++p)
    {
        const float* a = products[p].x + offset;
        const float* b = products[p].h + offset;

        for (int i = 0; i < count; ++i)
        {
            const __m256 x = _mm256_loadu_ps (a + 8 * i);
            const __m256 h = _mm256_loadu_ps (b + 8 * i);
            direct[i] = _mm256_fmadd_ps (x, h, direct[i]);
            crossed[i] = _mm256_fmadd_ps (x, _mm256_permute2f128_ps (h, h, 1), crossed[i]);
        }
    }

    for (int i = 0; i < count; ++i)
    {
        __m256 y = combineHalves (direct[i], crossed[i]);

        if (! overwrite)
            y = _mm256_add_ps (y, _mm256_loadu_ps (dest + offset + 8 * i));

        _mm256_storeu_ps (dest + offset + 8 * i, y);
    }
}

__attribute__ ((target ("avx2,fma"))) void multiplyAccumulate8 (float* dest, const SpectrumProduct* products,
                                                                int numProducts, int firstGroup, int endGroup,
                                                                bool overwrite) noexcept
{
    int g = firstGroup;

    // Four groups at a time keep eight independent sums in flight and read each product's
    // pointers once for all of them.
    for (; g + 4 <= endGroup; g += 4)
        multiplyAccumulateGroups8<4> (dest, products, numProducts, g, overwrite);

    for (; g < endGroup; ++g)
        multiplyAccumulateGroups8<1> (dest, products, numProducts, g, overwrite);
}
#endif
} // namespace

void multiplyAccumulate (float* dest, const SpectrumProduct* products, int numProducts, int firstGroup,
                         int endGroup, bool overwrite) noexcept
{
#if TOVI_HAS_AVX2_PATH
    if (VantLib::Platform::getVectorPath() == VantLib::Platform::VectorPath::avx2)
    {
        multiplyAccumulate8 (dest, products, numProducts, firstGroup, endGroup, overwrite);
        return;
    }
#endif

    multiplyAccumulate4 (dest, products, numProducts, firstGroup, endGroup, overwrite);
}

} // namespace TOVICONVOLUTION4
