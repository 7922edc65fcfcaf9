#pragma once

#include "windows/AudioWindow.h"

namespace VantLib
{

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

    static constexpr float twoPi = 6.2831855f;

private:
    template <typename Operation>
    void forEachSample (juce::AudioBuffer<float>& buffer, Operation operation) const;
};

} // namespace VantLib
