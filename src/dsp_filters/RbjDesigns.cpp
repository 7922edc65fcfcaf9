/*
 * Turns a parameter set into the six coefficients of one second-order section, using the audio-EQ
 * cookbook formulas. Each calculate first has angleOf check the sample rate and frequency and
 * derive the angle, then computes a bandwidth term and hands the coefficients to the stage. On a
 * refused set it returns false before touching the stage. The positions read from p follow the
 * order of parameterIds in the matching struct, so the two must change together. No state is kept
 * between calls.
 */
#include "dsp_filters/RbjDesigns.h"

#include <cmath>

namespace Dsp::RBJ::Design
{

namespace
{
constexpr double twoPi = 6.283185307179586;

// What every cookbook section starts from.
struct Angle
{
    // Radians per sample at the design frequency, with its cosine and sine.
    double w0, cs, sn;
};

bool angleOf (const Params& p, Angle& angle) noexcept
{
    const double sampleRate = p[0];
    const double frequency = p[1];

    // Written as a negated test so that a NaN in either value is refused too, since comparisons
    // with NaN are false. On refusal the angle stays unset.
    if (! (sampleRate > 0.0 && frequency > 0.0))
        return false;

    // 1000 Hz at 48000 Hz gives w0 = 0.1309, cs = 0.9914 and sn = 0.1305. Below half the sample
    // rate w0 stays under pi, which keeps sn positive.
    angle.w0 = twoPi * frequency / sampleRate;
    angle.cs = std::cos (angle.w0);
    angle.sn = std::sin (angle.w0);
    return true;
}

// The band sections take their octave bandwidth as the cookbook's Q.
double bandAlpha (const Params& p, const Angle& a) noexcept
{
    return a.sn / (2.0 * p[2]);
}

struct Shelf
{
    double A, beta;
};

// A is the square root of the linear gain, hence 40 rather than 20: +12 dB gives A = 1.995 and A *
// A = 3.98. At slope 1 the term with 1 / slope vanishes and beta is sqrt(2A) * sn. Slopes above 0
// and up to 1 keep the value under the root at 2 or more.
Shelf shelfOf (const Params& p, const Angle& a) noexcept
{
    const double A = std::pow (10.0, p[2] / 40.0);
    const double slope = p[3];
    return {A, 2.0 * std::sqrt (A) * (a.sn / 2.0) * std::sqrt ((A + 1.0 / A) * (1.0 / slope - 1.0) + 2.0)};
}

// At the centre the gain is (alpha * A) / (alpha / A) = A * A, and at 0 Hz it is 1. Replacing A by
// 1 / A swaps numerator and denominator, so with the same alpha a cut exactly undoes an equal
// boost.
void peakingSection (BiquadStage& stage, const Angle& a, double A, double alpha) noexcept
{
    stage.setCoefficients (1.0 + alpha / A, -2.0 * a.cs, 1.0 - alpha / A, 1.0 + alpha * A, -2.0 * a.cs,
                           1.0 - alpha * A);
}
} // namespace

bool LowPass::calculate (const Params& p, BiquadStage& stage) noexcept
{
    Angle a;

    if (! angleOf (p, a))
        return false;

    const double alpha = a.sn / (2.0 * p[2]);
    // The denominator goes first, then the numerator, with the leading 1 + alpha not divided out.
    // At 0 Hz both sums are 2 - 2cs, so the gain is 1.
    stage.setCoefficients (1.0 + alpha, -2.0 * a.cs, 1.0 - alpha, (1.0 - a.cs) / 2.0, 1.0 - a.cs,
                           (1.0 - a.cs) / 2.0);
    return true;
}

bool HighPass::calculate (const Params& p, BiquadStage& stage) noexcept
{
    Angle a;

    if (! angleOf (p, a))
        return false;

    const double alpha = a.sn / (2.0 * p[2]);
    // The numerator sums to 0, which blocks 0 Hz; at half the sample rate the gain is 1.
    stage.setCoefficients (1.0 + alpha, -2.0 * a.cs, 1.0 - alpha, (1.0 + a.cs) / 2.0, -(1.0 + a.cs),
                           (1.0 + a.cs) / 2.0);
    return true;
}

bool BandPass1::calculate (const Params& p, BiquadStage& stage) noexcept
{
    Angle a;

    if (! angleOf (p, a))
        return false;

    const double alpha = bandAlpha (p, a);
    const double bandwidth = p[2];
    // The factor cancels the division in bandAlpha, so the outer terms are sn / 2 and -sn / 2
    // whatever the bandwidth; the bandwidth acts through the denominator alone.
    stage.setCoefficients (1.0 + alpha, -2.0 * a.cs, 1.0 - alpha, bandwidth * alpha, 0.0, -bandwidth * alpha);
    return true;
}

bool BandPass2::calculate (const Params& p, BiquadStage& stage) noexcept
{
    Angle a;

    if (! angleOf (p, a))
        return false;

    const double alpha = bandAlpha (p, a);
    stage.setCoefficients (1.0 + alpha, -2.0 * a.cs, 1.0 - alpha, alpha, 0.0, -alpha);
    return true;
}

bool BandStop::calculate (const Params& p, BiquadStage& stage) noexcept
{
    Angle a;

    if (! angleOf (p, a))
        return false;

    const double alpha = bandAlpha (p, a);
    // The numerator's zeros lie on the unit circle at plus and minus w0, so the centre is removed
    // completely.
    stage.setCoefficients (1.0 + alpha, -2.0 * a.cs, 1.0 - alpha, 1.0, -2.0 * a.cs, 1.0);
    return true;
}

bool LowShelf::calculate (const Params& p, BiquadStage& stage) noexcept
{
    Angle a;

    if (! angleOf (p, a))
        return false;

    const auto [A, beta] = shelfOf (p, a);
    // The gain is A * A at 0 Hz and 1 at half the sample rate.
    stage.setCoefficients ((A + 1.0) + (A - 1.0) * a.cs + beta, -2.0 * ((A - 1.0) + (A + 1.0) * a.cs),
                           (A + 1.0) + (A - 1.0) * a.cs - beta, A * ((A + 1.0) - (A - 1.0) * a.cs + beta),
                           2.0 * A * ((A - 1.0) - (A + 1.0) * a.cs),
                           A * ((A + 1.0) - (A - 1.0) * a.cs - beta));
    return true;
}

bool HighShelf::calculate (const Params& p, BiquadStage& stage) noexcept
{
    Angle a;

    if (! angleOf (p, a))
        return false;

    const auto [A, beta] = shelfOf (p, a);
    // The low shelf mirrored in frequency: cs changes sign throughout and both middle coefficients
    // are negated, so the gain of A * A moves to half the sample rate.
    stage.setCoefficients ((A + 1.0) - (A - 1.0) * a.cs + beta, 2.0 * ((A - 1.0) - (A + 1.0) * a.cs),
                           (A + 1.0) - (A - 1.0) * a.cs - beta, A * ((A + 1.0) + (A - 1.0) * a.cs + beta),
                           -2.0 * A * ((A - 1.0) + (A + 1.0) * a.cs),
                           A * ((A + 1.0) + (A - 1.0) * a.cs - beta));
    return true;
}

bool BandShelf::calculate (const Params& p, BiquadStage& stage) noexcept
{
    Angle a;

    if (! angleOf (p, a))
        return false;

    const double A = std::pow (10.0, p[2] / 40.0);
    const double bandwidth = p[3];
    // The ratio w0 / sn is near 1 at low frequencies and grows towards half the sample rate,
    // widening alpha there. Dividing by sn needs an angle strictly between 0 and pi.
    const double alpha = a.sn * std::sinh (0.34657359027997264 * bandwidth * a.w0 / a.sn);
    peakingSection (stage, a, A, alpha);
    return true;
}

bool AllPass::calculate (const Params& p, BiquadStage& stage) noexcept
{
    Angle a;

    if (! angleOf (p, a))
        return false;

    const double alpha = a.sn / (2.0 * p[2]);
    // The numerator is the denominator in reverse order, so the magnitude is 1 at every frequency
    // and only the phase changes.
    stage.setCoefficients (1.0 + alpha, -2.0 * a.cs, 1.0 - alpha, 1.0 - alpha, -2.0 * a.cs, 1.0 + alpha);
    return true;
}

bool PeakVant::calculate (const Params& p, BiquadStage& stage) noexcept
{
    Angle a;

    if (! angleOf (p, a))
        return false;

    const double A = std::pow (10.0, p[2] / 40.0);
    const double alpha = a.sn / (2.0 * p[3]);
    peakingSection (stage, a, A, alpha);
    return true;
}

} // namespace Dsp::RBJ::Design
