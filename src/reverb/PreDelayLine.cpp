/*
 * Delays a block in place by way of a ring per channel. Each call first copies the input into the
 * ring and then overwrites the block, either with two straight copies at a standing delay or with
 * an interpolated read per sample while the delay glides. Both readers find their place by
 * counting back from the write position, which by then stands just past the block. The glide holds
 * its target in samples and prepare leaves it alone, so after a change of rate the delay has to be
 * set again.
 */
#include "reverb/PreDelayLine.h"

#include <cmath>

namespace
{
/** Room the interpolation needs beyond the longest delay and the block. */
constexpr int ringMargin = 5;

/** The fourth-order Lagrange polynomial through the values at the nodes -2 … 2, at u. */
float lagrangeFivePoint (const float (&y)[5], float u) noexcept
{
    // At a node all other terms hold a zero factor, so the value there comes back as it is: at u =
    // 0 only y[2] is left, times 2 * 1 * -1 * -2 / 4 = 1. A glide resting on a whole delay thus
    // matches the static read.
    const float plus2 = u + 2.0f, plus1 = u + 1.0f, minus1 = u - 1.0f, minus2 = u - 2.0f;

    return y[0] * (plus1 * u * minus1 * minus2) / 24.0f - y[1] * (plus2 * u * minus1 * minus2) / 6.0f +
           y[2] * (plus2 * plus1 * minus1 * minus2) / 4.0f - y[3] * (plus2 * plus1 * u * minus2) / 6.0f +
           y[4] * (plus2 * plus1 * u * minus1) / 24.0f;
}
} // namespace

void PreDelayLine::prepare (int numChannels, int maxBlockSize, double sampleRate)
{
    delaySampleRate = sampleRate;
    maxDelaySamples = sampleRate > 0.0 ? (int) (maxDelaySeconds * sampleRate) : 0;
    ringLength = std::max (0, maxBlockSize) + maxDelaySamples + ringMargin;

    ring.setSize (std::max (0, numChannels), ringLength);
    // One delay per sample of a block, allocated here so that a glide needs no memory while
    // processing; this is also why a block must not exceed the prepared size.
    delays.assign ((size_t) std::max (0, maxBlockSize), 0.0f);
    clear();
}

void PreDelayLine::clear() noexcept
{
    ring.clear();
    writePosition = 0;
}

void PreDelayLine::setDelayMilliseconds (float milliseconds) noexcept
{
    // The negated comparison also catches NaN, which becomes no delay just as zero and negative
    // times do.
    if (maxDelaySamples <= 0 || ! (milliseconds > 0.0f))
    {
        glide.setTarget (0.0f);
        return;
    }

    // The product of a float and a rate is exact in double, so a whole delay stays whole.
    const double samples = (double) milliseconds * delaySampleRate / 1000.0;
    // Fractions are dropped, not rounded: 10.01 ms at 48 kHz is 480.48 samples and gives 480.
    glide.setTarget ((float) std::min ((double) maxDelaySamples, std::floor (samples)));
}

void PreDelayLine::setGlideLength (int numSamples) noexcept
{
    glide.setSteps (numSamples);
    glide.jumpToTarget();
}

void PreDelayLine::process (const juce::dsp::AudioBlock<float>& block) noexcept
{
    if (ringLength <= 0 || block.getNumSamples() == 0)
        return;

    // Has to come before the reads: they overwrite the block, and a delay of 0 reads the samples
    // written just now.
    write (block);

    // The readers fall back on the last ring channel, which would be index -1 here; the block
    // stays as it came.
    if (ring.getNumChannels() == 0)
        return;

    if (glide.isRamping())
        readGliding (block);
    else
        readStatic (block);
}

void PreDelayLine::write (const juce::dsp::AudioBlock<float>& block) noexcept
{
    const int numSamples = (int) block.getNumSamples();
    const int numChannels = std::min (ring.getNumChannels(), (int) block.getNumChannels());

    for (int c = 0; c < numChannels; ++c)
    {
        const auto* source = block.getChannelPointer ((size_t) c);
        auto* destination = ring.getWritePointer (c);
        const int first = std::min (numSamples, ringLength - writePosition);

        std::copy (source, source + first, destination + writePosition);
        std::copy (source + first, source + numSamples, destination);
    }

    writePosition = (writePosition + numSamples) % ringLength;
}

int PreDelayLine::positionOf (int sample, int numSamples, int offset) const noexcept
{
    // With blocks of the prepared size the sum stays above -ringLength, as the margin covers the
    // two extra nodes, so adding the length once is enough. In a ring of 100, position 10 after a
    // block of 32 puts sample 0 at delay 20 on -42, thus 58.
    int position = (writePosition - numSamples + sample - offset) % ringLength;
    return position < 0 ? position + ringLength : position;
}

void PreDelayLine::readStatic (const juce::dsp::AudioBlock<float>& block) noexcept
{
    const int numSamples = (int) block.getNumSamples();
    const int delay = juce::jlimit (0, maxDelaySamples, (int) glide.getTarget());

    for (size_t c = 0; c < block.getNumChannels(); ++c)
    {
        const auto* source = ring.getReadPointer (std::min ((int) c, ring.getNumChannels() - 1));
        auto* destination = block.getChannelPointer (c);
        const int start = positionOf (0, numSamples, delay);
        const int first = std::min (numSamples, ringLength - start);

        std::copy (source + start, source + start + first, destination);
        std::copy (source, source + numSamples - first, destination + first);
    }
}

void PreDelayLine::readGliding (const juce::dsp::AudioBlock<float>& block) noexcept
{
    const int numSamples = (int) block.getNumSamples();

    // Taken once for the whole block, so the glide moves one step per sample however many channels
    // there are, and all channels share the same delays.
    for (int k = 0; k < numSamples; ++k)
        delays[(size_t) k] = glide.getNextValue();

    for (size_t c = 0; c < block.getNumChannels(); ++c)
    {
        const auto* source = ring.getReadPointer (std::min ((int) c, ring.getNumChannels() - 1));
        auto* destination = block.getChannelPointer (c);

        for (int k = 0; k < numSamples; ++k)
        {
            const float d = juce::jlimit (0.0f, (float) maxDelaySamples, delays[(size_t) k]);

            // Centred on the sample at the delay; moved back where the nodes after it would
            // reach samples not written yet.
            const int centre = std::max ((int) d, 2);
            // Newer samples lie at higher u: a delay of 10.25 gives centre 10 and u = -0.25, a
            // quarter of the way towards the sample at 11. A delay of 0.5 gives centre 2 and u =
            // 1.5, with nodes at delays 4 to 0.
            const float u = (float) centre - d;
            float y[5];

            for (int j = 0; j < 5; ++j)
                y[j] = source[positionOf (k, numSamples, centre + 2 - j)];

            destination[k] = lagrangeFivePoint (y, u);
        }
    }
}
