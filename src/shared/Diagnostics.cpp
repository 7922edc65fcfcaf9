/*
 * Builds one text report from sections that objects across the process contribute. Each entry
 * takes a pointer to the shared provider map on construction, adds at most one provider, and
 * erases it on destruction before giving the pointer up. A spin lock guards the map's creation and
 * release, while a separate re-entrant lock guards its contents.
 */
#include "shared/Diagnostics.h"

#include "shared/SystemInformation.h"

#include <map>
#include <memory>
#include <vector>

namespace VantLib
{
namespace
{
struct ProviderKey
{
    juce::String name;
    const void* owner;

    bool operator<(const ProviderKey& other) const
    {
        if (name != other.name)
            return name < other.name;

        // Equal names are told apart by address, so two owners reporting under one name keep
        // separate sections.
        return (juce::pointer_sized_uint) owner < (juce::pointer_sized_uint) other.owner;
    }
};

const juce::String sectionSeparator ("\n-------\n");
} // namespace

struct Diagnostics::SharedData
{
    juce::CriticalSection lock;
    std::map<ProviderKey, std::function<juce::String()>> providers;
};

// The process-wide registry and the count of entries that share it.
struct Diagnostics::Registry
{
    juce::SpinLock lock;
    int instanceCount = 0;
    std::unique_ptr<SharedData> instance;
};

Diagnostics::Registry& Diagnostics::getRegistry()
{
    static Registry registry;
    return registry;
}

Diagnostics::Diagnostics()
    : sharedData (acquireSharedData())
{
}

Diagnostics::~Diagnostics()
{
    if (isRegistered)
    {
        const juce::ScopedLock sl (sharedData->lock);
        sharedData->providers.erase ({providerName, providerOwner});
    }

    releaseSharedData();
}

Diagnostics::SharedData* Diagnostics::acquireSharedData()
{
    auto& registry = getRegistry();
    const juce::SpinLock::ScopedLockType sl (registry.lock);

    // The old count decides: 0 creates the map and leaves the count at 1, so a second entry sees 1
    // and shares it.
    if (registry.instanceCount++ == 0)
        registry.instance = std::make_unique<SharedData>();

    return registry.instance.get();
}

void Diagnostics::releaseSharedData()
{
    auto& registry = getRegistry();
    // Declared outside the locked block, so the map and whatever its callbacks captured are
    // destroyed after the spin lock is released, not while other threads spin on it.
    std::unique_ptr<SharedData> last;

    {
        const juce::SpinLock::ScopedLockType sl (registry.lock);

        if (--registry.instanceCount == 0)
            last = std::move (registry.instance);
    }
}

void Diagnostics::registerProvider (const juce::String& name, const void* owner,
                                    std::function<juce::String()> provider)
{
    if (isRegistered || provider == nullptr)
        return;

    isRegistered = true;
    providerName = name;
    providerOwner = owner;

    const juce::ScopedLock sl (sharedData->lock);
    sharedData->providers[{name, owner}] = std::move (provider);
}

juce::String Diagnostics::buildReport() const
{
    // Held until the report is done, so a registered entry being destroyed on another thread waits
    // in its destructor until the providers have run.
    const juce::ScopedLock sl (sharedData->lock);

    juce::String report ("Diagnostics Report:\n===================\n");
    report << getSystemReport ("\r\n") << "\n\n" << sectionSeparator;

    // A snapshot, so that a provider touching the registry cannot invalidate the walk.
    const std::vector<std::pair<const ProviderKey, std::function<juce::String()>>> sections (
        sharedData->providers.begin(), sharedData->providers.end());

    for (const auto& [key, provider] : sections)
    {
        report << key.name << ' ' << juce::String::toHexString ((juce::pointer_sized_uint) key.owner) << '\n';
        report << provider() << sectionSeparator;
    }

    return report;
}

} // namespace VantLib
