/*
 * Checks the convolution engine's in-place FFTs against a slow direct DFT in double precision, and
 * against each other. Random signals from fixed seeds go through the complex, paired real and
 * single real transforms; forward results are compared bin by bin, and inverse results with the
 * original signal times the transform length. Sizes n count floats, so a buffer holds n / 2
 * complex points. Complex transforms need their tables built beforehand, while the real ones build
 * them when needed. Further tests cover the table memory and the transforms split into steps.
 */
#include "convolution/EngineFFT.h"
#include "convolution/MemoryManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <random>
#include <vector>

using namespace TOVICONVOLUTION4;

namespace
{
using Complex = std::complex<double>;

/** A work object with its own manager and built tables, as the engine keeps one per stage. */
struct Work
{
    explicit Work (int size)
    {
        // The manager and the size must be set before createFFT, which takes its memory from that
        // manager and sizes it by n. No tables are computed yet.
        work.memory = &memory;
        work.n = size;
        createFFT (work);
    }

    // Runs while the manager still exists, so the memory can be handed back to it.
    ~Work() { destroyFFT (work); }

    void buildTablesFor (int size)
    {
        // ip[0] holds a quarter of the size the tables were built for, and 0 before the first
        // build. After a build for 256 it is 64, so 64 * 4 = 256 serves a request for 64 without a
        // rebuild, and a request for 512 rebuilds.
        if (work.ip[0] * 4 < size)
            makeFFTTables (size / 4, work.ip, work.w);
    }

    MemoryManager memory;
    FFTWork work;
};

std::vector<float> randomSignal (int count, unsigned seed)
{
    std::mt19937 random (seed);
    std::uniform_real_distribution<float> value (-1.0f, 1.0f);
    std::vector<float> result ((size_t) count);

    for (auto& x : result)
        x = value (random);

    return result;
}

/** Direct DFT of interleaved complex points with exp (sign 2 pi i jk / M), in double. */
Complex directDft (const std::vector<float>& interleaved, int k, int sign)
{
    const int points = (int) interleaved.size() / 2;
    Complex sum = 0.0;

    for (int j = 0; j < points; ++j)
    {
        // Reducing j * k modulo the point count keeps the angle within one turn without changing
        // its value, so large products cost no precision. With 8 points, j = 3 and k = 5 give 15 %
        // 8 = 7, seven eighths of a turn.
        const double angle = sign * 2.0 * M_PI * (double) (((long long) j * k) % points) / points;
        sum += Complex (interleaved[(size_t) (2 * j)], interleaved[(size_t) (2 * j + 1)]) *
               std::polar (1.0, angle);
    }

    return sum;
}

double norm (const std::vector<float>& values)
{
    double sum = 0.0;

    for (auto v : values)
        sum += (double) v * (double) v;

    return std::sqrt (sum);
}

/** Bins checked against the direct DFT: all of them for small sizes, a spread for large ones. */
std::vector<int> binsToCheck (int points)
{
    std::vector<int> bins;
    // Up to 2048 points each bin is checked. For 32768 points the step is 32768 / 97 = 337, which
    // gives 98 bins and keeps the direct DFT affordable.
    const int step = points <= 2048 ? 1 : points / 97;

    for (int k = 0; k < points; k += step)
        bins.push_back (k);

    // Adds the edges and the middle, which a coarse step can miss. Small sizes get duplicates,
    // which do no harm; with 2 points, points / 2 + 1 is 2 and is left out.
    for (int k : {1, points / 2, points / 2 + 1, points - 1})
        if (k < points)
            bins.push_back (k);

    return bins;
}

/** Complex value of bin k of a half spectrum held in the group layout. */
Complex halfSpectrumBin (const float* spectrum, int k)
{
    // Each group of eight floats holds four real parts, then four imaginary parts. Bin 6 lies in
    // the group starting at float 8, with its real part at 10 and its imaginary part at 14.
    const float* group = spectrum + 8 * (k / 4);
    return {group[k % 4], group[4 + k % 4]};
}

/** A real signal of N samples in the real parts of a 2N-float complex buffer. */
std::vector<float> complexBufferOf (const std::vector<float>& signal)
{
    std::vector<float> buffer (2 * signal.size(), 0.0f);

    for (size_t t = 0; t < signal.size(); ++t)
        buffer[2 * t] = signal[t];

    return buffer;
}

Complex realDft (const std::vector<float>& signal, int k)
{
    // The forward transforms use the positive exponent, hence the sign +1.
    return directDft (complexBufferOf (signal), k, +1);
}

// The floats a single-precision FFT may lose, relative to the signal's energy.
constexpr double relativeTolerance = 3.0e-6;
} // namespace

