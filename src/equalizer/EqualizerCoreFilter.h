#pragma once

#include "equalizer/EqualizerCore.h"

namespace VantLib::Equalizer
{

/** One band of the equaliser. */
class Core::Filter
{
public:
    /** One band's settings, copied by value and compared field by field: doubles compare
        numerically, so a field holding NaN never compares equal. */
    struct FilterParameter
    {
        FilterParameter() = default;
        FilterParameter (const FilterParameter&) = default;
        FilterParameter& operator= (const FilterParameter&) = default;
        virtual ~FilterParameter() = default;

        bool operator== (const FilterParameter& other) const noexcept;
        bool operator!= (const FilterParameter& other) const noexcept { return ! operator== (other); }

        /** Every field to the value a band reset gives it; the two sample rates stay. */
        void resetToBandDefaults();

        int type = 0;
        bool bypass = false;
        double gain = 0.0;      // dB
        double frequency = 0.0; // Hz
        double q = 0.0;
        double bandwidth = 0.0; // octaves
        double slope = 0.0;
        int order = 0;
        double rippleDb = 0.0;
        double stopBandDb = 0.0;
        double transitionWidth = 0.0;
        bool clampToRanges = true;
        double sampleRate = 128000.0;       // the host rate
        double designSampleRate = 128000.0; // the rate the band's designs run at
        int phaseMode = 0;                  // 0 minimum-phase IIR, 1 linear-phase FIR
        int gainQLink = 1;                  // the editor's gain-Q link; no audio path reads it
    };

    template <class Design, int Channels, class StateType>
    class FilterDesignUsingObjectPool;

    template <class Design, int Channels, class StateType>
    class SmoothedFilterDesignUsingObjectPool;

    /** Hands a band's settings to a design as its next parameter set; only the values the design
        has are written. NaN falls back to the field's band default (so does an infinity when the
        band does not clamp); values are clamped into the design's ranges when the band asks for
        it; the frequency stays within 5 Hz and 0.48 of the host rate, both band edges at or above
        5 Hz, the order within the design's range and at most 18. A one-channel design is
        re-designed at once, a gliding one glides over 40 ms of the design rate. Allocates
        nothing, takes no lock and never throws. */
    static void applyParameters (Dsp::Filter& design, const FilterParameter& parameters) noexcept;
};

} // namespace VantLib::Equalizer
