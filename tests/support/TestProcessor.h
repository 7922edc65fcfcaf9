#pragma once

// A small concrete product on the processor base, for tests that link tovi_framework.

#include "core/PluginState.h"
#include "core/PresetIndepenentState.h"
#include "framework/VantAudioProcessor.h"

#include <array>
#include <atomic>
#include <new>

namespace tovi::test
{

/** A host parameter without an identifier (stored under its index in the state). Atomic like
    JUCE's own parameters, since the host and the message thread read it while loads set it. */
class PlainParameter : public juce::AudioProcessorParameter
{
public:
    float getValue() const override { return value; }
    void setValue (float newValue) override { value = newValue; }
    float getDefaultValue() const override { return 0.25f; }
    juce::String getName (int) const override { return "Plain"; }
    juce::String getLabel() const override { return {}; }
    float getValueForText (const juce::String& text) const override { return text.getFloatValue(); }

private:
    std::atomic<float> value{0.25f};
};

/** Passes audio through (or writes a constant "wet" value) and records what the base hands it;
    its hooks count their calls and answer what the test sets. The records are preallocated, so
    the block road can be checked for allocations. Built with the product's oversampling values. */
class TestProcessor : public VantLib::VantAudioProcessor
{
public:
    static constexpr int maxRecordedPieces = 256;
    static constexpr int maxRecordedEventsPerPiece = 8;

    using BusesProperties = juce::AudioProcessor::BusesProperties;

    static BusesProperties stereoBuses()
    {
        return BusesProperties()
            .withInput ("Input", juce::AudioChannelSet::stereo(), true)
            .withOutput ("Output", juce::AudioChannelSet::stereo(), true);
    }

    explicit TestProcessor (const BusesProperties& buses = stereoBuses())
        : VantLib::VantAudioProcessor (buses, VantLib::OverSamplingConfiguration::GenerationV1, false, false,
                                       false, 1, 0.93, 64, false, 4, 0)
    {
        addParameter (
            gain = new juce::AudioParameterFloat (juce::ParameterID ("GAIN", 1), "Gain", 0.0f, 1.0f, 0.5f));
        addParameter (
            mix = new juce::AudioParameterFloat (juce::ParameterID ("MIX", 1), "Mix", 0.0f, 1.0f, 1.0f));
        addParameter (plain = new PlainParameter());
    }

    /** Prepares as a host does: rate and block size first, then prepareToPlay. */
    void prepareLikeHost (double sampleRate, int blockSize)
    {
        setRateAndBufferSizeDetails (sampleRate, blockSize);
        prepareToPlay (sampleRate, blockSize);
    }

    /** Adds a host bypass switch and makes it the processor's bypass parameter. */
    juce::AudioParameterBool& addBypassParameter()
    {
        auto* bypass = new juce::AudioParameterBool (juce::ParameterID ("BYPASS", 1), "Bypass", false);
        addParameter (bypass);
        bypassParameter = bypass;
        return *bypass;
    }

    /** Runs one block as the host wrapper does, under the callback lock. */
    template <typename SampleType>
    void runBlock (juce::AudioBuffer<SampleType>& buffer, juce::MidiBuffer& midi)
    {
        const juce::ScopedLock sl (getCallbackLock());
        processBlock (buffer, midi);
    }

    template <typename SampleType>
    void runBlock (juce::AudioBuffer<SampleType>& buffer)
    {
        juce::MidiBuffer midi;
        runBlock (buffer, midi);
    }

    //==============================================================================
    bool limitsInputToStereo() override { return true; }
    bool duplicatesInputToExtraOutputs() override { return duplicatesInput; }
    int getMaxNumInputChannels() override { return maxInputs; }
    int getMaxNumOutputChannels() override { return maxOutputs; }
    bool acceptsAnyLayoutWithinLimits() override { return acceptsAnyLayout; }
    bool splitsBlockAtMidiEvents() override { return splitsAtMidi; }
    int getMidiDelaySamples() override { return midiDelay; }
    int getExtraLatencySamples (double) override { return extraLatency; }
    VantLib::PluginProperties* getPluginProperties() override { return properties; }
    VantLib::PluginState* getPluginState() override { return &state; }
    VantLib::PresetIndepenentState* getPresetIndependentState() override { return &independentState; }

