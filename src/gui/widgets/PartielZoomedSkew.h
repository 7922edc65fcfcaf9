#pragma once

#include "gui/widgets/SkewFunction.h"

namespace VantLib
{

/** Gives the parameter range 0 ... a the travel 0 ... b with the exponent 1/c, and the range
    a ... 1 the travel b ... 1 with the exponent 1/d; the two directions invert each other. */
class PartielZoomedSkew : public SkewFunction
{
public:
    /** a and b lie strictly between 0 and 1; c and d are above 0. */
    PartielZoomedSkew (double a, double b, double c, double d);

    double toParameterValue (double position) const override;
    double toFaderPosition (double parameterValue) const override;

private:
    const double a, b, c, d;
};

} // namespace VantLib
