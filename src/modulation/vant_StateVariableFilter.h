#pragma once

#include <juce_core/juce_core.h>

#include <cmath>

namespace juce::dsp
{

/** A topology-preserving (trapezoidal) state-variable filter: the bilinear transform of the
    analog second-order section 1 / (s² + R2 s + 1), with its cut-off pre-warped, computed so that
    its coefficients may change at any sample without a click.

    Several filters can share one set of coefficients (Parameters, reference counted); each filter
    holds only its own state.
*/
template <typename SampleType>
class vant_StateVariableFilter
{
public:
    /** What a filter outputs, from its low-, band- and high-pass signals. */
    enum Type
    {
        lowPass = 0,
        bandPass,
        highPass,
        lowPassMinusHighPass,
        notch,
        allPass,
        lowShelf,
        highShelf,
        normalisedBandPass,
        bell
    };

    /** The coefficients: g = tan (π f / fs), R2 = 1 / Q, h = 1 / (1 + R2 g + g²), and the gain K
        of the shelf and bell types. Any type outside the list outputs silence. */
    struct Parameters : public juce::ReferenceCountedObject
    {
        using Ptr = juce::ReferenceCountedObjectPtr<Parameters>;

        void setCutOffFrequency (double sampleRate, double frequency, SampleType newR2) noexcept
        {
            g = (SampleType) std::tan (juce::MathConstants<double>::pi * frequency / sampleRate);
            R2 = newR2;
            h = (SampleType) 1 / (g * g + R2 * g + (SampleType) 1);
        }

        int type = lowPass;
        SampleType g = 0, R2 = 0, h = 0, K = 0;
    };

    explicit vant_StateVariableFilter (typename Parameters::Ptr sharedParameters) noexcept
        : parameters (std::move (sharedParameters))
    {
    }

    /** Zeroes the two integrator states. */
    void reset() noexcept { s1 = s2 = 0; }

    SampleType processSample (SampleType x) noexcept
    {
        const auto& p = *parameters;

        const SampleType yHP = p.h * (x - p.R2 * s1 - p.g * s1 - s2);
        const SampleType yBP = p.g * yHP + s1;
        s1 = p.g * yHP + yBP;
        const SampleType yLP = p.g * yBP + s2;
        s2 = p.g * yBP + yLP;

        switch (p.type)
        {
            case lowPass:
                return yLP;
            case bandPass:
                return yBP;
            case highPass:
                return yHP;
            case lowPassMinusHighPass:
                return yLP - yHP;
            case notch:
                return yLP + yHP;
            case allPass:
                return yLP + yHP - p.R2 * yBP;
            case lowShelf:
                return x + p.K * yLP;
            case highShelf:
                return x + p.K * yHP;
            case normalisedBandPass:
                return p.R2 * yBP;
            case bell:
                return x + p.K * p.R2 * yBP;
            default:
                return 0;
        }
    }

    const Parameters& getParameters() const noexcept { return *parameters; }

private:
    typename Parameters::Ptr parameters;
    SampleType s1 = 0, s2 = 0;
};

} // namespace juce::dsp
