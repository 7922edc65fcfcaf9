#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

namespace VantLib
{

/** Who runs the plug-in: the host application and the plug-in wrapper around the processor.

    The processor asks one provider for it (see VantAudioProcessor::hostIdentityProvider), so
    that tests can stand in for any host. Hosts and wrappers are told apart by their JUCE names,
    never by enum numbers, which differ between JUCE versions.
*/
struct HostIdentity
{
    using Provider = std::function<HostIdentity()>;

    /** What JUCE detected for this process, with the given wrapper. */
    static HostIdentity ofThisProcess (const juce::PluginHostType& hostType,
                                       juce::AudioProcessor::WrapperType wrapperType);

    bool isLogic() const noexcept { return hostType.isLogic(); }

    /** Any version of Steinberg's WaveLab. */
    bool isWaveLab() const noexcept { return hostType.isWavelab(); }

    /** Cubase, Nuendo, WaveLab and Steinberg's own test host. */
    bool isSteinbergFamily() const noexcept { return hostType.isSteinberg(); }

    /** GarageBand or MainStage, told by the host application's path. */
    bool isGarageBandOrMainStage() const
    {
        return hostApplicationPath.contains ("Garage") || hostApplicationPath.contains ("MainStage");
    }

    bool runsInVST3OrAAXWrapper() const noexcept
    {
        return wrapperType == juce::AudioProcessor::wrapperType_VST3 ||
               wrapperType == juce::AudioProcessor::wrapperType_AAX;
    }

    /** Outside a real plug-in wrapper (tests, or JUCE's Unity wrapper). */
    bool runsWithoutPluginWrapper() const noexcept
    {
        return wrapperType == juce::AudioProcessor::wrapperType_Undefined ||
               wrapperType == juce::AudioProcessor::wrapperType_Unity;
    }

    juce::PluginHostType hostType;
    juce::String hostApplicationPath;
    juce::AudioProcessor::WrapperType wrapperType = juce::AudioProcessor::wrapperType_Undefined;
};

} // namespace VantLib
