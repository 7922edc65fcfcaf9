#pragma once

// A small concrete product on the processor base, for tests that link tovi_framework.

#include "core/PluginState.h"
#include "core/PresetIndepenentState.h"
#include "framework/FreshStateTimer.h"
#include "framework/ScopedParameterChangeTimer.h"
#include "framework/VantAudioProcessor.h"
#include "support/RealtimeGuard.h"

#include <array>
#include <atomic>
#include <functional>
#include <new>
#include <utility>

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
    the block road can be checked for allocations. Built with the product's oversampling values;
    it also lets tests look at, and set up, the base's own members. */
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
        : TestProcessor (withBuses (buses))
    {
    }

    /** With other oversampling values than the product's. */
    explicit TestProcessor (const Options& options)
        : VantLib::VantAudioProcessor (options)
    {
        addParameter (
            gain = new juce::AudioParameterFloat (juce::ParameterID ("GAIN", 1), "Gain", 0.0f, 1.0f, 0.5f));
        addParameter (
            mix = new juce::AudioParameterFloat (juce::ParameterID ("MIX", 1), "Mix", 0.0f, 1.0f, 1.0f));
        addParameter (plain = new PlainParameter());
        startReportingStateChanges ({});
    }

    ~TestProcessor() override { stopReportingStateChanges(); }

    /** Prepares as a host does: rate and block size first, then prepareToPlay. */
    void prepareLikeHost (double sampleRate, int samplesPerBlock)
    {
        setRateAndBufferSizeDetails (sampleRate, samplesPerBlock);
        prepareToPlay (sampleRate, samplesPerBlock);
    }

    /** Adds a host bypass switch and makes it the processor's bypass parameter. */
    juce::AudioParameterBool& addBypassParameter()
    {
        auto* bypass = new juce::AudioParameterBool (juce::ParameterID ("BYPASS", 1), "Bypass", false);
        addParameter (bypass);
        bypassParameter = bypass;
        return *bypass;
    }

    /** Replaces the host the processor believes it runs in. */
    void setHostIdentityProvider (VantLib::HostIdentity::Provider provider)
    {
        hostIdentityProvider = std::move (provider);
    }

    /** Takes the callback lock as the host wrapper does around every block. The lock is the
        host's, not the audio code's: a RealtimeGuard armed on this thread does not count it. */
    juce::ScopedLock lockAsTheHost()
    {
        const RealtimeGuard::ScopedPause hostSide;
        return juce::ScopedLock (getCallbackLock());
    }

    /** Runs one block as the host wrapper does, under the callback lock. */
    template <typename SampleType>
    void runBlock (juce::AudioBuffer<SampleType>& buffer, juce::MidiBuffer& midi)
    {
        const auto hostLock = lockAsTheHost();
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

    void prepareEngine (int samplesPerBlock, double sampleRate) override
    {
        if (failingPreparations > 0)
        {
            --failingPreparations;
            throw std::bad_alloc();
        }

        ++prepareCalls;
        preparedBlockSize = samplesPerBlock;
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

        if (duringLoad)
            duringLoad();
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
    // What tests look at, or set up, inside the base
    using VantLib::VantAudioProcessor::holdBackPreparations;
    using VantLib::VantAudioProcessor::holdBackSuspensions;

    /** The output level ramp of the fade jobs. */
    struct OutputRamp
    {
        float start, target;
        int remaining, length;
    };

    OutputRamp getOutputRamp() const { return {rampStartLevel, rampTargetLevel, rampRemaining, rampLength}; }

    void setOutputRamp (const OutputRamp& ramp)
    {
        rampStartLevel = ramp.start;
        rampTargetLevel = ramp.target;
        rampRemaining = ramp.remaining;
        rampLength = ramp.length;
    }

    int getNumQueuedJobs() const { return jobFifo.getNumReady(); }
    bool hasCurrentJob() const { return currentJob != nullptr; }

    /** Replaces what fades do while their ramp plays (a plain sleep). */
    void setSleepDuringFade (std::function<void (int milliseconds)> sleep)
    {
        sleepDuringFade = std::move (sleep);
    }

    template <typename SampleType>
    const VantLib::AudioSampleFIFO<SampleType>* getBypassDelay()
    {
        return getBypassDelayFifo<SampleType>().get();
    }

    template <typename SampleType>
    const VantLib::OversamplingManager<SampleType>* getOversamplingManager()
    {
        return getOversampler<SampleType>().get();
    }

    /** The manager itself, to run audio through it as a product would. */
    template <typename SampleType>
    VantLib::OversamplingManager<SampleType>& getOversamplingManagerToProcess()
    {
        return *getOversampler<SampleType>();
    }

    void setReadsPlayHead (bool shouldRead) { readsPlayHead = shouldRead; }
    const juce::AudioPlayHead::CurrentPositionInfo& getPositionInfo() const { return positionInfo; }
    double getLastHostPpqPosition() const { return lastHostPpqPosition; }
    double getFreeRunningPpqPosition() const { return freeRunningPpqPosition; }

    bool hasAudioRun() const { return hasProcessedAudio; }
    void setAudioHasRun (bool hasRun) { hasProcessedAudio = hasRun; }

    /** Whether the control thread has yet to take the mark of the last block. */
    bool isBlockMarkPending() const { return blockArrived; }

    int getLastMainInputChannelCount() const { return lastMainInputChannelCount; }
    int getLastSecondInputChannelCount() const { return lastSecondInputChannelCount; }
    bool isMonoInput() const { return monoInput; }
    const juce::StringArray& getInputChannelNames() const { return inputChannelNames; }
    const juce::StringArray& getOutputChannelNames() const { return outputChannelNames; }

    bool isActiveAudioChannelsAutomatic() const { return activeAudioChannelsAutomatic; }

    /** Sets the channel limit as preparation or the user left it, without preparing. */
    void setActiveAudioChannelChoice (int active, bool isAutomatic)
    {
        activeAudioChannels = active;
        activeAudioChannelsAutomatic = isAutomatic;
    }

    int getSuspendCount() const { return suspendCount; }

    int getPendingGestureTicks() const { return pendingGestureTicks.size(); }
    bool isGestureTimerRunning() const { return parameterChangeTimer->isTimerRunning(); }

    /** One tick of the timer that ends held change gestures. */
    void tickGestureTimer() { parameterChangeTimer->timerCallback(); }

    bool isParameterRefreshPending() const { return parameterRefreshTimer.isTimerRunning(); }

    bool isFreshStateTimerRunning() const { return freshStateTimer->isTimerRunning(); }

    /** Ends the fresh state as the fresh-state timer does when it fires. */
    void endFreshState() { freshStateTimer->timerCallback(); }

    int getRestoredVersionNumber() const { return restoredVersionNumber; }
    int getRestoredMainBusInputChannels() const { return restoredMainBusInputChannels; }
    int getRestoredMainBusOutputChannels() const { return restoredMainBusOutputChannels; }

    /** The live "PermanentData" tree (a handle: what a test sets in it, the processor has). */
    juce::ValueTree getPermanentData() const { return permanentData; }

    void setForceAudioUnitHighResolution (bool shouldForce) { forceAudioUnitHighResolution = shouldForce; }

    const juce::MemoryBlock& getAlternateState() const { return alternateState; }

    juce::int64 getConstructionTimeMs() const { return constructionTimeMs; }
    void setMillisecondClock (std::function<juce::int64()> clock) { millisecondClock = std::move (clock); }

    int getSharedReferenceCount() const { return shared.getReferenceCount(); }

    VantLib::Diagnostics& getDiagnostics() { return diagnostics; }

    /** Ends the guard of an OpenGL attachment as its timer does when it fires. */
    void endOpenGLErrorDetection() { getOpenGLErrorTimer().timerCallback(); }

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

    /** Called inside every state load, while the processor is suspended. */
    std::function<void()> duringLoad;
    int preparedBlockSize = 0;
    double preparedSampleRate = 0.0;
    bool lastLoadWasPresetLoad = false;
    juce::String lastLoadedTestKey;

private:
    static Options withBuses (const BusesProperties& buses)
    {
        Options options;
        options.buses = buses;
        return options;
    }
};

} // namespace tovi::test
