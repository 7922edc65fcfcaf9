/*
 * Puts one set of element-wise array operations in front of JUCE's vector routines and fills the
 * gaps with plain loops. The wrappers test the count before they call JUCE, while the loops need
 * no test because they do not run for a count below 1. The functions hold no state and do not
 * depend on each other. The templates are defined here and not in the header, so the
 * instantiations at the end decide which element types other source files can link to.
 */
#include "platform/VectorOps.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

namespace VantLib::Platform
{
namespace
{
using FVO = juce::FloatVectorOperations;

// Going from float to double is exact; going from double to float rounds each value to the nearest
// float, which keeps about seven significant digits.
template <typename Dest, typename Source>
void convertValues (Dest* dest, const Source* src, int numValues) noexcept
{
    for (int i = 0; i < numValues; ++i)
        dest[i] = static_cast<Dest> (src[i]);
}
} // namespace

template <typename T>
void VectorOps::clear (T* dest, int numValues) noexcept
{
    // A negative count must not reach JUCE, where it could be converted to a huge unsigned size.
    // The other wrappers test the count for the same reason.
    if (numValues > 0)
        FVO::clear (dest, numValues);
}

// T is deduced from both the pointer and the value, so they must agree: a float array with the
// value 0.0 does not compile, while 0.0f does. The gain arguments below follow the same rule.
template <typename T>
void VectorOps::fill (T* dest, T value, int numValues) noexcept
{
    if (numValues > 0)
        FVO::fill (dest, value, numValues);
}

template <typename T>
void VectorOps::copy (T* dest, const T* src, int numValues) noexcept
{
    if (numValues > 0)
        FVO::copy (dest, src, numValues);
}

void VectorOps::convert (float* dest, const double* src, int numValues) noexcept
{
    convertValues (dest, src, numValues);
}

void VectorOps::convert (double* dest, const float* src, int numValues) noexcept
{
    convertValues (dest, src, numValues);
}

template <typename T>
void VectorOps::add (T* dest, const T* src, int numValues) noexcept
{
    if (numValues > 0)
        FVO::add (dest, src, numValues);
}

template <typename T>
void VectorOps::add (T* dest, const T* a, const T* b, int numValues) noexcept
{
    if (numValues > 0)
        FVO::add (dest, a, b, numValues);
}

template <typename T>
void VectorOps::scale (T* dest, T gain, int numValues) noexcept
{
    // The type of the second argument picks JUCE's overload: a plain value scales every element, a
    // pointer multiplies element by element.
    if (numValues > 0)
        FVO::multiply (dest, gain, numValues);
}

template <typename T>
void VectorOps::scale (T* dest, const T* src, T gain, int numValues) noexcept
{
    // JUCE names the out-of-place form differently; src stays unchanged unless it is also dest.
    if (numValues > 0)
        FVO::copyWithMultiply (dest, src, gain, numValues);
}

template <typename T>
void VectorOps::multiply (T* dest, const T* src, int numValues) noexcept
{
    if (numValues > 0)
        FVO::multiply (dest, src, numValues);
}

template <typename T>
void VectorOps::multiply (T* dest, const T* a, const T* b, int numValues) noexcept
{
    if (numValues > 0)
        FVO::multiply (dest, a, b, numValues);
}

template <typename T>
void VectorOps::addScaled (T* dest, const T* src, T gain, int numValues) noexcept
{
    // With a plain value as third argument JUCE scales src before adding it; addProduct reaches
    // the overload that takes a second array through the same name.
    if (numValues > 0)
        FVO::addWithMultiply (dest, src, gain, numValues);
}

template <typename T>
void VectorOps::addProduct (T* dest, const T* a, const T* b, int numValues) noexcept
{
    if (numValues > 0)
        FVO::addWithMultiply (dest, a, b, numValues);
}

// JUCE has no three-operand multiply-add; plain loops that the compiler vectorises.
template <typename T>
void VectorOps::multiplyAdd (T* dest, const T* a, T gain, const T* c, int numValues) noexcept
{
    // Each element is read before its own slot is written and no other slot is touched, so dest
    // may be a or c. With a[i] = 2, gain = 0.5 and c[i] = 3 the result is 4.
    for (int i = 0; i < numValues; ++i)
        dest[i] = a[i] * gain + c[i];
}

template <typename T>
void VectorOps::multiplyAdd (T* dest, const T* a, const T* b, const T* c, int numValues) noexcept
{
    // Here the factor changes per element, and dest may be any one of the three sources for the
    // same reason.
    for (int i = 0; i < numValues; ++i)
        dest[i] = a[i] * b[i] + c[i];
}

void VectorOps::exp (float* values, int numValues) noexcept
{
    // The float overload of std::exp is chosen, so nothing passes through double. Inputs above
    // about 88.7 overflow to infinity, and very negative ones fade to 0.
    for (int i = 0; i < numValues; ++i)
        values[i] = std::exp (values[i]);
}

void VectorOps::sin (float* values, int numValues) noexcept
{
    // Arguments are in radians; an infinite one gives NaN.
    for (int i = 0; i < numValues; ++i)
        values[i] = std::sin (values[i]);
}

// Each line makes the compiler emit one template for the type T. A template added to the struct
// needs a line here too, or its use from another source file fails at link time. The convert, exp
// and sin functions are not templates and so are not listed.
#define TOVI_VECTOR_OPS_INSTANTIATE(T)                                                                       \
    template void VectorOps::clear (T*, int) noexcept;                                                       \
    template void VectorOps::fill (T*, T, int) noexcept;                                                     \
    template void VectorOps::copy (T*, const T*, int) noexcept;                                              \
    template void VectorOps::add (T*, const T*, int) noexcept;                                               \
    template void VectorOps::add (T*, const T*, const T*, int) noexcept;                                     \
    template void VectorOps::scale (T*, T, int) noexcept;                                                    \
    template void VectorOps::scale (T*, const T*, T, int) noexcept;                                          \
    template void VectorOps::multiply (T*, const T*, int) noexcept;                                          \
    template void VectorOps::multiply (T*, const T*, const T*, int) noexcept;                                \
    template void VectorOps::addScaled (T*, const T*, T, int) noexcept;                                      \
    template void VectorOps::addProduct (T*, const T*, const T*, int) noexcept;                              \
    template void VectorOps::multiplyAdd (T*, const T*, T, const T*, int) noexcept;                          \
    template void VectorOps::multiplyAdd (T*, const T*, const T*, const T*, int) noexcept;

// One expansion per element type; these are the two types that JUCE's floating-point routines
// accept.
TOVI_VECTOR_OPS_INSTANTIATE (float)
TOVI_VECTOR_OPS_INSTANTIATE (double)

#undef TOVI_VECTOR_OPS_INSTANTIATE

} // namespace VantLib::Platform
