#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace VantLib
{

/** A window function for spectral work on single-precision buffers. Windows hold no state: the
    shared instances of windowForCode may be used by any thread at once. */
class AudioWindow
{
public:
    virtual ~AudioWindow() = default;

    /** The factor that undoes the window's coherent gain (1 / a0 of its cosine series). */
    virtual float getAmplitudeCorrection() const = 0;

    /** Multiplies every sample of every channel by the window. */
    virtual void applyTo (juce::AudioBuffer<float>& buffer) const = 0;

    /** Overwrites every sample with 1 - window. */
    virtual void fillInverted (juce::AudioBuffer<float>& buffer) const = 0;

    /** Overwrites every sample with the window. */
    virtual void fillWith (juce::AudioBuffer<float>& buffer) const = 0;

    virtual juce::String getName() const = 0;
};

/** A window given by its value at each position; the buffer operations are built on it.

    Over n samples the step is 1 / (n - 1), so the windows are symmetric and samples 0 and n - 1
    sit at the ends of the cosine period. Buffers of one sample have no defined window. All
    arithmetic is in single precision.
*/
class AbstractWindow : public AudioWindow
{
public:
    void applyTo (juce::AudioBuffer<float>& buffer) const override;
    void fillInverted (juce::AudioBuffer<float>& buffer) const override;
    void fillWith (juce::AudioBuffer<float>& buffer) const override;

    /** x times the window at position x step. */
    virtual float windowValue (float x, float position, float step) const = 0;

private:
    template <typename Operation>
    void forEachSample (juce::AudioBuffer<float>& buffer, Operation operation) const;
};

/** The cosine-sum windows: their names, amplitude corrections and coefficients are rows of one
    table in AnalysisWindows.cpp. */
enum class CosineSumShape
{
    blackmanHarris,
    hann,
    hamming,
    blackman
};

template <CosineSumShape shape>
class CosineSumWindow : public AbstractWindow
{
public:
    float getAmplitudeCorrection() const override;
    juce::String getName() const override;
    float windowValue (float x, float position, float step) const override;
};

extern template class CosineSumWindow<CosineSumShape::blackmanHarris>;
extern template class CosineSumWindow<CosineSumShape::hann>;
extern template class CosineSumWindow<CosineSumShape::hamming>;
extern template class CosineSumWindow<CosineSumShape::blackman>;

/** Blackman-Harris, evaluated half a step late: its peak lies at sample (n - 2) / 2 and its last
    sample repeats its first. */
using BlackmanHarrisWindow = CosineSumWindow<CosineSumShape::blackmanHarris>;
using HannWindow = CosineSumWindow<CosineSumShape::hann>;
using HammingWindow = CosineSumWindow<CosineSumShape::hamming>;
using BlackmanWindow2 = CosineSumWindow<CosineSumShape::blackman>;

/** The flat window: applying it changes nothing, filling gives 1 (inverted: 0). */
class RectangularWindow : public AudioWindow
{
public:
    float getAmplitudeCorrection() const override { return 1.0f; }
    void applyTo (juce::AudioBuffer<float>&) const override {}
    void fillInverted (juce::AudioBuffer<float>& buffer) const override;
    void fillWith (juce::AudioBuffer<float>& buffer) const override;
    juce::String getName() const override { return "Rectangular"; }
};

/** The shared window of a window code: 11 Blackman-Harris, 12 Hann, 13 Hamming, 20 Rectangular,
    anything else Blackman. */
const AudioWindow& windowForCode (int code);

} // namespace VantLib
