#pragma once

#include "dsp_filters/AnalogPrototype.h"
#include "dsp_filters/Cascade.h"
#include "dsp_filters/DesignSupport.h"
#include "dsp_filters/DigitalTransforms.h"
#include "dsp_filters/Filter.h"

#include <vector>

namespace Dsp
{

/** The response types of the pole/zero families. */
enum class ResponseType
{
    lowPass,
    highPass,
    bandPass,
    bandStop,
    lowShelf,
    highShelf,
    bandShelf
};

namespace detail
{
constexpr bool isBandType (ResponseType type) noexcept
{
    return type == ResponseType::bandPass || type == ResponseType::bandStop ||
           type == ResponseType::bandShelf;
}

constexpr bool isShelfType (ResponseType type) noexcept
{
    return type == ResponseType::lowShelf || type == ResponseType::highShelf ||
           type == ResponseType::bandShelf;
}

// The band-pass and band-stop designs of the families answer "high pass".
constexpr int kindOf (ResponseType type) noexcept
{
    constexpr int kinds[] = {kindLowPass,  kindHighPass,  kindHighPass, kindHighPass,
                             kindLowShelf, kindHighShelf, kindBandShelf};
    return kinds[static_cast<int> (type)];
}

// Sample rate, order and frequency, then the bandwidth in Hz (band types) and the gain (shelves).
template <ResponseType type>
constexpr auto baseIdsOf() noexcept
{
    if constexpr (type == ResponseType::bandShelf)
        return std::array<int, 5>{idSampleRate, idOrder, idFrequency, idBandwidthHz, idGain};
    else if constexpr (isBandType (type))
        return std::array<int, 4>{idSampleRate, idOrder, idFrequency, idBandwidthHz};
    else if constexpr (isShelfType (type))
        return std::array<int, 4>{idSampleRate, idOrder, idFrequency, idGain};
    else
        return std::array<int, 3>{idSampleRate, idOrder, idFrequency};
}

// One stage per pole pair: a band transform doubles the poles.
constexpr int stageCapacityOf (ResponseType type, int maxOrder) noexcept
{
    return isBandType (type) ? maxOrder : (maxOrder + 1) / 2;
}

template <class Family, bool shelf, int MaxPoles>
struct PrototypeOf
{
    using Type = AnalogPrototype<MaxPoles, typename Family::LowPassPrototype>;
};

template <class Family, int MaxPoles>
struct PrototypeOf<Family, true, MaxPoles>
{
    using Type = AnalogPrototype<MaxPoles, typename Family::LowShelfPrototype>;
};
} // namespace detail

/** The form every design of a pole/zero family shares: the family's analog prototype (low-pass,
    or low-shelf for the shelves), the transform of the response type, and the cascade.

    Family provides names (one per response type, in the order of ResponseType), extraIds (the ids
    of its own values, which stand last in the parameter list), LowPassPrototype and, for families
    with shelves, LowShelfPrototype (makers for AnalogPrototype). MaxStages departs from the
    stage capacity of the type only where a design keeps room it does not need.
*/
template <class Family, ResponseType type, OnePoleForm form, int MaxOrder,
          int MaxStages = detail::stageCapacityOf (type, MaxOrder)>
class PoleZeroDesign
{
    static constexpr bool isBand = detail::isBandType (type);
    static constexpr bool isShelf = detail::isShelfType (type);
    static constexpr auto baseIds = detail::baseIdsOf<type>();

public:
    static_assert (MaxOrder >= 1, "a design needs room for order 1");

    static constexpr int kind = detail::kindOf (type);
    static constexpr const char* name = Family::names[static_cast<int> (type)];
    static constexpr FrequencyName frequencyName = isBand ? FrequencyName::centre : FrequencyName::cutoff;
    static constexpr auto parameterIds = joinIds (baseIds, Family::extraIds);
    static constexpr int maxOrder = MaxOrder;
    static constexpr int maxStages = MaxStages;
    static constexpr OnePoleForm onePoleForm = form;

    static_assert (MaxStages >= detail::stageCapacityOf (type, MaxOrder), "every order needs its stages");

    /** Designs the stages from a parameter set. Returns false, keeping the previous design, for a
        sample rate or frequency that is not positive or a result that is not finite. */
    bool setParams (const Params& p) noexcept
    {
        const double sampleRate = p[0];
        const double frequency = p[2];

        if (! (sampleRate > 0.0 && frequency > 0.0))
            return false;

        if (! analog.design (prototypeInput (p)))
            return false;

        DigitalLayout layout;
        const double fc = frequency / sampleRate;

        if constexpr (type == ResponseType::lowPass || type == ResponseType::lowShelf)
            transformLowPass (layout, analog.getLayout(), fc);
        else if constexpr (type == ResponseType::highPass || type == ResponseType::highShelf)
            transformHighPass (layout, analog.getLayout(), fc);
        else if constexpr (type == ResponseType::bandStop)
            transformBandStop (layout, analog.getLayout(), fc, p[3] / sampleRate);
        else
            transformBandPass (layout, analog.getLayout(), fc, p[3] / sampleRate);

        // A band shelf has gain 1 at both ends of the spectrum: it is normalised at the end
        // farther from its centre.
        if constexpr (type == ResponseType::bandShelf)
            layout.setNormal (fc < 0.25 ? 3.141592653589793 : 0.0, 1.0);

        if (! cascade.setLayout (layout, form))
            return false;

        digital.copyFrom (layout);
        return true;
    }

    const Cascade& getCascade() const noexcept { return cascade; }
    const PoleZeroLayout& getDigitalLayout() const noexcept { return digital; }
    const PoleZeroLayout& getAnalogLayout() const noexcept { return analog.getLayout(); }

    /** How often the analog prototype was computed: only a change of its inputs costs one. */
    int getPrototypeDesignCount() const noexcept { return analog.getDesignCount(); }

    std::vector<PoleZeroPair> getPoleZeros() const
    {
        std::vector<PoleZeroPair> pairs;

        for (int i = 0; i < digital.getNumPairs(); ++i)
            pairs.push_back (digital[i]);

        return pairs;
    }

private:
    using DigitalLayout = PoleZeroLayoutStorage<isBand ? 2 * MaxOrder : MaxOrder, maxStages>;

    static AnalogPrototypeInput prototypeInput (const Params& p) noexcept
    {
        AnalogPrototypeInput input;
        input.order = clampOrder (p[1], MaxOrder);

        if constexpr (isShelf)
            input.gainDb = p[static_cast<int> (baseIds.size()) - 1];

        for (std::size_t i = 0; i < Family::extraIds.size(); ++i)
            input.extra[i] = p[static_cast<int> (baseIds.size() + i)];

        return input;
    }

    CascadeStorage<maxStages> cascade;
    DigitalLayout digital;
    typename detail::PrototypeOf<Family, isShelf, MaxOrder>::Type analog;
};

} // namespace Dsp
