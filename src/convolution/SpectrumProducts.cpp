#include "convolution/SpectrumProducts.h"

#include "platform/ProcessorFeatures.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define TOVI_HAS_AVX2_PATH 1
#else
#define TOVI_HAS_AVX2_PATH 0
#endif

/*  Every kernel below sums `count` consecutive groups for `outputs` destinations at once: the
    products' pointers are read once for all of them, each input group is loaded once for both
    destinations, and every bin is summed in the same order as one group at a time. Two outputs
    take fewer groups per pass than one, so that all sums stay in registers. */

namespace TOVICONVOLUTION4
{
namespace
{
// Inlined into each path's function, so that its kernels inline too.
/** How far ahead of the groups being summed their spectra are fetched, in floats. */
constexpr int prefetchDistance = 256;

/** Asks for the cache lines of `count` groups prefetchDistance floats beyond p: the sums stream
    through many spectra at once, more than the processor's own prefetchers follow. */
template <int count>
inline void prefetchGroups (const float* p) noexcept
{
#if defined(__SSE__) || defined(_M_X64)
    for (int i = 0; i < count; i += 2)
        _mm_prefetch (reinterpret_cast<const char*> (p + prefetchDistance + 8 * i), _MM_HINT_T0);
#else
    __builtin_prefetch (p + prefetchDistance);
#endif
}

template <typename Kernel>
__attribute__ ((always_inline)) inline void forEachGroupRun (const SpectrumSums& sums, int firstGroup,
                                                             int endGroup) noexcept
{
    int g = firstGroup;

    if (sums.dest[1] == nullptr)
    {
        for (; g + 4 <= endGroup; g += 4)
            Kernel::template run<4, 1> (sums, g);
    }
    else
    {
        for (; g + 2 <= endGroup; g += 2)
            Kernel::template run<2, 2> (sums, g);
    }

    for (; g < endGroup; ++g)
        Kernel::template run<1, 2> (sums, g);
}

#if defined(__SSE__) || defined(_M_X64)
/** re + i im += (ar + i ai) times the group at b, 4 bins wide. */
inline void addProduct4 (__m128& re, __m128& im, __m128 ar, __m128 ai, const float* b) noexcept
{
    const __m128 br = _mm_load_ps (b), bi = _mm_load_ps (b + 4);
    re = _mm_add_ps (re, _mm_sub_ps (_mm_mul_ps (ar, br), _mm_mul_ps (ai, bi)));
    im = _mm_add_ps (im, _mm_add_ps (_mm_mul_ps (ar, bi), _mm_mul_ps (ai, br)));
}

struct Kernel4
{
    template <int count, int outputs>
    static void run (const SpectrumSums& s, int g) noexcept
    {
        const int offset = 8 * g;
        __m128 re[outputs][count], im[outputs][count];

        for (int d = 0; d < outputs; ++d)
            for (int i = 0; i < count; ++i)
                re[d][i] = im[d][i] = _mm_setzero_ps();

        if constexpr (outputs == 2)
        {
            for (int p = 0; p < s.numShared; ++p)
            {
                const auto& product = s.shared[p];
                prefetchGroups<count> (product.x + offset);
                prefetchGroups<count> (product.h[0] + offset);
                prefetchGroups<count> (product.h[1] + offset);

                for (int i = 0; i < count; ++i)
                {
                    const int at = offset + 8 * i;
                    const __m128 ar = _mm_load_ps (product.x + at), ai = _mm_load_ps (product.x + at + 4);
                    addProduct4 (re[0][i], im[0][i], ar, ai, product.h[0] + at);
                    addProduct4 (re[1][i], im[1][i], ar, ai, product.h[1] + at);
                }
            }
        }

        for (int d = 0; d < outputs; ++d)
            for (int p = 0; p < s.numOwn[d]; ++p)
            {
                const auto& product = s.own[d][p];
                prefetchGroups<count> (product.x + offset);
                prefetchGroups<count> (product.h + offset);

                for (int i = 0; i < count; ++i)
                {
                    const int at = offset + 8 * i;
                    addProduct4 (re[d][i], im[d][i], _mm_load_ps (product.x + at),
                                 _mm_load_ps (product.x + at + 4), product.h + at);
                }
            }

        for (int d = 0; d < outputs; ++d)
        {
            if (s.dest[d] == nullptr)
                continue;

            for (int i = 0; i < count; ++i)
            {
                float* y = s.dest[d] + offset + 8 * i;

                if (! s.overwrite[d])
                {
                    re[d][i] = _mm_add_ps (_mm_load_ps (y), re[d][i]);
                    im[d][i] = _mm_add_ps (_mm_load_ps (y + 4), im[d][i]);
                }

                _mm_store_ps (y, re[d][i]);
                _mm_store_ps (y + 4, im[d][i]);
            }
        }
    }
};
#else
struct Kernel4
{
    template <int count, int outputs>
    static void run (const SpectrumSums& s, int g) noexcept
    {
        for (int d = 0; d < outputs; ++d)
        {
            if (s.dest[d] == nullptr)
                continue;

            for (int i = 0; i < count; ++i)
            {
                const int at = 8 * (g + i);
                float* y = s.dest[d] + at;

                for (int l = 0; l < 4; ++l)
                {
                    float re = 0.0f, im = 0.0f;

                    auto add = [&] (const float* a, const float* b)
                    {
                        re += a[at + l] * b[at + l] - a[at + l + 4] * b[at + l + 4];
                        im += a[at + l] * b[at + l + 4] + a[at + l + 4] * b[at + l];
                    };

                    for (int p = 0; p < s.numShared; ++p)
                        add (s.shared[p].x, s.shared[p].h[d]);

                    for (int p = 0; p < s.numOwn[d]; ++p)
                        add (s.own[d][p].x, s.own[d][p].h);

                    y[l] = s.overwrite[d] ? re : y[l] + re;
                    y[l + 4] = s.overwrite[d] ? im : y[l + 4] + im;
                }
            }
        }
    }
};
#endif

#if TOVI_HAS_AVX2_PATH
#define TOVI_AVX2 __attribute__ ((target ("avx2,fma")))

/*  A group [re0..3 | im0..3] fills one 8-wide vector. With x = [a.re | a.im], its halves swapped
    xs = [a.im | a.re] and h = [b.re | b.im], x * h = [a.re b.re | a.im b.im] and
    xs * h = [a.im b.re | a.re b.im]: both sums are kept as they are, with one lane swap per input
    group however many impulse spectra it meets, and the halves are combined once per group,
    re = lower - upper of the first and im = lower + upper of the second. The buffers are aligned
    to 16 bytes only, hence the unaligned loads. */
TOVI_AVX2 inline __m256 combineHalves (__m256 direct, __m256 crossed) noexcept
{
    const __m256 directSwapped = _mm256_permute2f128_ps (direct, direct, 1);
    const __m256 crossedSwapped = _mm256_permute2f128_ps (crossed, crossed, 1);
    return _mm256_blend_ps (_mm256_sub_ps (direct, directSwapped), _mm256_add_ps (crossed, crossedSwapped),
                            0xf0);
}

struct Kernel8
{
    template <int count, int outputs>
    TOVI_AVX2 static void run (const SpectrumSums& s, int g) noexcept
    {
        const int offset = 8 * g;
        __m256 direct[outputs][count], crossed[outputs][count];

        for (int d = 0; d < outputs; ++d)
            for (int i = 0; i < count; ++i)
                direct[d][i] = crossed[d][i] = _mm256_setzero_ps();

        if constexpr (outputs == 2)
        {
            for (int p = 0; p < s.numShared; ++p)
            {
                const auto& product = s.shared[p];
                prefetchGroups<count> (product.x + offset);
                prefetchGroups<count> (product.h[0] + offset);
                prefetchGroups<count> (product.h[1] + offset);

                for (int i = 0; i < count; ++i)
                {
                    const int at = offset + 8 * i;
                    const __m256 x = _mm256_loadu_ps (product.x + at);
                    const __m256 xs = _mm256_permute2f128_ps (x, x, 1);

                    for (int d = 0; d < 2; ++d)
                    {
                        const __m256 h = _mm256_loadu_ps (product.h[d] + at);
                        direct[d][i] = _mm256_fmadd_ps (x, h, direct[d][i]);
                        crossed[d][i] = _mm256_fmadd_ps (xs, h, crossed[d][i]);
                    }
                }
            }
        }

        for (int d = 0; d < outputs; ++d)
            for (int p = 0; p < s.numOwn[d]; ++p)
            {
                const auto& product = s.own[d][p];
                prefetchGroups<count> (product.x + offset);
                prefetchGroups<count> (product.h + offset);

                for (int i = 0; i < count; ++i)
                {
                    const int at = offset + 8 * i;
                    const __m256 x = _mm256_loadu_ps (product.x + at);
                    const __m256 h = _mm256_loadu_ps (product.h + at);
                    direct[d][i] = _mm256_fmadd_ps (x, h, direct[d][i]);
                    crossed[d][i] = _mm256_fmadd_ps (_mm256_permute2f128_ps (x, x, 1), h, crossed[d][i]);
                }
            }

        for (int d = 0; d < outputs; ++d)
        {
            if (s.dest[d] == nullptr)
                continue;

            for (int i = 0; i < count; ++i)
            {
                float* y = s.dest[d] + offset + 8 * i;
                __m256 sum = combineHalves (direct[d][i], crossed[d][i]);

                if (! s.overwrite[d])
                    sum = _mm256_add_ps (_mm256_loadu_ps (y), sum);

                _mm256_storeu_ps (y, sum);
            }
        }
    }
};

TOVI_AVX2 void multiplyAccumulate8 (const SpectrumSums& sums, int firstGroup, int endGroup) noexcept
{
    forEachGroupRun<Kernel8> (sums, firstGroup, endGroup);
}

#undef TOVI_AVX2
#endif
} // namespace

void multiplyAccumulate (const SpectrumSums& sums, int firstGroup, int endGroup) noexcept
{
#if TOVI_HAS_AVX2_PATH
    if (VantLib::Platform::getVectorPath() == VantLib::Platform::VectorPath::avx2)
    {
        multiplyAccumulate8 (sums, firstGroup, endGroup);
        return;
    }
#endif

    forEachGroupRun<Kernel4> (sums, firstGroup, endGroup);
}

} // namespace TOVICONVOLUTION4
