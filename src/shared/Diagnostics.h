#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace VantLib
{

/** One contributor to the diagnostics report.

    Every object that has something to report owns one of these and registers a provider of its
    section text under a name and its own address. All entries of the process share one registry:
    the first entry creates it and the last one deletes it. A report lists every section
    registered in the process, ordered by name and then by owner address.
*/
class Diagnostics
{
public:
    Diagnostics();
    virtual ~Diagnostics();

    /** Registers this entry's provider once; later calls, and an empty provider, are ignored.
        An entry registered by another object under the same name and owner is replaced. */
    void registerProvider (const juce::String& name, const void* owner,
                           std::function<juce::String()> provider);

    /** "Diagnostics Report:", the system information, then every registered section between lines
        of dashes. Providers run on the calling thread while the registry is locked, so they must
        not wait for another thread that might be registering or removing an entry. */
    juce::String buildReport() const;

private:
    struct SharedData;
    struct Registry;

    static Registry& getRegistry();
    static SharedData* acquireSharedData();
    static void releaseSharedData();

    juce::String providerName;
    const void* providerOwner = nullptr;
    bool isRegistered = false;
    SharedData* sharedData;

    JUCE_DECLARE_NON_COPYABLE (Diagnostics)
};

} // namespace VantLib
