/*
 * Compares each vector routine with a plain calculation of one element at a time. makeCases pairs
 * a call with the formula for its result, and the typed tests run all of these pairs in float and
 * double on the random data of Arrays. A copy taken before the call supplies the formula's inputs
 * and shows whether anything outside the requested range, or any source, was changed. Conversion
 * between precisions and the sine and exponential have tests of their own.
 */
#include "platform/VectorOps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <vector>

using VantLib::Platform::VectorOps;

namespace
{
// Lengths around the vector widths and offsets that leave the data unaligned.
const int lengths[] = {1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 31, 33, 100, 1023};
// Counted in elements, so an offset of 1 moves a float pointer by 4 bytes and a double pointer by
// 8.
const int offsets[] = {0, 1, 2, 3};

// Four equally long arrays of random values from -2 to 2. The generator is seeded with the size,
// so a failing combination fails again with the same numbers.
template <typename T>
struct Arrays
{
    explicit Arrays (int size)
    {
        std::mt19937 random (size);
        std::uniform_real_distribution<double> value (-2.0, 2.0);

        for (auto* v : {&dest, &a, &b, &c})
        {
            // The eight extra elements lie behind the range a routine may write, so a write past
            // the end shows up as a changed value.
            v->resize ((size_t) size + 8);

            for (auto& x : *v)
                x = (T) value (random);
        }
    }

    std::vector<T> dest, a, b, c;
};

// One routine together with its reference formula. The formula returns T, so its result is rounded
// to the precision under test.
template <typename T>
struct Case
{
    const char* name;
    // Runs the routine on (dest, a, b, c) with the given length.
    std::function<void (T*, const T*, const T*, const T*, int)> run;
    // The expected value of one element from the elements before the call.
    std::function<T (T, T, T, T)> expected;
};

template <typename T>
std::vector<Case<T>> makeCases()
{
    // The lambdas below take the gain by value, because they are called after this function has
    // returned.
    const T gain = (T) 0.37;

    return {
        {"clear", [] (T* d, const T*, const T*, const T*, int n) { VectorOps::clear (d, n); },
         [] (T, T, T, T) { return T (0); }},
        {"fill", [] (T* d, const T*, const T*, const T*, int n) { VectorOps::fill (d, (T) 1.5, n); },
         [] (T, T, T, T) { return (T) 1.5; }},
        {"copy", [] (T* d, const T* a, const T*, const T*, int n) { VectorOps::copy (d, a, n); },
         [] (T, T a, T, T) { return a; }},
        {"add", [] (T* d, const T* a, const T*, const T*, int n) { VectorOps::add (d, a, n); },
         [] (T d, T a, T, T) { return d + a; }},
        {"add two", [] (T* d, const T* a, const T* b, const T*, int n) { VectorOps::add (d, a, b, n); },
         [] (T, T a, T b, T) { return a + b; }},
        {"scale", [=] (T* d, const T*, const T*, const T*, int n) { VectorOps::scale (d, gain, n); },
         [=] (T d, T, T, T) { return d * gain; }},
        {"scale copy",
         [=] (T* d, const T* a, const T*, const T*, int n) { VectorOps::scale (d, a, gain, n); },
         [=] (T, T a, T, T) { return a * gain; }},
        {"multiply", [] (T* d, const T* a, const T*, const T*, int n) { VectorOps::multiply (d, a, n); },
         [] (T d, T a, T, T) { return d * a; }},
        {"multiply two",
         [] (T* d, const T* a, const T* b, const T*, int n) { VectorOps::multiply (d, a, b, n); },
         [] (T, T a, T b, T) { return a * b; }},
        {"add scaled",
         [=] (T* d, const T* a, const T*, const T*, int n) { VectorOps::addScaled (d, a, gain, n); },
         [=] (T d, T a, T, T) { return d + a * gain; }},
        {"add product",
         [] (T* d, const T* a, const T* b, const T*, int n) { VectorOps::addProduct (d, a, b, n); },
         [] (T d, T a, T b, T) { return d + a * b; }},
        {"scalar multiply-add",
         [=] (T* d, const T* a, const T*, const T* c, int n) { VectorOps::multiplyAdd (d, a, gain, c, n); },
         [=] (T, T a, T, T c) { return a * gain + c; }},
        {"vector multiply-add",
         [] (T* d, const T* a, const T* b, const T* c, int n) { VectorOps::multiplyAdd (d, a, b, c, n); },
         [] (T, T a, T b, T c) { return a * b + c; }},
        // In place: the destination is also the added source.
        {"scalar multiply-add in place",
         [=] (T* d, const T* a, const T*, const T*, int n) { VectorOps::multiplyAdd (d, a, gain, d, n); },
         [=] (T d, T a, T, T) { return a * gain + d; }},
        {"vector multiply-add in place",
         [] (T* d, const T* a, const T* b, const T*, int n) { VectorOps::multiplyAdd (d, a, b, d, n); },
         [] (T d, T a, T b, T) { return a * b + d; }},
    };
}

// Holds no state; it exists so that each typed test can be created once for every type in
// Precisions.
template <typename T>
class VectorOpsTest : public ::testing::Test
{
};

using Precisions = ::testing::Types<float, double>;
TYPED_TEST_SUITE (VectorOpsTest, Precisions);
} // namespace

