#pragma once

namespace VantLib
{

/** Bends a fader's travel: maps positions (0 to 1) to parameter values (0 to 1) and back. The
    base is the identity. */
class SkewFunction
{
public:
    virtual ~SkewFunction() = default;

    virtual double toParameterValue (double position) const { return position; }
    virtual double toFaderPosition (double parameterValue) const { return parameterValue; }
};

} // namespace VantLib
