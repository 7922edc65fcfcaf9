/*
 * Carries the poles and zeros of an analog prototype over to the z-plane. The low-pass and
 * high-pass transforms map value by value through mapBilinear, while the band transforms solve a
 * quadratic that gives two digital values for each analog one. Each transform then sets the
 * frequency and gain at which the result is to be normalised. The digital layout is reset before
 * the analog one is read, so the two must be different objects.
 */
#include "dsp_filters/DigitalTransforms.h"

#include <cmath>

namespace Dsp
{

namespace
{
constexpr double transformPi = 3.141592653589793;

// Zeros at infinity need their own branch in each mapping, because the bilinear quotient would
// become infinity over infinity, which is not a number.
bool isInfinite (Complex c) noexcept
{
    return c == infinity();
}

// The band edges in radians, kept off 0 and pi.
struct BandEdges
{
    BandEdges (double fc, double fw) noexcept
    {
        const double ww = 2.0 * transformPi * fw;
        lower = 2.0 * transformPi * fc - ww / 2.0;
        // Taken before the clamps, so a lower edge below 0 does not shift the upper one: fc 0.05
        // and fw 0.2 give -0.314 and 0.942, and only the first is moved, to 1e-8.
        upper = lower + ww;

        if (lower < 1.0e-8)
            lower = 1.0e-8;

        if (upper > transformPi - 1.0e-8)
            upper = transformPi - 1.0e-8;
    }

    double lower, upper;
};

bool isConjugate (const ComplexPair& pair) noexcept
{
    return pair.second == std::conj (pair.first);
}

template <typename MapPoint>
void mapBilinear (PoleZeroLayout& digital, const PoleZeroLayout& analog, MapPoint map) noexcept
{
    digital.reset();

    for (int i = 0; i < analog.getNumPairs(); ++i)
    {
        const auto& pair = analog[i];

        if (pair.isSingle())
            digital.addSingle (map (pair.poles.first), map (pair.zeros.first));
        else if (isConjugate (pair.poles) && isConjugate (pair.zeros))
            digital.addConjugatePairs (map (pair.poles.first), map (pair.zeros.first));
        else
            digital.addPair (map (pair.poles.first), map (pair.poles.second), map (pair.zeros.first),
                             map (pair.zeros.second));
    }
}

// Takes x through the bilinear transform to c, then solves the low-pass to band-pass quadratic for
// its two roots. With x = 0, c is 1 and the roots are a ± sqrt (a^2 - 1), on the unit circle at
// the angle whose cosine is a: the band's centre. Infinity goes to both ends of the spectrum, z =
// -1 and z = 1.
class BandPassMapping
{
public:
    explicit BandPassMapping (const BandEdges& edges) noexcept
    {
        const double a =
            std::cos ((edges.upper + edges.lower) * 0.5) / std::cos ((edges.upper - edges.lower) * 0.5);
        b = 1.0 / std::tan ((edges.upper - edges.lower) * 0.5);
        a2 = a * a;
        b2 = b * b;
        ab2 = 2.0 * a * b;
    }

    ComplexPair map (Complex x) const noexcept
    {
        if (isInfinite (x))
            return {-1.0, 1.0};

        const Complex c = (1.0 + x) / (1.0 - x);
        const double k = b2 * (a2 - 1.0);
        const Complex v = std::sqrt ((4.0 * (k + 1.0) * c + 8.0 * (k - 1.0)) * c + 4.0 * (k + 1.0));
        const Complex u = ab2 * c + ab2 - v;
        const Complex w = ab2 * c + ab2 + v;
        const Complex den = 2.0 * (b - 1.0) * c + 2.0 * (1.0 + b);
        return {u / den, w / den};
    }

private:
    double b, a2, b2, ab2;
};

class BandStopMapping
{
public:
    explicit BandStopMapping (const BandEdges& edges) noexcept
    {
        a = std::cos ((edges.upper + edges.lower) * 0.5) / std::cos ((edges.upper - edges.lower) * 0.5);
        b = std::tan ((edges.upper - edges.lower) * 0.5);
        a2 = a * a;
        b2 = b * b;
    }