TEST (EngineFFT, complexTransformsMatchADirectDftAtEverySize)
{
    // Sized for the largest transform below; the tables then grow as n doubles.
    Work work (65536);

    for (int n = 4; n <= 65536; n *= 2)
    {
        SCOPED_TRACE ("n = " + std::to_string (n));
        work.buildTablesFor (n);
        const int points = n / 2;
        const auto input = randomSignal (n, (unsigned) n);
        // The error allowed per bin grows with the signal's norm. For 65536 uniform values the
        // norm is about sqrt(65536 / 3) = 148, which allows about 4.4e-4.
        const double scale = norm (input) * relativeTolerance;

        for (int sign : {+1, -1})
        {
            // The transforms overwrite their data, so each direction starts from a fresh copy.
            auto data = input;

            if (sign > 0)
                complexForwardFFT (n, data.data(), work.work.ip, work.work.ip[0], work.work.w);
            else
                complexInverseFFT (n, data.data(), work.work.ip, work.work.ip[0], work.work.w);

            double worst = 0.0;

            for (int k : binsToCheck (points))
            {
                const auto expected = directDft (input, k, sign);
                const Complex actual (data[(size_t) (2 * k)], data[(size_t) (2 * k + 1)]);
                worst = std::max (worst, std::abs (actual - expected));
            }

            EXPECT_LE (worst, scale) << "sign " << sign;
        }
    }
}

TEST (EngineFFT, forwardThenInverseGivesTheInputTimesThePointCount)
{
    Work work (32768);

    for (int n : {4, 16, 256, 2048, 32768})
    {
        work.buildTablesFor (n);
        const auto input = randomSignal (n, 7);
        auto data = input;
        complexForwardFFT (n, data.data(), work.work.ip, work.work.ip[0], work.work.w);
        complexInverseFFT (n, data.data(), work.work.ip, work.work.ip[0], work.work.w);

        // Neither direction scales, so the round trip multiplies by the number of points: 1024 for
        // n = 2048.
        for (size_t i = 0; i < data.size(); ++i)
            ASSERT_NEAR (data[i] / (n / 2), input[i], 2.0e-6) << "n " << n << " index " << i;
    }
}

TEST (EngineFFT, workObjectServesSmallerSizesAndRebuildsForLarger)
{
    Work work (4096);
    work.buildTablesFor (256);
    EXPECT_EQ (work.work.ip[0], 64);

    // A smaller transform leaves the tables as they are and is still right.
    auto data = randomSignal (64, 3);
    const auto input = data;
    work.buildTablesFor (64);
    EXPECT_EQ (work.work.ip[0], 64);
    // Transforms 64 floats with tables built for 256, passing the larger table size from ip[0].
    complexForwardFFT (64, data.data(), work.work.ip, work.work.ip[0], work.work.w);

    for (int k = 0; k < 32; ++k)
        EXPECT_LT (
            std::abs (Complex (data[(size_t) (2 * k)], data[(size_t) (2 * k + 1)]) - directDft (input, k, 1)),
            norm (input) * relativeTolerance);

    // The real transforms apply the table rule themselves.
    std::vector<float> a (4096, 0.0f), b (4096, 0.0f);
    // The contents do not matter here. Tables for 256 are too small for 4096, so the call must
    // rebuild them to 4096 / 4 = 1024.
    pairedRealFft (4096, a.data(), b.data(), work.work.ip, work.work.w);
    EXPECT_EQ (work.work.ip[0], 1024);
}

TEST (EngineFFT, workObjectTakesNamedZeroedTablesFromItsManagerAndReturnsThem)
{
    MemoryManager memory;
    FFTWork work;
    work.memory = &memory;
    work.n = 512;
    createFFT (work);

    ASSERT_EQ (memory.getCount(), 2);
    const auto allocations = memory.getAllocations();
    EXPECT_EQ (allocations[0].name, "Sintable, Singles: 512");
    EXPECT_EQ (allocations[1].name, "Workarea, Singles: 512");
    // The zero here marks the tables as not built, which makes the first size check ask for a
    // build.
    EXPECT_EQ (work.ip[0], 0);
    EXPECT_EQ (work.w[0], 0.0f);

    destroyFFT (work);
    EXPECT_EQ (memory.getCount(), 0);
}

