#pragma once

#include "dsp_filters/ParamInfo.h"
#include "dsp_filters/Params.h"
#include "dsp_filters/PoleZeroPair.h"

#include <vector>

namespace Dsp
{

/** Kind codes answered by Filter::getKind. */
enum Kind
{
    kindLowPass = 0,
    kindHighPass,
    kindBandPass,
    kindBandStop,
    kindLowShelf,
    kindHighShelf,
    kindBandShelf,
    kindOther
};

/** Every filter of the library: it names itself, describes its parameters, designs its
    coefficients from a parameter set and filters multichannel audio in place.

    Callers address parameters by id: they write the value for id k at position paramIndex[k] of a
    copy of the parameter set (only where that entry is not negative) and hand the whole set to
    setParams. Designs allocate nothing, take no lock and never throw while designing or
    processing; a design step that cannot be computed keeps the previous coefficients.
*/
class Filter
{
public:
    Filter() noexcept;
    virtual ~Filter() = default;

    virtual int getKind() const = 0;
    virtual const char* getName() const = 0;
    virtual int getNumParams() const = 0;

    /** Throws std::logic_error ("invalid usage of ParamInfo") outside 0..getNumParams() - 1. */
    virtual ParamInfo getParamInfo (int position) const = 0;

    // Only gliding designs do something with these five.
    virtual void setCurrentParams (const Params&) {}
    virtual void setTransitionLength (int) {}
    virtual double getFrequencyDistance (const Params&) const { return -1.0; }
    virtual double getBandwidthDistance (double) const { return -1.0; }
    virtual bool isTransitionActive() const { return false; }

    /** The poles and zeros of the last design, one pair per stage. Allocates the list. */
    virtual std::vector<PoleZeroPair> getPoleZeros() const = 0;

    /** The complex response of the last design at a frequency in cycles per sample. */
    virtual Complex response (double normalisedFrequency) const = 0;

    virtual int getNumChannels() const = 0;

    /** Zeroes every channel state; the coefficients stay. */
    virtual void reset() = 0;

    /** Filters min (numChannels, getNumChannels()) channels in place; the others stay untouched. */
    virtual void process (int numSamples, int numChannels, float* const* channels) = 0;
    virtual void process (int numSamples, int numChannels, double* const* channels) = 0;

    /** Stores the set as the target set, then designs from it. */
    void setParams (const Params& newParams);

    /** Every parameter at its default; the positions beyond the count at 0. */
    Params getDefaultParams() const;

    /** Fills paramIndex once per object. */
    void findParamIndices();

    /** For each parameter id, its position in this design's list, or -1 when it has none. */
    int paramIndex[numParamIds];

    /** The equaliser's filter type number of this object, -1 until the equaliser sets it. */
    int equalizerType = -1;

    /** The target set: the set last given to setParams. */
    Params params;

    Filter (const Filter&) = delete;
    Filter& operator= (const Filter&) = delete;

protected:
    virtual void doSetParams (const Params& newParams) = 0;
};

} // namespace Dsp
