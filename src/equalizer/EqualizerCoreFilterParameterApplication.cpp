#include "dsp_filters/Filter.h"
#include "equalizer/BandFields.h"
#include "equalizer/EqualizerCoreFilter.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace VantLib::Equalizer
{

namespace
{
using FilterParameter = Core::Filter::FilterParameter;

constexpr double ln2 = 0.6931471805599453;

// The bounded frequency and the lower band edge never go below this.
constexpr double lowestFrequency = 5.0;
constexpr double highestFrequencyPerHostRate = 0.48;

constexpr int highestOrder = 18;
constexpr double narrowestBandOctaves = 1.0 / 16.0;
constexpr double widestBandOctaves = 16.0;
constexpr double glideSeconds = 0.04;
constexpr double customPoleZeroValue = 0.5;

constexpr int standardLowShelfType = 6;
constexpr int standardHighShelfType = 7;
constexpr double shelfSlopeLimitAbove = 13.0; // dB

/** The slope above which a standard shelf of this gain has no real design. */
double shelfSlopeLimit (double gainMagnitude)
{
    return std::exp (0.7819609325417196 - std::log ((gainMagnitude - 10.5) * 0.107) / 1.7404661748405046);
}

/** The value within the native values at the ends of the design's control range for the id,
    which the design must have. */
double clampedToDesignRange (const Dsp::Filter& design, int id, double value) noexcept
{
    const auto info = design.getParamInfo (design.paramIndex[id]);
    const double lowest = info.toNativeValue (0.0);
    const double highest = info.toNativeValue (1.0);

    if (lowest > value)
        return lowest;

    return value <= highest ? value : highest;
}

/** The parameter set under construction for one design. */
class ParameterSet
{
public:
    ParameterSet (Dsp::Filter& designToSet, const FilterParameter& parametersToApply)
        : design (designToSet)
        , parameters (parametersToApply)
    {
        design.findParamIndices();
    }

    bool has (int id) const noexcept { return design.paramIndex[id] >= 0; }

    /** NaN, and without range clamping also an infinity, falls back to the field's band default. */
    double usable (double value, BandField field) const noexcept
    {
        if (std::isnan (value) || (! parameters.clampToRanges && std::isinf (value)))
            return *getBandFieldResetValue (field);

        return value;
    }

    /** A sample rate that is not finite falls back to the record's. */
    static double usableRate (double rate) noexcept
    {
        return std::isfinite (rate) ? rate : FilterParameter().sampleRate;
    }

    void write (int id, double value) noexcept
    {
        if (has (id))
            values[design.paramIndex[id]] = value;
    }

    /** Writes the value, kept within the design's own range when the band asks for it. */
    void writeInRange (int id, double value) noexcept
    {
        if (! has (id))
            return;

        write (id, parameters.clampToRanges ? clampedToRange (id, value) : value);
    }

    double clampedToRange (int id, double value) const noexcept
    {
        return clampedToDesignRange (design, id, value);
    }

    void hand (int glideLength) noexcept
    {
        design.setTransitionLength (glideLength);
        design.setParams (values);
    }

    Dsp::Filter& design;
    const FilterParameter& parameters;
    Dsp::Params values;
};

int glideLengthAt (double designRate) noexcept
{
    const double samples = std::trunc (glideSeconds * designRate);

    if (! (samples >= 1.0))
        return 1;

    return samples < std::numeric_limits<int>::max() ? static_cast<int> (samples)
                                                     : std::numeric_limits<int>::max();
}
} // namespace

void Core::Filter::applyParameters (Dsp::Filter& design, const FilterParameter& p) noexcept
{
    ParameterSet set (design, p);

    const double designRate = ParameterSet::usableRate (p.designSampleRate);
    const double hostRate = ParameterSet::usableRate (p.sampleRate);
    set.write (Dsp::idSampleRate, designRate);

    const struct
    {
        int id;
        double value;
        BandField field;
    } directValues[] = {{Dsp::idGain, p.gain, gainField},
                        {Dsp::idQ, p.q, qField},
                        {Dsp::idBandwidth, p.bandwidth, bandwidthField},
                        {Dsp::idTransitionWidth, p.transitionWidth, transitionWidthField},
                        {Dsp::idStopDb, p.stopBandDb, stopBandDbField},
                        {Dsp::idRippleDb, p.rippleDb, rippleDbField}};

    for (const auto& direct : directValues)
        set.writeInRange (direct.id, set.usable (direct.value, direct.field));

    for (int id = Dsp::idPoleRho; id <= Dsp::idZeroReal; ++id)
        set.writeInRange (id, customPoleZeroValue);

    const double highestFrequency = std::max (lowestFrequency, highestFrequencyPerHostRate * hostRate);
    const double frequency = set.usable (p.frequency, frequencyField);
    double f = frequency < lowestFrequency ? lowestFrequency : std::min (frequency, highestFrequency);

    if (set.has (Dsp::idOrder))
        set.write (Dsp::idOrder, getOrderToApply (design, p.order));

    if (set.has (Dsp::idSlope))
    {
        double slope = set.usable (p.slope, slopeField);
        const double gainMagnitude = std::abs (set.usable (p.gain, gainField));
        const bool standardShelf =
            design.equalizerType == standardLowShelfType || design.equalizerType == standardHighShelfType;

        if (standardShelf && gainMagnitude > shelfSlopeLimitAbove)
            slope = slope < 0.0 ? 0.0 : std::min (slope, shelfSlopeLimit (gainMagnitude));

        set.writeInRange (Dsp::idSlope, slope);
    }

    // The band edges lie half the octave bandwidth either side of the bounded frequency. The
    // bandwidth is always kept within 1/16 to 16 octaves here, so that both edges stay positive
    // and finite whatever the band holds.
    if (set.has (Dsp::idBandwidthHz))
    {
        const double octaves =
            std::clamp (set.usable (p.bandwidth, bandwidthField), narrowestBandOctaves, widestBandOctaves);
        const double octave = std::log (f) / ln2;
        const double low = std::max (lowestFrequency, std::exp ((octave - octaves / 2.0) * ln2));
        const double high =
            std::min (std::exp ((octave + octaves / 2.0) * ln2), std::numeric_limits<double>::max() / 2.0);

        set.write (Dsp::idBandwidthHz, high - low);
        f = (low + high) / 2.0;
    }

    set.write (Dsp::idFrequency, f);
    set.hand (glideLengthAt (designRate));
}

// Whatever the band asks, no design gets an order beyond its own range or above 18.
int Core::Filter::getOrderToApply (const Dsp::Filter& design, int order) noexcept
{
    return static_cast<int> (clampedToDesignRange (design, Dsp::idOrder, std::min (order, highestOrder)));
}

} // namespace VantLib::Equalizer
