#pragma once

namespace VantLib
{

/** The windows designWindowedSinc offers. */
enum class SincWindow
{
    blackman = 1,
    hann = 2,
    hamming = 3
};

/** Writes `length` taps of a windowed-sinc low-pass with cut-off b (cycles per sample), centred
    on (length - 1) / 2. The taps are not normalised: the windowed sinc's DC gain is close to 1.

    Both precisions take the sinc at single precision, so float and double kernels agree. Lengths
    below 3 have no window (its denominator would be 0) and leave `out` untouched.
*/
template <typename T>
void designWindowedSinc (T* out, int length, SincWindow window, double b);

/** The number of taps of a stage kernel, factor x bandlimitFilterSize, or 0 when that leaves
    nothing to design (fewer than 3 taps, or more than an int holds). */
int getStageKernelLength (int factor, int bandlimitFilterSize) noexcept;

/** The low-pass both oversampling generations run at the raised rate: a Blackman-windowed sinc
    with its cut-off at cutOffNyquist times the host Nyquist frequency, `factor` times the host
    rate. An even length keeps tap 0 at 0 and designs the other taps, so that the centre falls on
    a whole sample.

    Returns the group delay in raised-rate samples, or -1 (nothing written) for a length below 3.
*/
template <typename T>
int designStageKernel (T* out, int length, int factor, double cutOffNyquist);

} // namespace VantLib