    ComplexPair map (Complex x) const noexcept
    {
        // The limit of the quotient at infinity is -1, which puts the two zeros on the unit circle
        // at the centre of the stopped band.
        const Complex c = isInfinite (x) ? Complex (-1.0) : (1.0 + x) / (1.0 - x);
        const Complex u =
            std::sqrt ((4.0 * (b2 + a2 - 1.0) * c + 8.0 * (b2 - a2 + 1.0)) * c + 4.0 * (a2 + b2 - 1.0));
        const Complex v = -0.5 * u + a - a * c;
        const Complex w = 0.5 * u + a - a * c;
        const Complex den = (b + 1.0) + (b - 1.0) * c;
        return {w / den, v / den};
    }

private:
    double a, b, a2, b2;
};
} // namespace

void transformLowPass (PoleZeroLayout& digital, const PoleZeroLayout& analog, double fc) noexcept
{
    // Pre-warping makes the cutoff land exactly: at fc 0.25, f is 1 and the analog edge j maps to
    // j, a quarter of the sample rate.
    const double f = std::tan (transformPi * fc);

    mapBilinear (digital, analog,
                 [f] (Complex c) { return isInfinite (c) ? Complex (-1.0) : (1.0 + f * c) / (1.0 - f * c); });

    digital.setNormal (analog.getNormalW(), analog.getNormalGain());
}

void transformHighPass (PoleZeroLayout& digital, const PoleZeroLayout& analog, double fc) noexcept
{
    const double f = 1.0 / std::tan (transformPi * fc);

    mapBilinear (digital, analog,
                 [f] (Complex c) { return isInfinite (c) ? Complex (1.0) : -(1.0 + f * c) / (1.0 - f * c); });

    // The negated map mirrors the spectrum, so a prototype normalised at DC is normalised here at
    // pi.
    digital.setNormal (transformPi - analog.getNormalW(), analog.getNormalGain());
}

void transformBandPass (PoleZeroLayout& digital, const PoleZeroLayout& analog, double fc, double fw) noexcept
{
    const BandEdges edges (fc, fw);
    const BandPassMapping mapping (edges);

    digital.reset();

    // Only the first value of a pair is mapped, as the images of its conjugate are the conjugates
    // of its images. A pair must therefore be single or conjugate.
    for (int i = 0; i < analog.getNumPairs(); ++i)
    {
        const auto& pair = analog[i];
        const auto poles = mapping.map (pair.poles.first);
        const auto zeros = mapping.map (pair.zeros.first);

        if (pair.isSingle())
        {
            digital.addPair (poles.first, poles.second, zeros.first, zeros.second);
        }
        else
        {
            digital.addConjugatePairs (poles.first, zeros.first);
            digital.addConjugatePairs (poles.second, zeros.second);
        }
    }

    const double wn = analog.getNormalW();
    // For a prototype normalised at DC this is the geometric mean of the warped edges: 1.257 and
    // 1.885 have half-angle tangents 0.727 and 1.376, whose product 1 gives pi / 2.
    const double normalW =
        2.0 *
        std::atan (std::sqrt (std::tan ((edges.upper + wn) * 0.5) * std::tan ((edges.lower + wn) * 0.5)));
    digital.setNormal (normalW, analog.getNormalGain());
}

void transformBandStop (PoleZeroLayout& digital, const PoleZeroLayout& analog, double fc, double fw) noexcept
{
    const BandEdges edges (fc, fw);
    const BandStopMapping mapping (edges);

    digital.reset();

    for (int i = 0; i < analog.getNumPairs(); ++i)
    {
        const auto& pair = analog[i];
        const auto poles = mapping.map (pair.poles.first);
        auto zeros = mapping.map (pair.zeros.first);

        if (pair.isSingle())
        {
            digital.addPair (poles.first, poles.second, zeros.first, zeros.second);
        }
        else
        {
            if (zeros.second == zeros.first)
                zeros.second = std::conj (zeros.first);

            digital.addConjugatePairs (poles.first, zeros.first);
            digital.addConjugatePairs (poles.second, zeros.second);
        }
    }

    // Normalises in the pass band, at whichever end lies farther from the stopped centre: fc 0.1
    // uses pi, fc 0.4 uses DC.
    digital.setNormal (fc < 0.25 ? transformPi : 0.0, analog.getNormalGain());
}

} // namespace Dsp
