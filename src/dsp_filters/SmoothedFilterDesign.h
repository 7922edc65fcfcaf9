#pragma once

#include "dsp_filters/FilterDesign.h"
#include "dsp_filters/ParameterGlide.h"

#include <cmath>

namespace Dsp
{

/** A filter design whose parameter changes glide over a transition length in samples.

    The first set after construction takes effect at once; every later one starts (or restarts) a
    glide from where the parameters stand: the frequency glides geometrically, a band design's two
    band edges each geometrically, every other value linearly, and the order changes at once. Each
    glided sample designs glidingDesign from the current set and runs through it; outside a glide
    the main design (always the target's) runs as a plain cascade. Both share the channel states.

    Until the first set, process and reset pass audio through unchanged. Nothing is allocated,
    locked or thrown.
*/
template <class DesignClass, int Channels, class StateType = DirectFormII>
class SmoothedFilterDesign : public FilterDesign<DesignClass, Channels, StateType>
{
    using Base = FilterDesign<DesignClass, Channels, StateType>;

public:
    explicit SmoothedFilterDesign (int initialTransitionLength) noexcept
        : transitionLength (initialTransitionLength)
    {
    }

    /** The set the next samples glide from; the target and the designs stay. */
    void setCurrentParams (const Params& newCurrent) override { currentParams = newCurrent; }

    /** The length of the next glide; a running glide keeps its count. */
    void setTransitionLength (int numSamples) override { transitionLength = numSamples; }

    double getFrequencyDistance (const Params& other) const override
    {
        const int frequency = this->paramIndex[idFrequency];

        if (! isTransitionActive() || frequency < 0)
            return -1.0;

        return octavesBetween (currentParams[frequency], other[frequency]);
    }

    double getBandwidthDistance (double octaves) const override
    {
        const int frequency = this->paramIndex[idFrequency];
        const int widthHz = this->paramIndex[idBandwidthHz];
        const int widthOctaves = this->paramIndex[idBandwidth];

        if (! isTransitionActive() || frequency < 0)
            return -1.0;

        if (widthHz >= 0)
        {
            const double current = bandOctaves (currentParams[frequency], currentParams[widthHz]);
            return current < 0.0 ? -1.0 : std::abs (current - octaves);
        }

        if (widthOctaves >= 0)
            return std::abs (currentParams[widthOctaves] - octaves);

        return -1.0;
    }

    /** True from the first parameter set on, idle or gliding. */
    bool isTransitionActive() const override { return remainingSamples >= 0; }

    /** Ends any glide on the target set, designs it afresh and zeroes every channel state. */
    void reset() override
    {
        if (remainingSamples >= 0)
        {
            remainingSamples = -1;
            this->doSetParams (this->params);
        }

        Base::reset();
    }

    void process (int numSamples, int numChannels, float* const* channels) override
    {
        processBlock (numSamples, numChannels, channels);
    }

    void process (int numSamples, int numChannels, double* const* channels) override
    {
        processBlock (numSamples, numChannels, channels);
    }

protected:
    void doSetParams (const Params& target) override
    {
        this->findParamIndices();

        // A length below 1 cannot glide: the set then takes effect at once, as the first one does.
        if (remainingSamples < 0 || transitionLength <= 0)
        {
            remainingSamples = 0;
            currentParams = target;
        }
        else
        {
            remainingSamples = transitionLength;

            if (const int order = this->paramIndex[idOrder]; order >= 0)
                currentParams[order] = target[order];
        }

        this->design.setParams (target);
    }

    /** Where the parameters stand now. */
    Params currentParams;

    /** Designed from currentParams on every glided sample. */
    DesignClass glidingDesign;

    int transitionLength;

    /** -1 before the first parameter set, 0 when idle, else the glide samples left. */
    int remainingSamples = -1;

private:
    template <typename Sample>
    void processBlock (int numSamples, int numChannels, Sample* const* channels) noexcept
    {
        if (numSamples <= 0 || remainingSamples < 0)
            return;

        const int numToProcess = Base::channelsToProcess (numChannels);
        const int remaining = remainingSamples;
        const int numGliding = std::min (numSamples, remaining);

        if (numGliding > 0)
        {
            ParameterGlide glide (currentParams, this->params, remaining, this->numParams,
                                  this->paramIndex[idFrequency], this->paramIndex[idBandwidthHz]);

            for (int i = 0; i < numGliding; ++i)
            {
                glide.advance (currentParams);
                glidingDesign.setParams (currentParams);
                const auto& cascade = glidingDesign.getCascade();

                for (int c = numToProcess; --c >= 0;)
                {
                    auto& sample = channels[c][i];
                    sample = static_cast<Sample> (
                        cascade.processSample (static_cast<double> (sample), this->states[c].data()));
                }
            }

            remainingSamples = remaining - numGliding;

            // The glide ends on the target bit for bit, whatever the rounding on the way.
            if (remainingSamples == 0)
                currentParams = this->params;
        }

        if (numGliding < numSamples)
        {
            this->processChannels (this->design.getCascade(), numSamples - numGliding, numToProcess, channels,
                                   numGliding);
        }
    }
};

} // namespace Dsp
