#pragma once

#include "dsp_filters/Cascade.h"
#include "dsp_filters/DirectFormII.h"
#include "dsp_filters/FilterDesignBase.h"

#include <algorithm>
#include <array>

namespace Dsp
{

/** A design run on a fixed number of channels, each with its own state for every stage of the
    design's capacity. Everything lives inside the object: nothing is allocated after construction.
    Until the first setParams the cascade has no stage and audio passes unchanged. */
template <class DesignClass, int Channels, class StateType = DirectFormII>
class FilterDesign : public FilterDesignBase<DesignClass>
{
public:
    static_assert (Channels > 0, "a design needs at least one channel");

    using ChannelState = std::array<StateType, DesignClass::maxStages>;

    int getNumChannels() const override { return Channels; }

    void reset() override
    {
        for (auto& channel : states)
            channel.fill (StateType{});
    }

    void process (int numSamples, int numChannels, float* const* channels) override
    {
        processBlock (numSamples, numChannels, channels);
    }

    void process (int numSamples, int numChannels, double* const* channels) override
    {
        processBlock (numSamples, numChannels, channels);
    }

    /** The states of one channel's stages, for code that runs the cascade itself. */
    StateType* getChannelStates (int channel) noexcept { return states[(size_t) channel].data(); }

protected:
    static int channelsToProcess (int numChannels) noexcept { return std::clamp (numChannels, 0, Channels); }

    std::array<ChannelState, Channels> states{};

    /** The first count channels from sample offset on, through the cascade with their states. */
    template <typename Sample>
    void processChannels (const Cascade& cascade, int numSamples, int count, Sample* const* channels,
                          int offset) noexcept
    {
        int c = 0;

        // Channels go through in pairs, which run side by side at the cost of one; a channel given
        // twice is filtered twice in turn, as one at a time would do.
        while (c < count)
        {
            if (c + 1 < count && channels[c] != channels[c + 1])
            {
                cascade.process (numSamples, channels[c] + offset, channels[c + 1] + offset, states[c].data(),
                                 states[c + 1].data());
                c += 2;
            }
            else
            {
                cascade.process (numSamples, channels[c] + offset, states[c].data());
                ++c;
            }
        }
    }

private:
    template <typename Sample>
    void processBlock (int numSamples, int numChannels, Sample* const* channels) noexcept
    {
        if (numSamples <= 0)
            return;

        processChannels (this->design.getCascade(), numSamples, channelsToProcess (numChannels), channels, 0);
    }
};

} // namespace Dsp
