#pragma once

#include "modulation/Modulation.h"

#include <memory>

namespace VantLib
{

/** Makes the modulation strategy that the parameter "ModulationEffect" selects. */
class ModulationFactory
{
public:
    enum class Kind
    {
        off = 1,
        amplitude = 2,
        random = 3
    };

    /** The kind for a "ModulationEffect" value: below 1 is off, above 3 is random. */
    static Kind getKind (int modulationEffect) noexcept;

    /** A new strategy for the value, in the state of its constructor. */
    static std::unique_ptr<Modulation> create (int modulationEffect);
};

} // namespace VantLib
