#pragma once

#include "dsp_filters/Filter.h"

namespace Dsp
{

/** Makes a design class a Filter: kind, name, descriptors, poles and zeros, response and design
    step come from the design class.

    A design class provides the constants kind, name, frequencyName, parameterIds (a std::array of
    ids by position), maxOrder and maxStages, and the members setParams (const Params&) -> bool,
    getCascade() and getPoleZeros().
*/
template <class DesignClass>
class FilterDesignBase : public Filter
{
public:
    using Design = DesignClass;

    int getKind() const override { return DesignClass::kind; }
    const char* getName() const override { return DesignClass::name; }
    int getNumParams() const override { return numParams; }

    ParamInfo getParamInfo (int position) const override
    {
        return describeParameter (DesignClass::parameterIds.data(), numParams, position,
                                  DesignClass::frequencyName, DesignClass::maxOrder);
    }

    std::vector<PoleZeroPair> getPoleZeros() const override { return design.getPoleZeros(); }
    Complex response (double normalisedFrequency) const override
    {
        return design.getCascade().response (normalisedFrequency);
    }

    const DesignClass& getDesign() const noexcept { return design; }

protected:
    static constexpr int numParams = static_cast<int> (DesignClass::parameterIds.size());
    static_assert (numParams <= Params::maxParams, "a parameter set holds at most eight values");

    void doSetParams (const Params& newParams) override { design.setParams (newParams); }

    DesignClass design;
};

} // namespace Dsp
