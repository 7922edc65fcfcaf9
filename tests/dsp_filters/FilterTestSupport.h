#pragma once

#include "dsp_filters/Filter.h"
#include "dsp_filters/PoleZeroLayout.h"

#include <cmath>
#include <complex>
#include <initializer_list>
#include <utility>
#include <vector>

namespace dsp_test
{

constexpr double pi = 3.141592653589793;

/** A full parameter set: the design's defaults with the given ids overwritten. */
inline Dsp::Params paramsFor (Dsp::Filter& filter, std::initializer_list<std::pair<int, double>> values)
{
    filter.findParamIndices();
    auto params = filter.getDefaultParams();

    for (const auto& [id, value] : values)
        params[filter.paramIndex[id]] = value;

    return params;
}

// Analytic magnitudes of bilinear designs. Each transform maps a digital frequency w (radians)
// onto the frequency of the analog prototype, whose band edge lies at 1.

inline double lowPassPrototypeFrequency (double w, double fc)
{
    return std::tan (w / 2.0) / std::tan (pi * fc);
}

inline double highPassPrototypeFrequency (double w, double fc)
{
    return std::tan (pi * fc) / std::tan (w / 2.0);
}

inline double bandPassPrototypeFrequency (double w, double fc, double fw)
{
    const double lower = 2.0 * pi * fc - pi * fw;
    const double upper = lower + 2.0 * pi * fw;
    const double a = std::cos ((upper + lower) / 2.0) / std::cos ((upper - lower) / 2.0);
    const double b = 1.0 / std::tan ((upper - lower) / 2.0);
    return b * (a - std::cos (w)) / std::sin (w);
}

inline double bandStopPrototypeFrequency (double w, double fc, double fw)
{
    return 1.0 / bandPassPrototypeFrequency (w, fc, fw);
}

/** |H|^2 of a Butterworth low pass of order n at prototype frequency omega. */
inline double butterworthPower (double omega, int n)
{
    return 1.0 / (1.0 + std::pow (omega * omega, n));
}

/** |H|^2 of a Butterworth low shelf: gain g dB far below omega = 1, 1 far above. */
inline double butterworthShelfPower (double omega, int n, double gainDb)
{
    const double g = std::pow (std::pow (10.0, gainDb / 20.0), 1.0 / (2.0 * n));
    const double below = std::pow (omega / g, 2.0 * n);
    const double above = std::pow (omega * g, 2.0 * n);
    return std::pow (g, 4.0 * n) * (1.0 + below) / (1.0 + above);
}

/** The Chebyshev polynomial of the first kind T_n(x), by its three-term recursion. */
inline double chebyshevT (int n, double x)
{
    double older = 1.0, previous = x;

    if (n == 0)
        return older;

    for (int i = 2; i <= n; ++i)
    {
        const double next = 2.0 * x * previous - older;
        older = previous;
        previous = next;
    }

    return previous;
}

/** |H|^2 of a Chebyshev I low pass with pass-band ripple r dB, peaking at 1. */
inline double chebyshevIPower (double omega, int n, double rippleDb)
{
    const double e2 = std::pow (10.0, rippleDb / 10.0) - 1.0;
    const double t = chebyshevT (n, omega);
    return 1.0 / (1.0 + e2 * t * t);
}

/** |H|^2 of a Chebyshev II low pass whose stop band from omega = 1 on lies s dB down. */
inline double chebyshevIIPower (double omega, int n, double stopDb)
{
    if (omega == 0.0)
        return 1.0;

    const double e2 = 1.0 / (std::pow (10.0, stopDb / 10.0) - 1.0);
    const double t = chebyshevT (n, 1.0 / omega);
    return e2 * t * t / (1.0 + e2 * t * t);
}

/** The response of an analog layout at s = j omega; zeros at infinity contribute nothing. */
inline std::complex<double> analogResponse (const Dsp::PoleZeroLayout& layout, double omega)
{
    const std::complex<double> s (0.0, omega);
    std::complex<double> h = 1.0;

    auto multiply = [&] (std::complex<double> pole, std::complex<double> zero)
    {
        if (! std::isinf (zero.real()))
            h *= s - zero;

        h /= s - pole;
    };

    for (int i = 0; i < layout.getNumPairs(); ++i)
    {
        multiply (layout[i].poles.first, layout[i].zeros.first);

        if (! layout[i].isSingle())
            multiply (layout[i].poles.second, layout[i].zeros.second);
    }

    return h;
}

inline double decibels (double magnitude)
{
    return 20.0 * std::log10 (magnitude);
}

/** The response of a list of poles and zeros at frequency w (radians), scaled by gain. */
inline std::complex<double> rootResponse (const std::vector<std::complex<double>>& poles,
                                          const std::vector<std::complex<double>>& zeros, double gain,
                                          double w)
{
    const auto z = std::polar (1.0, w);
    std::complex<double> h = gain;

    for (const auto& zero : zeros)
        h *= z - zero;

    for (const auto& pole : poles)
        h /= z - pole;

    return h;
}

/** The DFT of a signal at frequency w (radians per sample). */
inline std::complex<double> dftAt (const std::vector<double>& signal, double w)
{
    std::complex<double> sum;

    for (size_t i = 0; i < signal.size(); ++i)
        sum += signal[i] * std::polar (1.0, -w * static_cast<double> (i));

    return sum;
}

/** A deterministic test signal in -1..1. */
inline std::vector<double> noise (int length, unsigned seed = 1)
{
    std::vector<double> signal (static_cast<size_t> (length));
    unsigned state = seed;

    for (auto& x : signal)
    {
        state = state * 1664525u + 1013904223u;
        x = static_cast<double> (state >> 8) / static_cast<double> (1u << 23) - 1.0;
    }

    return signal;
}

} // namespace dsp_test
