#pragma once

namespace VantLib::Platform
{

/** The vector routines every DSP part of the plug-in uses.

    Each is available for float and for double (T). Every function works element by element on
    numValues elements; numValues < 1 does nothing. Unless a function says otherwise, the
    destination may be one of its sources (the operation then runs in place), but the arrays must
    not overlap in any other way. None of them allocates, locks or throws: all are safe on the
    audio thread.
*/
struct VectorOps
{
    /** dest[i] = 0 */
    template <typename T>
    static void clear (T* dest, int numValues) noexcept;

    /** dest[i] = value */
    template <typename T>
    static void fill (T* dest, T value, int numValues) noexcept;

    /** dest[i] = src[i]; the arrays must not overlap at all. */
    template <typename T>
    static void copy (T* dest, const T* src, int numValues) noexcept;

    /** dest[i] = src[i], converted between float and double. */
    static void convert (float* dest, const double* src, int numValues) noexcept;
    static void convert (double* dest, const float* src, int numValues) noexcept;

    /** dest[i] += src[i] */
    template <typename T>
    static void add (T* dest, const T* src, int numValues) noexcept;

    /** dest[i] = a[i] + b[i] */
    template <typename T>
    static void add (T* dest, const T* a, const T* b, int numValues) noexcept;

    /** dest[i] *= gain */
    template <typename T>
    static void scale (T* dest, T gain, int numValues) noexcept;

    /** dest[i] = src[i] * gain */
    template <typename T>
    static void scale (T* dest, const T* src, T gain, int numValues) noexcept;

    /** dest[i] *= src[i] */
    template <typename T>
    static void multiply (T* dest, const T* src, int numValues) noexcept;

    /** dest[i] = a[i] * b[i] */
    template <typename T>
    static void multiply (T* dest, const T* a, const T* b, int numValues) noexcept;

    /** dest[i] += src[i] * gain */
    template <typename T>
    static void addScaled (T* dest, const T* src, T gain, int numValues) noexcept;

    /** dest[i] += a[i] * b[i] */
    template <typename T>
    static void addProduct (T* dest, const T* a, const T* b, int numValues) noexcept;

    /** Scalar multiply-add: dest[i] = a[i] * gain + c[i] */
    template <typename T>
    static void multiplyAdd (T* dest, const T* a, T gain, const T* c, int numValues) noexcept;

    /** Vector multiply-add: dest[i] = a[i] * b[i] + c[i] */
    template <typename T>
    static void multiplyAdd (T* dest, const T* a, const T* b, const T* c, int numValues) noexcept;

    /** values[i] = e^values[i], in place, to full single precision. */
    static void exp (float* values, int numValues) noexcept;

    /** values[i] = sin (values[i]), in place, to full single precision. Callers keep the
        arguments reduced to one period, where the single-precision sine is at its most accurate. */
    static void sin (float* values, int numValues) noexcept;
};

} // namespace VantLib::Platform
