/*
 * Fills whole buffers with a constant, since a flat window needs no evaluation per sample: 1 for
 * the window and 1 - 1 = 0 for its inverse.
 */
#include "windows/RectangularWindow.h"

namespace VantLib
{
namespace
{
void fillAll (juce::AudioBuffer<float>& buffer, float value)
{
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (channel), value, buffer.getNumSamples());
}
} // namespace

void RectangularWindow::fillInverted (juce::AudioBuffer<float>& buffer) const
{
    fillAll (buffer, 0.0f);
}

void RectangularWindow::fillWith (juce::AudioBuffer<float>& buffer) const
{
    fillAll (buffer, 1.0f);
}

} // namespace VantLib
