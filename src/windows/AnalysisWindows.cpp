#include "windows/AnalysisWindows.h"

#include <array>
#include <cmath>

namespace VantLib
{
namespace
{
constexpr float twoPi = 6.2831855f;

/** w(u) = terms[0] + terms[1] cos (2 pi u) + terms[2] cos (4 pi u) + ..., up to the first zero
    term, with u = (position + offset) x step. */
struct CosineSum
{
    const char* name;
    float amplitudeCorrection;
    float offset;
    // Hann and Hamming compute the angle as (2 pi k position) x step rather than
    // 2 pi k (position x step); the two round differently, and each window keeps its values.
    bool stepLast;
    std::array<float, 4> terms;
};

// One row per CosineSumShape, in its order.
// clang-format off
constexpr CosineSum cosineSums[] = {
    // name             correction  offset stepLast terms
    {"Blackman Harris", 2.7874565f, 0.5f,  false,   {0.35875f, -0.48829f, 0.14128f, -0.01168f}},
    {"Hann",            2.0f,       0.0f,  true,    {0.5f, -0.5f}},
    {"Hamming",         1.8518518f, 0.0f,  true,    {0.54f, -0.46f}},
    {"Blackman",        2.3809524f, 0.0f,  false,   {0.42f, -0.5f, 0.08f}},
};
// clang-format on

constexpr const CosineSum& cosineSumOf (CosineSumShape shape)
{
    return cosineSums[static_cast<size_t> (shape)];
}

float valueOf (const CosineSum& sum, float position, float step)
{
    const float shifted = position + sum.offset;
    float w = sum.terms[0];

    for (size_t k = 1; k < sum.terms.size() && sum.terms[k] != 0.0f; ++k)
    {
        const float kTwoPi = static_cast<float> (k) * twoPi;
        const float angle = sum.stepLast ? kTwoPi * shifted * step : kTwoPi * (shifted * step);
        w += sum.terms[k] * std::cos (angle);
    }

    return w;
}

void fillAll (juce::AudioBuffer<float>& buffer, float value)
{
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (channel), value, buffer.getNumSamples());
}
} // namespace

template <typename Operation>
void AbstractWindow::forEachSample (juce::AudioBuffer<float>& buffer, Operation operation) const
{
    const int numChannels = buffer.getNumChannels();
    const int numSamples = buffer.getNumSamples();

    if (numChannels <= 0)
        return;

    if (numSamples < 1)
    {
        buffer.setNotClear();
        return;
    }

    const float step = 1.0f / static_cast<float> (numSamples - 1);

    for (int channel = 0; channel < numChannels; ++channel)
    {
        auto* samples = buffer.getWritePointer (channel);

        for (int j = 0; j < numSamples; ++j)
            samples[j] = operation (samples[j], static_cast<float> (j), step);
    }
}

void AbstractWindow::applyTo (juce::AudioBuffer<float>& buffer) const
{
    forEachSample (buffer,
                   [this] (float x, float position, float step) { return windowValue (x, position, step); });
}

void AbstractWindow::fillInverted (juce::AudioBuffer<float>& buffer) const
{
    forEachSample (buffer, [this] (float, float position, float step)
                   { return 1.0f - windowValue (1.0f, position, step); });
}

void AbstractWindow::fillWith (juce::AudioBuffer<float>& buffer) const
{
    forEachSample (buffer,
                   [this] (float, float position, float step) { return windowValue (1.0f, position, step); });
}

template <CosineSumShape shape>
float CosineSumWindow<shape>::getAmplitudeCorrection() const
{
    return cosineSumOf (shape).amplitudeCorrection;
}

template <CosineSumShape shape>
juce::String CosineSumWindow<shape>::getName() const
{
    return cosineSumOf (shape).name;
}

template <CosineSumShape shape>
float CosineSumWindow<shape>::windowValue (float x, float position, float step) const
{
    return x * valueOf (cosineSumOf (shape), position, step);
}

template class CosineSumWindow<CosineSumShape::blackmanHarris>;
template class CosineSumWindow<CosineSumShape::hann>;
template class CosineSumWindow<CosineSumShape::hamming>;
template class CosineSumWindow<CosineSumShape::blackman>;

void RectangularWindow::fillInverted (juce::AudioBuffer<float>& buffer) const
{
    fillAll (buffer, 0.0f);
}

void RectangularWindow::fillWith (juce::AudioBuffer<float>& buffer) const
{
    fillAll (buffer, 1.0f);
}

namespace
{
// Built during static initialisation and kept to the end of the process, so that no user ever
// outlives its window.
const BlackmanHarrisWindow blackmanHarris;
const HannWindow hann;
const HammingWindow hamming;
const BlackmanWindow2 blackman;
const RectangularWindow rectangular;

constexpr int firstCode = 11;

const AudioWindow* const windowsByCode[] = {&blackmanHarris, &hann,     &hamming,  &blackman, &blackman,
                                            &blackman,       &blackman, &blackman, &blackman, &rectangular};
} // namespace

const AudioWindow& windowForCode (int code)
{
    const int index = code - firstCode;

    if (index >= 0 && index < static_cast<int> (std::size (windowsByCode)))
        return *windowsByCode[index];

    return blackman;
}

} // namespace VantLib
