/*
 * Turns a window defined point by point into whole-buffer operations: the public methods pass one
 * shared per-sample loop a lambda around the virtual windowValue, whose formula derived classes
 * supply.
 */
#include "windows/AbstractWindow.h"

namespace VantLib
{

template <typename Operation>
void AbstractWindow::forEachSample (juce::AudioBuffer<float>& buffer, Operation operation) const
{
    const int numChannels = buffer.getNumChannels();
    const int numSamples = buffer.getNumSamples();

    if (numChannels <= 0)
        return;

    if (numSamples < 1)
    {
        // With samples present, getWritePointer below drops the buffer's clear flag; this does the
        // same for an empty one.
        buffer.setNotClear();
        return;
    }

    // 5 samples give a step of 0.25, so position x step runs from 0 to 1.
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
    // Passing 1 as x yields the bare window, so old samples are ignored: a window value of 0.25
    // stores 0.75.
    forEachSample (buffer, [this] (float, float position, float step)
                   { return 1.0f - windowValue (1.0f, position, step); });
}

void AbstractWindow::fillWith (juce::AudioBuffer<float>& buffer) const
{
    forEachSample (buffer,
                   [this] (float, float position, float step) { return windowValue (1.0f, position, step); });
}

} // namespace VantLib
