#include "dsp_filters/EllipticPrototype.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace Dsp::Elliptic
{

namespace
{
constexpr double ellipticPi = 3.141592653589793;
constexpr double ellipticTwoPi = 2.0 * ellipticPi;

// The characteristic polynomial of order n is squared, so its working arrays run to index 2n;
// 1-based lists need one more entry.
constexpr int workSize = 2 * maxOrder + 2;
using WorkArray = std::array<double, workSize>;

// Bairstow's iteration converges in a handful of steps for every order and parameter in range;
// the cap only keeps values that are not finite from looping for ever.
constexpr int maxBairstowIterations = 500;

struct Factor
{
    double p, q;
};

// The theta series of the Jacobi elliptic sine, up to a constant factor. Transition widths in
// range need about thirty terms; the cap only bounds the work for a modulus at or next to 1.
constexpr int maxSeriesTerms = 1000;

class NomeSeries
{
public:
    NomeSeries (double completeK, double nome) noexcept
        : k (completeK)
        , q (nome)
    {
    }

    double operator() (double u) const noexcept
    {
        const double v = ellipticPi * 0.5 * u / k;
        double sum = 0.0;

        for (int j = 0; j < maxSeriesTerms; ++j)
        {
            const double w = std::pow (q, j + 0.5);
            sum += w * std::sin ((2 * j + 1) * v) / (1.0 - w * w);

            if (! (w >= 1.0e-7))
                break;
        }

        return sum;
    }

private:
    double k, q;
};

/** b[0..count] (lowest power first) becomes the product of (x + roots[i]) for i = 1..count. */
void productOfLinearFactors (WorkArray& b, const WorkArray& roots, int count) noexcept
{
    b.fill (0.0);
    b[0] = roots[1];
    b[1] = 1.0;

    for (int j = 2; j <= count; ++j)
    {
        b[j] = b[j - 1];

        for (int i = j - 1; i >= 1; --i)
            b[i] = b[i - 1] + roots[j] * b[i];

        b[0] *= roots[j];
    }
}

/** Splits a[0..t] (highest power first) into quadratic factors x^2 + p x + q, and, for an odd t,
    the root of the last linear factor. Returns false when an iteration does not converge. */
bool bairstowFactor (WorkArray& a, int t, Factor* factors, int& numFactors, double& realRoot) noexcept
{
    WorkArray b{}, c{};

    for (int i = 1; i <= t; ++i)
        a[i] /= a[0];

    a[0] = 1.0;
    b[0] = c[0] = 1.0;
    numFactors = 0;

    while (t > 2)
    {
        double p0 = 0.0, q0 = 0.0;
        int iterations = 0;

        for (;;)
        {
            if (++iterations > maxBairstowIterations)
                return false;

            b[1] = a[1] - p0;
            c[1] = b[1] - p0;

            for (int i = 2; i <= t; ++i)
                b[i] = a[i] - p0 * b[i - 1] - q0 * b[i - 2];

            for (int i = 2; i < t; ++i)
                c[i] = b[i] - p0 * c[i - 1] - q0 * c[i - 2];

            double x4 = c[t - 2] * c[t - 2] + c[t - 3] * (b[t - 1] - c[t - 1]);

            if (x4 == 0.0)
                x4 = 0.001;

            const double dp = (b[t - 1] * c[t - 2] - b[t] * c[t - 3]) / x4;
            const double dq = (b[t] * c[t - 2] - b[t - 1] * (c[t - 1] - b[t - 1])) / x4;
            p0 += dp;
            q0 += dq;

            if (std::abs (dp + dq) < 1.0e-6)
                break;
        }

        factors[numFactors++] = {p0, q0};

        a[1] -= p0;
        t -= 2;

        for (int i = 2; i <= t; ++i)
            a[i] -= p0 * a[i - 1] + q0 * a[i - 2];
    }

    realRoot = 0.0;

    if (t == 2)
        factors[numFactors++] = {a[1], a[2]};
    else if (t == 1)
        realRoot = -a[1];

    return true;
}
} // namespace

double ellipticK (double k) noexcept
{
    double a = 1.0;
    double b = std::sqrt (1.0 - k * k);
    double c = a - b;
    double previous;

    do
    {
        previous = c;
        c = (a - b) / 2.0;
        const double mean = (a + b) / 2.0;
        b = std::sqrt (a * b);
        a = mean;
    } while (c < previous);

    return ellipticPi / (2.0 * a);
}

bool designAnalogLowPass (PoleZeroLayout& layout, int n, double rippleDb, double transitionWidth) noexcept
{
    if (n < 1 || n > maxOrder)
        return false;

    layout.reset();

    const double fb = 1.0 / ellipticTwoPi;
    const double fbb = fb * fb;

    const double eps = std::sqrt (std::pow (10.0, rippleDb / 10.0) - 1.0);
    const double xi = 5.0 * std::exp (transitionWidth - 1.0) + 1.0;
    const double K = ellipticK (1.0 / xi);
    const double Kprime = ellipticK (std::sqrt (1.0 - 1.0 / (xi * xi)));
    const NomeSeries nomeSeries (K, std::exp (-ellipticPi * Kprime / K));

    // Zeros of the stop band (1-based, in rad/s).
    WorkArray zeros{};
    const int ni = n % 2 != 0 ? 0 : 1;

    for (int i = 1; i <= n / 2; ++i)
    {
        const double u = (2 * i - ni) * K / n;
        zeros[static_cast<size_t> (i)] = 1.0 / (nomeSeries (u) * ellipticTwoPi / K);
    }

    const int nin = n % 2;
    const int h = n / 2;
    const int m = nin + 2 * h;
    const int em = 2 * (m / 2);

    WorkArray z1{};

    for (int i = 1; i <= h; ++i)
    {
        const double zero = zeros[static_cast<size_t> (h + 1 - i)];
        z1[static_cast<size_t> (i)] = std::sqrt (1.0 - 1.0 / (zero * zero));
    }

    // The numerator of the characteristic function, its even part squared.
    WorkArray s1{}, b{}, a{}, c{}, d{};

    if (nin == 1)
        s1[1] = 1.0;

    for (int i = 1 + nin; i <= nin + h; ++i)
        s1[static_cast<size_t> (i)] = s1[static_cast<size_t> (i + h)] = z1[static_cast<size_t> (i - nin)];

    productOfLinearFactors (b, s1, m);

    for (int i = 0; i <= em; i += 2)
        a[static_cast<size_t> (i)] = eps * b[static_cast<size_t> (i)];

    for (int i = 0; i <= 2 * em; i += 2)
    {
        const int first = i < em + 2 ? 0 : i - em;
        const int last = i < em + 2 ? i : em;
        double sum = 0.0;

        for (int j = first; j <= last; j += 2)
            sum += a[static_cast<size_t> (j)] * a[static_cast<size_t> (i - j)] * std::pow (10.0, m - i / 2);

        c[static_cast<size_t> (i)] = sum;
    }

    // Its denominator.
    s1.fill (0.0);

    if (nin == 1)
        s1[1] = -10.0;

    for (int i = 1 + nin; i <= nin + h; ++i)
    {
        const double z = z1[static_cast<size_t> (i - nin)];
        s1[static_cast<size_t> (i)] = s1[static_cast<size_t> (i + h)] = -10.0 * z * z;
    }

    productOfLinearFactors (b, s1, m);
    const double sign = nin == 1 ? -1.0 : 1.0;

    for (int k = 0; k <= m; ++k)
        d[static_cast<size_t> (2 * k)] = sign * b[static_cast<size_t> (k)];

    if (m > em)
        c[static_cast<size_t> (2 * m)] = 0.0;

    for (int i = 0; i <= 2 * m; i += 2)
        a[static_cast<size_t> (m - i / 2)] = c[static_cast<size_t> (i)] + d[static_cast<size_t> (i)];

    Factor factors[maxOrder / 2 + 1];
    int numFactors = 0;
    double realRoot = 0.0;

    if (! bairstowFactor (a, m, factors, numFactors, realRoot))
        return false;

    for (int r = 0; r < numFactors && r < em / 2; ++r)
    {
        const double fp = factors[r].p / 10.0;
        const double fq = factors[r].q / 100.0;
        const double dd = 1.0 + fp + fq;
        const double bq = (1.0 + fp / 2.0) * fbb / dd;
        const double zf = fb / std::pow (dd, 0.25);
        const double zq = 1.0 / std::sqrt (std::abs (2.0 * (1.0 - bq / (zf * zf))));
        const double zw = ellipticTwoPi * zf;
        const Complex pole (-0.5 * zw / zq, 0.5 * std::sqrt (std::abs (zw * zw / (zq * zq) - 4.0 * zw * zw)));
        layout.addConjugatePairs (pole, {0.0, zeros[static_cast<size_t> (r + 1)]});
    }

    if (realRoot != 0.0)
        layout.addSingle (-ellipticTwoPi * std::sqrt (fbb / (0.1 * realRoot - 1.0)), infinity());

    // At the narrowest transitions and the highest orders the factors lose their precision and a
    // pole can land on the imaginary axis: an oscillator, not a filter.
    for (int i = 0; i < layout.getNumPairs(); ++i)
        if (! (layout[i].poles.first.real() < 0.0))
            return false;

    layout.setNormal (0.0, n % 2 != 0 ? 1.0 : std::pow (10.0, -rippleDb / 20.0));
    return true;
}

} // namespace Dsp::Elliptic
