#include "kernel/ModulationFactory.h"

#include "kernel/ModulationOff.h"

namespace VantLib
{

ModulationFactory::Kind ModulationFactory::getKind (int modulationEffect) noexcept
{
    return static_cast<Kind> (juce::jlimit ((int) Kind::off, (int) Kind::random, modulationEffect));
}

std::unique_ptr<Modulation> ModulationFactory::create (int modulationEffect)
{
    switch (getKind (modulationEffect))
    {
        case Kind::off:
            return std::make_unique<ModulationOff>();

        case Kind::amplitude:
        case Kind::random:
            break;
    }

    // The amplitude and random strategies are made here once they exist; until then they are off.
    return std::make_unique<ModulationOff>();
}

} // namespace VantLib
