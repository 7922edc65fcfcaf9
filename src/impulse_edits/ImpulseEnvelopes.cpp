/*
 * Applies a drawn envelope to an impulse frame by frame. ImpulseEnvelopes::walk cuts the envelope
 * into constant and sloping stretches and passes them in order to one FrameWalker, which remembers
 * the frame reached and moves its channel pointers along. For each frame the walker limits the
 * envelope value to 0..1 and calls the Operation, which edits one sample per channel. The make
 * functions build these operations; the filter ones carry state from frame to frame.
 */
#include "impulse_edits/ImpulseEnvelopes.h"

#include <cmath>
#include <memory>
#include <vector>

namespace VantLib
{
namespace
{
/** Frames between two looks at the cancellation. */
constexpr int framesPerCheck = 8192;

/** Hands the frames of an impulse to an operation in order, one value each. */
class FrameWalker
{
public:
    FrameWalker (juce::AudioBuffer<float>& impulse, const ImpulseEnvelopes::Operation& operationToUse,
                 const BuildCancellation& cancellationToUse)
        : channels ((size_t) impulse.getNumChannels())
        , numChannels (impulse.getNumChannels())
        , operation (operationToUse)
        , cancellation (cancellationToUse)
    {
        for (int c = 0; c < numChannels; ++c)
            channels[(size_t) c] = impulse.getWritePointer (c);
    }

    /** Frames up to end (excluded) get value (j), j counting from 0. False when cancelled. */
    template <typename ValueFunction>
    bool walkTo (int end, ValueFunction value)
    {
        // frame goes on from the previous stretch while j restarts at 0, so value functions count
        // from their own start. An end at or before frame does nothing.
        for (int j = 0; frame < end; ++frame, ++j)
        {
            if (frame % framesPerCheck == 0 && cancellation.shouldExit())
                return false;

            operation (channels.data(), numChannels, clampToUnit (value (j)));

            for (auto& channel : channels)
                ++channel;
        }

        return true;
    }

    // Read by walk() to reject points that would lead backwards.
    int frame = 0;

private:
    /** Values outside the envelope's square could make gains or filters that are not finite. */
    static float clampToUnit (float value) noexcept { return value > 0.0f ? std::min (value, 1.0f) : 0.0f; }

