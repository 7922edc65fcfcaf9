#pragma once

#include "gui/analyzer/VuMeterArrayComponent.h"

namespace VantLib
{

/** The gain-reduction meter: one bar hanging from the 0 dB line of a -30 to 0 dB range, with the
    scale at its left. Polls the compressor's gain change (dB, 0 or negative, read without a lock)
    every 50 ms while visible. Compressor is a type with getGainDb(); it must outlive the meter. */
template <typename Compressor>
class DynamicReductionMeter : public VuMeterArrayComponent, public juce::Timer
{
public:
    DynamicReductionMeter (const Compressor& compressorToWatch, juce::Colour fallbackColour)
        : VuMeterArrayComponent (false, 20, 0, fallbackColour, true, true, nullptr, false, false)
        , compressor (compressorToWatch)
    {
        setHangsFromZero (true);
        setDbRange (-30.0f, 0.0f);
        setNumVuVisible (1);
    }

    ~DynamicReductionMeter() override { stopTimer(); }

    void visibilityChanged() override
    {
        if (isVisible())
            startTimer (pollIntervalMs);
        else
            stopTimer();
    }

    /** The RMS and hold levels of 1 dB lie above the range: neither mark shows. */
    void timerCallback() override
    {
        setBarLevel (0, true, compressor.getGainDb(), 1.0f, 1.0f);
        repaint();
    }

    static constexpr int pollIntervalMs = 50;

private:
    const Compressor& compressor;

    JUCE_DECLARE_NON_COPYABLE (DynamicReductionMeter)
};

} // namespace VantLib