TEST (EngineFFT, pairedTransformOfAUnitImpulseAndSilenceIsFlatAndZero)
{
    Work work (256);

    for (int n : {16, 256})
    {
        const int N = n / 2;
        std::vector<float> a ((size_t) n, 0.0f), b ((size_t) n, 0.0f);
        // A unit impulse at time 0 has the value 1 + 0i in each bin. The silent partner must come
        // out exactly zero, so nothing may leak from one signal of the pair into the other.
        a[0] = 1.0f;
        pairedRealFft (n, a.data(), b.data(), work.work.ip, work.work.w);

        // N / 2 is included: a real signal of N samples has N / 2 + 1 distinct bins.
        for (int k = 0; k <= N / 2; ++k)
        {
            EXPECT_FLOAT_EQ ((float) halfSpectrumBin (a.data(), k).real(), 1.0f) << k;
            EXPECT_NEAR (halfSpectrumBin (a.data(), k).imag(), 0.0, 1e-7) << k;
            EXPECT_EQ (halfSpectrumBin (b.data(), k), Complex (0.0)) << k;
        }
    }
}

TEST (EngineFFT, realTransformsMatchADirectDftInTheHalfSpectrumLayout)
{
    Work work (32768);

    for (int n : {16, 32, 64, 256, 512, 1024, 2048, 8192, 32768})
    {
        SCOPED_TRACE ("n = " + std::to_string (n));
        const int N = n / 2;
        const auto signalA = randomSignal (N, 11);
        const auto signalB = randomSignal (N, 12);
        auto a = complexBufferOf (signalA);
        auto b = complexBufferOf (signalB);
        auto single = complexBufferOf (signalA);
        pairedRealFft (n, a.data(), b.data(), work.work.ip, work.work.w);
        singleRealFft (n, single.data(), work.work.ip, work.work.w);

        const double tolerance = norm (signalA) * relativeTolerance;
        std::vector<int> bins;

        // Up to N = 1024 each bin is checked; for N = 16384 the step is 16384 / 61 = 268. The loop
        // ends before N / 2, which is added separately.
        for (int k = 0; k < N / 2; k += N <= 1024 ? 1 : N / 61)
            bins.push_back (k);

        bins.push_back (N / 2);

        for (int k : bins)
        {
            const auto expectedA = realDft (signalA, k);
            EXPECT_LT (std::abs (halfSpectrumBin (a.data(), k) - expectedA), tolerance) << "bin " << k;
            EXPECT_LT (std::abs (halfSpectrumBin (b.data(), k) - realDft (signalB, k)), tolerance)
                << "bin " << k;
            EXPECT_LT (std::abs (halfSpectrumBin (single.data(), k) - expectedA), tolerance) << "bin " << k;
        }

        for (const auto* spectrum : {&a, &b, &single})
        {
            // Float 4 is the first imaginary part of group 0. Bins 0 and N / 2 of a real signal
            // are real, and the test demands exact zeros there, not small residues.
            EXPECT_EQ ((*spectrum)[4], 0.0f) << "imaginary part of bin 0";
            EXPECT_EQ (halfSpectrumBin (spectrum->data(), N / 2).imag(), 0.0);

            // Bin N / 2 opens a last group of its own, whose other three places must be zero. For
            // n = 16, N is 8: bin 4 starts that group, bins 5 to 7 are unused, and the two groups
            // fill the 16 floats exactly.
            for (int k = N / 2 + 1; k <= N / 2 + 3; ++k)
                EXPECT_EQ (halfSpectrumBin (spectrum->data(), k), Complex (0.0)) << "unused bin " << k;
        }
    }
}

TEST (EngineFFT, realInverseTransformsReturnTheSignalsTimesTheLength)
{
    Work work (32768);

    for (int n : {16, 256, 2048, 32768})
    {
        const int N = n / 2;
        const auto signalA = randomSignal (N, 21);
        const auto signalB = randomSignal (N, 22);
        auto a = complexBufferOf (signalA);
        auto b = complexBufferOf (signalB);
        auto single = complexBufferOf (signalB);

        pairedRealFft (n, a.data(), b.data(), work.work.ip, work.work.w);
        pairedRealInverse (n, a.data(), b.data(), work.work.ip, work.work.w);
        singleRealFft (n, single.data(), work.work.ip, work.work.w);
        singleRealInverse (n, single.data(), work.work.ip, work.work.w);

        // The signal returns in the real parts, at even indices, multiplied by N, which is half of
        // n.
        for (int t = 0; t < N; ++t)
        {
            ASSERT_NEAR (a[(size_t) (2 * t)] / N, signalA[(size_t) t], 2.0e-6) << "n " << n << " t " << t;
            ASSERT_NEAR (b[(size_t) (2 * t)] / N, signalB[(size_t) t], 2.0e-6) << "n " << n << " t " << t;
            ASSERT_NEAR (single[(size_t) (2 * t)] / N, signalB[(size_t) t], 2.0e-6)
                << "n " << n << " t " << t;
        }
    }
}

