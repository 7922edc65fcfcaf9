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

/** The shared window of a window code: 11 Blackman-Harris, 12 Hann, 13 Hamming, 20 Rectangular,
    anything else Blackman. */
const AudioWindow& windowForCode (int code);

} // namespace VantLib
