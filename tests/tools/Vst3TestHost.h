#pragma once

// A VST3 host of the tests' own, on the interface headers alone: it speaks to a module as Ardour
// does, not as JUCE's hosting does (which asks back which arrangement the plug-in took).

#include <juce_audio_basics/juce_audio_basics.h>

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstmessage.h>
#include <pluginterfaces/vst/ivstprocesscontext.h>

#include <array>

namespace tovi::test
{

class Vst3TestHost
{
public:
    using Arrangement = Steinberg::Vst::SpeakerArrangement;

    /** The interface's speaker bits: mono is its own speaker, stereo left and right. */
    static constexpr Arrangement mono = Arrangement (1) << 19;
    static constexpr Arrangement stereo = 0x3;

    static constexpr int maxChannels = 8;

    /** Loads the bundle's module (dlopen, GetPluginFactory), makes the audio processor class's
        component and initialises it; check isLoaded(). The module stays loaded. */
    explicit Vst3TestHost (const juce::File& bundle);

    /** Stops processing and releases what the host made. */
    ~Vst3TestHost();

    bool isLoaded() const { return component != nullptr && processor != nullptr; }
    Steinberg::Vst::IComponent& getComponent() { return *component; }
    Steinberg::Vst::IAudioProcessor& getProcessor() { return *processor; }

    /** setBusArrangements for the main buses; the plug-in's answer. */
    Steinberg::tresult arrange (Arrangement input, Arrangement output);

    /** What getBusArrangement answers for the main bus of a direction (Ardour never asks). */
    Arrangement getArrangement (Steinberg::Vst::BusDirection direction);

    /** Activates the main buses, sets the plug-in up for offline processing and starts it. */
    void start (double sampleRate, int blockSize);

    /** Runs the input through process() in blocks of the block size: the input bus gets as many
        channels as the input has, the output bus as many as output has (its length is the
        input's). Neither allocates nor locks between the plug-in's calls. */
    void process (const juce::AudioBuffer<float>& input, juce::AudioBuffer<float>& output);

    /** Makes the component's edit controller and connects the two through their connection
        points, as Ardour does; null when the plug-in has none or the connection fails. */
    Steinberg::Vst::IEditController* connectController();

private:
    void stop();
    void releaseController();

    Steinberg::IPluginFactory* factory = nullptr;
    Steinberg::Vst::IComponent* component = nullptr;
    Steinberg::Vst::IAudioProcessor* processor = nullptr;
    Steinberg::Vst::IEditController* controller = nullptr;
    Steinberg::Vst::IConnectionPoint *componentPoint = nullptr, *controllerPoint = nullptr;
    bool connected = false, active = false;

    int blockSize = 0;
    juce::AudioBuffer<float> inputBlock, outputBlock;
    Steinberg::Vst::ProcessContext context{};
};

} // namespace tovi::test