TEST (EngineFFT, oddChannelCountsGiveTheSameSpectraSingleOrPaired)
{
    // Channels 0 and 1 paired, channel 2 alone; each must match its own single transform.
    Work work (2048);
    const int n = 2048, N = n / 2;
    std::vector<std::vector<float>> paired, single;

    for (int channel = 0; channel < 3; ++channel)
    {
        paired.push_back (complexBufferOf (randomSignal (N, 30 + (unsigned) channel)));
        // Copied before either transform runs, so both start from the same samples.
        single.push_back (paired.back());
        singleRealFft (n, single.back().data(), work.work.ip, work.work.w);
    }

    pairedRealFft (n, paired[0].data(), paired[1].data(), work.work.ip, work.work.w);
    singleRealFft (n, paired[2].data(), work.work.ip, work.work.w);

    for (int channel = 0; channel < 3; ++channel)
        for (int k = 0; k <= N / 2; ++k)
            ASSERT_LT (std::abs (halfSpectrumBin (paired[(size_t) channel].data(), k) -
                                 halfSpectrumBin (single[(size_t) channel].data(), k)),
                       1.0e-4)
                << "channel " << channel << " bin " << k;
}

TEST (EngineFFT, steppedTransformsEqualTheWholeTransformsBitForBit)
{
    for (int n : {256, 2048, 8192, 32768})
    {
        SCOPED_TRACE ("n = " + std::to_string (n));
        const int N = n / 2;
        // Separate work objects keep the stepped run from using tables that the whole transforms
        // have built.
        Work whole (n), stepped (n);
        const int steps = getStepCount (n);

        // Comparing bytes is stricter than comparing values, as 0.0 and -0.0 differ. It covers all
        // n floats, including those outside the half spectrum.
        auto check =
            [&] (const std::vector<float>& expected, const std::vector<float>& actual, const char* what)
        { EXPECT_EQ (std::memcmp (expected.data(), actual.data(), sizeof (float) * (size_t) n), 0) << what; };

        // Forward, paired and single.
        auto a1 = complexBufferOf (randomSignal (N, 41)), b1 = complexBufferOf (randomSignal (N, 42));
        auto a2 = a1, b2 = b1, s1 = a1, s2 = a1;
        pairedRealFft (n, a1.data(), b1.data(), whole.work.ip, whole.work.w);
        singleRealFft (n, s1.data(), whole.work.ip, whole.work.w);

        // Steps run in ascending order from 0. Paired and single steps alternate on one work
        // object, so two transforms are under way at once and must not disturb each other.
        for (int step = 0; step < steps; ++step)
        {
            // The step functions take -1 for forward and +1 for inverse, the opposite of the sign
            // used by directDft.
            pairedRealFftStep (step, n, -1, a2.data(), b2.data(), stepped.work.ip, stepped.work.w);
            singleRealFftStep (step, n, -1, s2.data(), stepped.work.ip, stepped.work.w);
        }

        check (a1, a2, "paired forward a");
        check (b1, b2, "paired forward b");
        check (s1, s2, "single forward");

        // Inverse of those spectra.
        pairedRealInverse (n, a1.data(), b1.data(), whole.work.ip, whole.work.w);
        singleRealInverse (n, s1.data(), whole.work.ip, whole.work.w);

        for (int step = 0; step < steps; ++step)
        {
            pairedRealFftStep (step, n, +1, a2.data(), b2.data(), stepped.work.ip, stepped.work.w);
            singleRealFftStep (step, n, +1, s2.data(), stepped.work.ip, stepped.work.w);
        }

        check (a1, a2, "paired inverse a");
        check (b1, b2, "paired inverse b");
        check (s1, s2, "single inverse");
    }
}

TEST (EngineFFT, stepCountsFollowTheLevelsAboveTheLeaves)
{
    // The counts fit 15 steps plus one for each factor of four in the leaf count: 2048 has 4
    // leaves and 16 steps, 32768 has 64 leaves and 18 steps. In both cases a leaf spans 512
    // floats.
    EXPECT_EQ (getStepCount (256), 15);
    EXPECT_EQ (getStepCount (2048), 16);
    EXPECT_EQ (getLeafCount (2048), 4);
    EXPECT_EQ (getStepCount (32768), 18);
    EXPECT_EQ (getLeafCount (32768), 64);
}