    void processSubBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override
    {
        if (numPieces < maxRecordedPieces)
        {
            const auto piece = (size_t) numPieces;
            pieceLengths[piece] = buffer.getNumSamples();
            pieceMidiEvents[piece] = midi.getNumEvents();
            pieceFirstMidiPosition[piece] = midi.isEmpty() ? -1 : midi.getFirstEventTime();
            int event = 0;

            for (const auto metadata : midi)
                if (event < maxRecordedEventsPerPiece)
                    pieceMidi[piece][(size_t) event++] = {metadata.samplePosition, metadata.data[1]};
        }

        ++numPieces;
        samplesProcessed += buffer.getNumSamples();

        if (writesWet)
            for (int c = 0; c < buffer.getNumChannels(); ++c)
                juce::FloatVectorOperations::fill (buffer.getWritePointer (c), wetValue,
                                                   buffer.getNumSamples());
    }

    void processSubBlockDouble (juce::AudioBuffer<double>& buffer, juce::MidiBuffer& midi) override
    {
        if (doublePassesThrough)
            ++numPieces;
        else
            VantLib::VantAudioProcessor::processSubBlockDouble (buffer, midi);
    }

    void prepareEngine (int blockSize, double sampleRate) override
    {
        if (failingPreparations > 0)
        {
            --failingPreparations;
            throw std::bad_alloc();
        }

        ++prepareCalls;
        preparedBlockSize = blockSize;
        preparedSampleRate = sampleRate;
    }

    void releaseEngine() override { ++releaseCalls; }
    void resetEngine() override { ++resetCalls; }

    void saveState (juce::ValueTree& data) override { data.setProperty ("TestKey", "saved", nullptr); }

    void loadState (const juce::ValueTree& data, bool isPresetLoad) override
    {
        ++loadCalls;
        lastLoadWasPresetLoad = isPresetLoad;
        lastLoadedTestKey = data["TestKey"].toString();
    }

    juce::Identifier getProductNamePrefix() override { return "TestProduct "; }
    juce::String getVersionString() override { return "1.1.038"; }
    juce::String getAdditionalAboutText() override { return {}; }

    juce::String getBaseDirectoryPath() override { return {}; }
    juce::String getLibraryId() override { return "TestLibrary"; }

    //==============================================================================
    const juce::String getName() const override { return "TestProcessor"; }
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool supportsDoublePrecisionProcessing() const override { return true; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}

    //==============================================================================
    juce::AudioParameterFloat* gain = nullptr;
    juce::AudioParameterFloat* mix = nullptr;
    PlainParameter* plain = nullptr;

    VantLib::PluginProperties* properties = nullptr;
    VantLib::PluginState state{"TestState"};
    VantLib::PresetIndepenentState independentState{"PresetIndependentState", 1020, 768};

    std::array<int, maxRecordedPieces> pieceLengths{};
    std::array<int, maxRecordedPieces> pieceMidiEvents{};
    std::array<int, maxRecordedPieces> pieceFirstMidiPosition{};

    /** Position and first data byte (the note number of note messages) of each event. */
    struct RecordedEvent
    {
        int position = -1;
        juce::uint8 note = 0;
    };

    std::array<std::array<RecordedEvent, maxRecordedEventsPerPiece>, maxRecordedPieces> pieceMidi{};
    int numPieces = 0;
    juce::int64 samplesProcessed = 0;

    bool duplicatesInput = true;
    bool acceptsAnyLayout = false;
    bool doublePassesThrough = false;
    int maxInputs = 8, maxOutputs = 8;
    bool splitsAtMidi = false;
    int midiDelay = 0;
    int extraLatency = 0;
    bool writesWet = false;
    float wetValue = 0.0f;
    int failingPreparations = 0; ///< prepareEngine throws std::bad_alloc this many times

    int prepareCalls = 0, releaseCalls = 0, resetCalls = 0, loadCalls = 0;
    int preparedBlockSize = 0;
    double preparedSampleRate = 0.0;
    bool lastLoadWasPresetLoad = false;
    juce::String lastLoadedTestKey;
};

} // namespace tovi::test
