/*
 * Computes the low-pass kernels for the raised rate. A stage kernel starts as a tap count from the
 * factor and filter size, gets its cut-off scaled to the raised rate, and is then filled tap by
 * tap as sinc times window. Symmetry around a whole sample makes the delay an exact integer.
 */
#include "oversampling/WindowedSinc.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace VantLib
{
namespace
{
constexpr double pi = 3.141592653589793238;

double windowValue (SincWindow window, int n, int length) noexcept
{
    // The phase runs from 0 at the first tap to 2 pi at the last. For length 5 the middle tap has
    // phase pi, where Blackman gives 0.42 + 0.5 + 0.08 = 1.
    const double phase = 2.0 * pi * n / (length - 1);

    switch (window)
    {
        case SincWindow::hann:
            return 0.5 * (1.0 - std::cos (phase));
        case SincWindow::hamming:
            return 0.54 - 0.46 * std::cos (phase);
        case SincWindow::blackman:
        default:
            return 0.42 - 0.5 * std::cos (phase) + 0.08 * std::cos (2.0 * phase);
    }
}
} // namespace

template <typename T>
void designWindowedSinc (T* out, int length, SincWindow window, double b)
{
    if (length < 3)
        return;

    const double centre = (length - 1) / 2.0;

    for (int n = 0; n < length; ++n)
    {
        const double x = n - centre;
        // At the centre the quotient would be 0 / 0, so its limit 2b is used.
        const double sinc = x == 0.0 ? 2.0 * b : std::sin (2.0 * pi * b * x) / (pi * x);
        out[n] =
            static_cast<T> (static_cast<float> (sinc)) * static_cast<T> (windowValue (window, n, length));
    }
}

int getStageKernelLength (int factor, int bandlimitFilterSize) noexcept
{
    // The 64-bit product keeps an oversized request from wrapping into a plausible length before
    // the range test.
    const auto length = static_cast<int64_t> (factor) * bandlimitFilterSize;
    return length >= 3 && length <= std::numeric_limits<int>::max() ? static_cast<int> (length) : 0;
}

template <typename T>
int designStageKernel (T* out, int length, int factor, double cutOffNyquist)
{
    if (length < 3 || factor < 1)
        return -1;

    // Cut-off 1.0 at factor 4 gives 0.125 cycles per raised sample, which is 24 kHz at 192 kHz.
    const double b = 0.5 * cutOffNyquist / factor;

    if (length % 2 != 0)
    {
        designWindowedSinc (out, length, SincWindow::blackman, b);
        return (length - 1) / 2;
    }

    // For length 8 the other 7 taps are centred on their index 3, which is index 4 of out and
    // equals length / 2.
    out[0] = T (0);
    designWindowedSinc (out + 1, length - 1, SincWindow::blackman, b);
    return length / 2;
}

template void designWindowedSinc<float> (float*, int, SincWindow, double);
template void designWindowedSinc<double> (double*, int, SincWindow, double);
template int designStageKernel<float> (float*, int, int, double);
template int designStageKernel<double> (double*, int, int, double);

} // namespace VantLib