TYPED_TEST (VectorOpsTest, everyRoutineComputesEachElementAndLeavesTheRestAlone)
{
    using T = TypeParam;
    // Results reach about 6 in size, where neighbouring floats are about 4.8e-7 apart, so this
    // allows some two steps. Exact equality would be too strict: a fused multiply-add rounds once
    // where the formula may round twice.
    const T tolerance = std::is_same_v<T, float> ? (T) 1e-6 : (T) 1e-14;

    for (const auto& testCase : makeCases<T>())
        for (int length : lengths)
            for (int offset : offsets)
            {
                SCOPED_TRACE (std::string (testCase.name) + " length " + std::to_string (length) +
                              " offset " + std::to_string (offset));

                Arrays<T> arrays (length + offset);
                const auto before = arrays;

                // All four pointers move by the same offset, so element i of each array belongs to
                // the same calculation.
                testCase.run (arrays.dest.data() + offset, arrays.a.data() + offset, arrays.b.data() + offset,
                              arrays.c.data() + offset, length);

                for (size_t i = 0; i < arrays.dest.size(); ++i)
                {
                    // With length 5 and offset 3 the arrays have 16 elements: 3 to 7 must hold
                    // results, while 0 to 2 and 8 to 15 must keep their old values.
                    const bool inRange = i >= (size_t) offset && i < (size_t) (offset + length);
                    const T expected =
                        inRange ? testCase.expected (before.dest[i], before.a[i], before.b[i], before.c[i])
                                : before.dest[i];
                    ASSERT_NEAR (arrays.dest[i], expected, tolerance) << "element " << i;
                }

                // Exact comparison, as sources may not be written at all. It holds for the
                // in-place cases too, since their shared array is dest.
                EXPECT_EQ (arrays.a, before.a);
                EXPECT_EQ (arrays.b, before.b);
                EXPECT_EQ (arrays.c, before.c);
            }
}

TYPED_TEST (VectorOpsTest, emptyAndNegativeLengthsChangeNothing)
{
    using T = TypeParam;

    // A negative length must act like zero. Converted to an unsigned count, -1 would become a huge
    // number.
    for (int length : {0, -1, -100})
        for (const auto& testCase : makeCases<T>())
        {
            Arrays<T> arrays (4);
            const auto before = arrays;
            testCase.run (arrays.dest.data(), arrays.a.data(), arrays.b.data(), arrays.c.data(), length);
            EXPECT_EQ (arrays.dest, before.dest) << testCase.name << " length " << length;
        }
}

TEST (VectorOps, convertsBetweenPrecisions)
{
    // The values cover rounding (0.1), a very small number and one close to the largest float. All
    // lie within the float range, so the cast used for comparison is well defined.
    const std::vector<double> source{0.0, -1.0, 0.1, 1.0e-30, 3.0e38, -2.5};
    // The additional last element keeps its 9.0 only if convert stops after the given count.
    std::vector<float> narrowed (source.size() + 1, 9.0f);
    VectorOps::convert (narrowed.data(), source.data(), (int) source.size());

    for (size_t i = 0; i < source.size(); ++i)
        EXPECT_EQ (narrowed[i], (float) source[i]);

    EXPECT_EQ (narrowed.back(), 9.0f);

    std::vector<double> widened (source.size());
    VectorOps::convert (widened.data(), narrowed.data(), (int) source.size());

    for (size_t i = 0; i < source.size(); ++i)
        EXPECT_EQ (widened[i], (double) narrowed[i]);
}

TEST (VectorOps, exponentialAndSineAgreeWithDoublePrecisionToSinglePrecision)
{
    // The sine's arguments span one period, as its callers keep them; the exponential's span the
    // range the modulation's gains use and beyond.
    std::vector<float> sines, exponentials;

    for (int i = 0; i <= 1000; ++i)
    {
        sines.push_back ((float) (i * 6.283185307179586 / 1000.0));
        exponentials.push_back ((float) (-20.0 + i * 0.04));
    }

    // Both routines overwrite their input, so the arguments are kept for the reference values.
    const auto sineArguments = sines;
    const auto exponentialArguments = exponentials;
    VectorOps::sin (sines.data(), (int) sines.size());
    VectorOps::exp (exponentials.data(), (int) exponentials.size());

    for (size_t i = 0; i < sines.size(); ++i)
    {
        // The sine stays within 1, so a fixed tolerance fits. The exponential runs from about 2e-9
        // to 4.9e8, so its tolerance has to grow with the value.
        EXPECT_NEAR (sines[i], std::sin ((double) sineArguments[i]), 1.2e-7) << i;
        const double exponential = std::exp ((double) exponentialArguments[i]);
        EXPECT_NEAR (exponentials[i], exponential, exponential * 1.2e-7) << i;
    }

    // Zero and negative lengths must leave the value alone here as well.
    float untouched = 2.0f;
    VectorOps::exp (&untouched, 0);
    VectorOps::sin (&untouched, -1);
    EXPECT_EQ (untouched, 2.0f);
}