    // Pointers to the current sample of each channel, not to the channel starts; they advance
    // together with frame.
    std::vector<float*> channels;
    const int numChannels;
    const ImpulseEnvelopes::Operation& operation;
    const BuildCancellation& cancellation;
};

/** The frame index of an envelope x; NaN when the position is not a number. */
double frameIndex (double x, int numSamples) noexcept
{
    // Stays a double so that callers can reject NaN and huge positions before converting to int.
    return std::trunc ((double) (float) numSamples * x);
}

template <typename MakeCoefficients>
ImpulseEnvelopes::Operation makeFilter (double sampleRate, int numChannels, double cap,
                                        MakeCoefficients makeCoefficients)
{
    // Shared, because std::function may copy the lambda and the copies must continue the same
    // filters. The state is never reset, so an operation reused on another impulse starts with
    // what the last one left.
    auto filters = std::make_shared<std::vector<juce::IIRFilter>> ((size_t) numChannels);
    const double maxFrequency = sampleRate * cap;

    return [filters, sampleRate, maxFrequency, makeCoefficients] (float** samples, int count, float value)
    {
        // The curve reaches 30 kHz, above half of many sample rates: at 48000 Hz a cap of 0.4999
        // limits it to 23995.2 Hz.
        const double frequency = std::min (ImpulseEnvelopes::getCutoffFrequency (value), maxFrequency);
        const auto coefficients = makeCoefficients (sampleRate, frequency);

        for (int c = 0; c < count && c < (int) filters->size(); ++c)
        {
            auto& filter = (*filters)[(size_t) c];
            // Replaces the coefficients but keeps the filter's memory, so the cut-off can move
            // without restarting the filter.
            filter.setCoefficients (coefficients);
            *samples[c] = filter.processSingleSampleRaw (*samples[c]);
        }
    };
}
} // namespace

bool ImpulseEnvelopes::walk (const Envelope& envelope, juce::AudioBuffer<float>& impulse,
                             const Operation& operation, const BuildCancellation& cancellation)
{
    // Held for the whole walk, since the points are read anew for each stretch.
    const juce::ScopedLock sl (envelope.getLock());
    const int numPoints = envelope.getNumPoints();
    const int n = impulse.getNumSamples();

    if (numPoints == 0)
        return true;

    FrameWalker walker (impulse, operation, cancellation);
    const auto& first = envelope.getPoint (0);
    const auto firstValue = (float) first.y;

    if (numPoints == 1)
        return walker.walkTo (n, [firstValue] (int) { return firstValue; });

    if (first.x > 0.0)
    {
        const double end = frameIndex (first.x, n);

        // Negated so that NaN also ends the walk. The result is true because nothing was
        // cancelled; the frames simply stay unchanged.
        if (! (end <= n))
            return true;

        if (! walker.walkTo ((int) end, [firstValue] (int) { return firstValue; }))
            return false;
    }

    for (int i = 1; i < numPoints; ++i)
    {
        const auto& a = envelope.getPoint (i - 1);
        const auto& b = envelope.getPoint (i);
        const double end = frameIndex (b.x, n);

        if (! (end <= n && end >= walker.frame))
            return true;

        const auto start = (float) a.y;
        // Change per frame: from y 0.2 at x 0.25 to y 0.8 at x 0.75 with n = 1000 it is 0.6 / 500
        // = 0.0012. Two points at the same x divide by zero, but that stretch has no frames, so
        // the value is never used and the envelope jumps.
        const auto slope = (float) ((b.y - a.y) / ((b.x - a.x) * n));

        if (! walker.walkTo ((int) end, [start, slope] (int j) { return start + slope * (float) j; }))
            return false;
    }

    const auto lastValue = (float) envelope.getPoint (numPoints - 1).y;
    return walker.walkTo (n, [lastValue] (int) { return lastValue; });
}

double ImpulseEnvelopes::getCutoffFrequency (double value) noexcept
{
    // Interpolates the logarithm, so equal steps of value are equal musical intervals: 0.5 gives
    // about 775 Hz, the geometric mean of the ends.
    static const double low = std::log (20.0), high = std::log (30000.0);
    return std::exp (low + (high - low) * value);
}

ImpulseEnvelopes::Operation ImpulseEnvelopes::makeVolume()
{
    return [] (float** samples, int count, float value)
    {
        // A value of 0.9 gives 10^-1, which is -20 dB.
        const auto gain = (float) std::pow (10.0, -10.0 * (1.0 - (double) value));

        for (int c = 0; c < count; ++c)
            *samples[c] *= gain;
    };
}

ImpulseEnvelopes::Operation ImpulseEnvelopes::makeLowPass (double sampleRate, int numChannels)
{
    return makeFilter (sampleRate, numChannels, 0.4977324263038549,
                       [] (double rate, double frequency)
                       { return juce::IIRCoefficients::makeLowPass (rate, frequency); });
}

ImpulseEnvelopes::Operation ImpulseEnvelopes::makeHighPass (double sampleRate, int numChannels)
{
    return makeFilter (sampleRate, numChannels, 0.4999,
                       [] (double rate, double frequency)
                       { return juce::IIRCoefficients::makeHighPass (rate, frequency); });
}

ImpulseEnvelopes::Operation ImpulseEnvelopes::makeStereoWidth()
{
    return [] (float** samples, int count, float value)
    {
        // Channels are taken in pairs; an odd last channel stays unchanged.
        for (int c = 0; c + 1 < count; c += 2)
        {
            float& left = *samples[c];
            float& right = *samples[c + 1];

            // Below 0.5 the side signal shrinks, from there on the mid signal does; at 0.5 both
            // are whole. For left 1 and right 0, value 0.25 gives 0.75 and 0.25, value 0.75 gives
            // 0.75 and -0.25.
            if (value < 0.5f)
            {
                const float mid = (left + right) * 0.5f;
                const float side = (left - right) * 0.5f * (2.0f * value);
                left = mid + side;
                right = mid - side;
            }
            else
            {
                const float side = (left - right) * 0.5f;
                const float mid = (left + right) * 0.5f * (2.0f - 2.0f * value);
                left = side + mid;
                right = mid - side;
            }
        }
    };
}

ImpulseEnvelopes::Operation ImpulseEnvelopes::makePan()
{
    return [] (float** samples, int count, float value)
    {
        const float angle = value * juce::MathConstants<float>::halfPi;
        // The factor, the square root of 2, makes both gains 1 at the centre; at either end the
        // remaining channel is about 3 dB louder.
        const float leftGain = std::cos (angle) * 1.4142135f;
        const float rightGain = std::sin (angle) * 1.4142135f;

        for (int c = 0; c + 1 < count; c += 2)
        {
            *samples[c] *= leftGain;
            *samples[c + 1] *= rightGain;
        }
    };
}

} // namespace VantLib
