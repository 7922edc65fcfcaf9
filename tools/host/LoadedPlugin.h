#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <optional>
#include <vector>

namespace ToviHost
{

/** One host parameter as the plug-in shows it. */
struct ParameterInfo
{
    int index = 0;
    juce::String id, name, label;
    float defaultValue = 0.0f;
    juce::String text;
};

/** A VST 2 module (".so") or a VST3 bundle (".vst3" folder) loaded through JUCE's hosting,
    with one instance of its plug-in. Build and use it on the message thread. */
class LoadedPlugin
{
public:
    enum class Format
    {
        vst,
        vst3
    };

    /** The plug-in at path, or none with the reason in error. */
    static std::unique_ptr<LoadedPlugin> load (const juce::File& path, double sampleRate, int blockSize,
                                               juce::String& error);

    ~LoadedPlugin();

    juce::AudioPluginInstance& getInstance() noexcept { return *instance; }
    Format getFormat() const noexcept { return format; }
    juce::String getFormatName() const { return format == Format::vst ? "VST" : "VST3"; }

    /** Whether the plug-in takes this many main inputs and outputs (0 inputs: no input bus,
        which a VST3 host may switch off; the plug-in then hears silence). No outputs is refused
        in both formats. VST 2 has no question for it: the arrangement is offered to the plug-in,
        which keeps it when it answers yes. */
    bool supportsLayout (int numInputs, int numOutputs);

    /** Sets the main bus layout before preparing; false when the plug-in refuses it. */
    bool setLayout (int numInputs, int numOutputs);

    /** The plug-in's own state chunk, the same bytes whichever format carries it (a preset file
        holds them too). */
    juce::MemoryBlock getChunk();
    void setChunk (const juce::MemoryBlock& chunk);

    std::vector<ParameterInfo> getParameters();

    /** The plug-in's reports that its state changed outside the parameters, counted since it
        was loaded: what JUCE's hosting hears as a non-parameter state change (a VST3 plug-in's
        "set dirty"). Message thread. */
    int getStateChangeReports() const noexcept { return stateReports.count; }

    /** Whether the open editor's impulse view has built its display, as the plug-in answers a
        VST 2 host (EditorReadyQuery); none where the format has no way to ask. Message thread
        only. */
    std::optional<bool> isEditorReady();

private:
    LoadedPlugin() = default;

    bool offerVstArrangement (int numInputs, int numOutputs);
    static juce::AudioProcessor::BusesLayout makeLayout (int numInputs, int numOutputs);

    /** Counts the instance's non-parameter state changes. */
    struct StateReportCounter : public juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override;

        int count = 0;
    };

    juce::AudioPluginFormatManager formats;
    StateReportCounter stateReports;
    std::unique_ptr<juce::AudioPluginInstance> instance;
    Format format = Format::vst;
};

} // namespace ToviHost
