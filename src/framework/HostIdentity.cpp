/*
 * Builds the identity of the running host from the caller's host and wrapper types, adding the
 * application path that JUCE reports for this process.
 */
#include "framework/HostIdentity.h"

namespace VantLib
{

HostIdentity HostIdentity::ofThisProcess (const juce::PluginHostType& hostType,
                                          juce::AudioProcessor::WrapperType wrapperType)
{
    HostIdentity identity;
    identity.hostType = hostType;
    identity.hostApplicationPath =
        juce::File::getSpecialLocation (juce::File::hostApplicationPath).getFullPathName();
    identity.wrapperType = wrapperType;
    return identity;
}

} // namespace VantLib
