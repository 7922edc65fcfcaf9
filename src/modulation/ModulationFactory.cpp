/*
 * Limits the stored effect number to a known kind and makes the strategy for it.
 */
#include "modulation/ModulationFactory.h"

#include "modulation/AmplitudeModulation.h"
#include "modulation/ModulationOff.h"
#include "modulation/RandomModulation.h"

namespace VantLib
{

ModulationFactory::Kind ModulationFactory::getKind (int modulationEffect) noexcept
{
    // Limiting first keeps the cast within the enumerators: 0 becomes off and 7 becomes random.
    return static_cast<Kind> (juce::jlimit ((int) Kind::off, (int) Kind::random, modulationEffect));
}

std::unique_ptr<Modulation> ModulationFactory::create (int modulationEffect)
{
    switch (getKind (modulationEffect))
    {
        case Kind::amplitude:
            return std::make_unique<AmplitudeModulation>();

        case Kind::random:
            return std::make_unique<RandomModulation>();

        case Kind::off:
            break;
    }

    // Placed after the switch so that every path returns a strategy and callers need no null
    // check.
    return std::make_unique<ModulationOff>();
}

} // namespace VantLib
