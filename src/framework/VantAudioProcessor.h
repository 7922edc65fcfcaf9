#pragma once

#include "core/CircularFIFOOwned.h"
#include "core/DeletionBroadcaster.h"
#include "core/FileAccessCallback.h"
#include "core/SkinDbClientDescription.h"
#include "framework/AudioSampleFIFO.h"
#include "framework/AuxManager.h"
#include "framework/ChannelNamesCallback.h"
#include "framework/HostIdentity.h"
#include "framework/MessageList.h"
#include "oversampling/OverSamplingConfiguration.h"
#include "oversampling/OversamplingManager.h"
#include "shared/Diagnostics.h"
#include "shared/NestedTimer.h"
#include "shared/NestedTimerAutoStop.h"
#include "shared/ScopedChangeListener.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <memory>

namespace VantLib
{

class PluginProperties;
class PluginState;
class PresetIndepenentState;

/** The library's processor base, between juce::AudioProcessor and the product.

    It gives every product the same machinery: an oversampling configuration with one manager
    per sample precision; a queue of jobs that run on the audio thread at an exact sample
    position, with output fades built on it; a control thread that runs those jobs when the host
    stops calling; the block road (channel changes, play head, bypass delay, MIDI delay and
    splitting, output ramps); preparation with latency reporting; host change gestures held open
    for a while after a value change; a tree of data that survives state loads ("PermanentData");
    the user's message lists; and a table of virtual hooks that the product overrides.

    Its locks are private and taken only by its own members, so the class alone keeps their
    order when nested: prepareLock, defaultStateLock, stateLock, permanentDataLock, suspendLock,
    then the callback lock; InternalCallbacks' lock of the loaded parameter values is taken with
    any of them held, and holds none. prepareLock comes first because a preparation may store the
    default state. A state load holds prepareLock throughout, since it replaces the oversampling
    configuration that a preparation reads; a save takes only stateLock, so that saving never
    silences the audio thread. The product's saveState hook (and the settings it touches) runs
    under stateLock and must not wait for prepareLock.

    The audio thread takes none of these locks, allocates nothing and never waits: a changed
    input layout makes it silent until the message thread has prepared again; a finished job
    goes back through a ring that the control thread empties; a suspension is a flag it reads.
    Other threads hold the callback lock only for short hand-overs (swapping a pointer, copying
    a few values, waiting for the block in flight to end), never while they serialise, parse,
    prepare or wait for another lock.
*/
class VantAudioProcessor : public juce::AudioProcessor,
                           public juce::VSTCallbackHandler,
                           public DeletionBroadcaster,
                           public ChannelNamesCallback,
                           public FileAccessCallback
{
public:
    /** Work that must happen on the audio thread after dueSamples more samples of audio. Whoever
        queues a job gives up its ownership; it is deleted after it ran, or unrun when the queue
        or the processor goes. */
    class Job
    {
    public:
        virtual void execute() = 0;
        virtual ~Job() = default;

        int dueSamples = 0;
    };

    class FadeLevelJob;
    class InternalCallbacks;
    class QueueControlThread;
    class FreshStateTimer;
    class ScopedParameterChangeTimer;
    class StateChangeReport;

    /** One per process, held by every instance. */
    class Shared
    {
    public:
        juce::ChangeBroadcaster openGLSettingBroadcaster;
        juce::ChangeBroadcaster presetListBroadcaster;
        std::atomic<int> openEditorCount{0};
    };

    using SkinStoreInfo = SkinDbClientDescription;

    struct FactoryPreset
    {
        juce::String name;
        juce::MemoryBlock data;
    };

    using JobFifo = CircularFIFOOwned<Job*, juce::CriticalSection, juce::DummyCriticalSection>;

    /** Jobs that have run on the audio thread, on their way to their pool or the heap: the
        audio thread writes without a lock, the control thread and the producers empty it. */
    using FinishedJobRing = CircularFIFOOwned<Job*, juce::DummyCriticalSection, juce::CriticalSection>;

    static constexpr int jobFifoCapacity = 100;

    /** Limits of the state reader for chunks and preset files, which are never trusted. */
    static constexpr size_t maxStateBytes = 64 * 1024 * 1024;
    static constexpr int maxStateDepth = 64;

    /** What a processor is built with: its buses and the oversampling values, which become both
        the defaults and the current values of its oversampling configuration (reservedValue is
        kept there unread). The defaults are the product's. */
    struct Options
    {
        BusesProperties buses = BusesProperties()
                                    .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                    .withOutput ("Output", juce::AudioChannelSet::stereo(), true);
        OverSamplingConfiguration::Algorithm algorithm = OverSamplingConfiguration::GenerationV1;
        bool filterUpsampled = false;
        bool filterDownsampled = false;
        bool usePartitionedConvolution = false;
        int factor = 1;
        double cutOffNyquist = 0.93;
        int bandlimitFilterSize = 64;
        bool useMinimumPhase = false;
        int minimumPhaseOrder = 4;
        int reservedValue = 0;
    };

    explicit VantAudioProcessor (const Options& options);
    ~VantAudioProcessor() override;

    //==============================================================================
    // juce::AudioProcessor
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void reset() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void processBlock (juce::AudioBuffer<double>& buffer, juce::MidiBuffer& midi) override;
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void processBlockBypassed (juce::AudioBuffer<double>& buffer, juce::MidiBuffer& midi) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;
    juce::AudioProcessorParameter* getBypassParameter() const override { return bypassParameter; }
    void setNonRealtime (bool isNonRealtime) noexcept override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    void updateTrackProperties (const TrackProperties& properties) override;
    void memoryWarningReceived() override {}

    /** Records the main buses' channel counts for the state chunk (on the thread that changed
        the layout). */
    void processorLayoutsChanged() override;

    //==============================================================================
    // juce::VSTCallbackHandler
    /** Answers StateReportQuery; 0 to every other vendor-specific call. The product answers its
        own and hands the others on. */
    juce::pointer_sized_int handleVstManufacturerSpecific (juce::int32 index, juce::pointer_sized_int value,
                                                           void* ptr, float opt) override;

    /** Keeps the VST 2 host's callback for the reports of state changes. */
    void handleVstHostCallbackAvailable (std::function<VstHostCallbackType>&& callback) override;

    /** Whether an Audio Unit host should run the plug-in at high resolution; kept in
        "PermanentData". */
    virtual bool forcesAudioUnitHighResolution() const { return forceAudioUnitHighResolution; }

    //==============================================================================
    // Hooks for the product
    virtual juce::String getAcknowledgementsText() { return {}; }
    virtual bool storesParametersInState() { return true; }
    virtual SkinStoreInfo getSkinStoreInfo() { return {}; }
    virtual void saveState (juce::ValueTree& data) { juce::ignoreUnused (data); }
    virtual void loadState (const juce::ValueTree& data, bool isPresetLoad)
    {
        juce::ignoreUnused (data, isPresetLoad);
    }
    virtual void stateRestored (int versionNumber, int mainBusInputChannels, int mainBusOutputChannels)
    {
        juce::ignoreUnused (versionNumber, mainBusInputChannels, mainBusOutputChannels);
    }
    virtual bool shouldRestoreParameter (juce::AudioProcessorParameter* parameter, bool isPresetLoad)
    {
        juce::ignoreUnused (parameter, isPresetLoad);
        return true;
    }
    virtual int getMaxNumInputChannels() { return 8; }
    virtual int getMaxNumOutputChannels() { return 8; }
    virtual bool limitsInputToStereo() = 0;
    virtual bool duplicatesInputToExtraOutputs() = 0;
    virtual bool acceptsAnyLayoutWithinLimits() { return false; }
    virtual bool splitsBlockAtMidiEvents() { return false; }
    virtual PluginProperties* getPluginProperties() = 0;
    virtual PluginState* getPluginState() = 0;
    virtual PresetIndepenentState* getPresetIndependentState() = 0;
    virtual bool usesStandardStateFormat() { return true; }
    virtual bool fadesOnPresetLoad() { return true; }
    virtual void getCustomStateInformation (juce::MemoryBlock& destData) { juce::ignoreUnused (destData); }
    /** Takes out of the state tree what the host is not told about when it changes: the parts of
        the product's editor's own layout, values the plug-in moves by itself and the like (see
        StateChangeReport). */
    virtual void removeUnreportedState (juce::ValueTree& root) { juce::ignoreUnused (root); }
    /** Runs write holding the locks the product's saveState takes when none of them is held
        elsewhere now, and says whether it ran: the message thread's look at the state then never
        waits for a build or a file read. */
    virtual bool callWithStateLocksIfFree (const std::function<void()>& write)
    {
        write();
        return true;
    }
    virtual void setCustomStateInformation (const void* data, int sizeInBytes)
    {
        juce::ignoreUnused (data, sizeInBytes);
    }
    /** The display name of a host channel ("L" or "Left", "SC:R" or "Sidechain R (4)"), made
        from the names recorded by the last preparation. */
    juce::String getInputChannelDisplayName (int channel, bool shortForm) override;
    juce::String getOutputChannelDisplayName (int channel, bool shortForm) override;
    virtual void processSubBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) = 0;
    virtual void processSubBlockDouble (juce::AudioBuffer<double>& buffer, juce::MidiBuffer& midi);
    virtual void prepareEngine (int blockSize, double sampleRate) = 0;
    virtual void releaseEngine() = 0;
    virtual void resetEngine() = 0;
    virtual int getNumProcessingChannels() { return numProcessingChannels; }
    virtual juce::Identifier getProductNamePrefix() = 0;
    virtual juce::String getVersionString() = 0;
    virtual juce::String getAdditionalAboutText() = 0;
    virtual juce::String getTopBarText() { return {}; }
    virtual juce::Array<FactoryPreset> getFactoryPresetNames() { return {}; }
    /** The delay of the product's output, which is all the base reports to the host: the block
        road passes no audio through the oversampling managers, so their latency is not in it. A
        product that runs its audio through a manager adds the manager's latency here. */
    virtual int getExtraLatencySamples (double sampleRate)
    {
        juce::ignoreUnused (sampleRate);
        return 0;
    }
    virtual int getMidiDelaySamples() { return 0; }
    virtual bool needsReprepare() { return false; }
    virtual bool isOpenGLEnabledByDefault() { return false; }
    virtual juce::Component* createOptionalPresetPanel() { return nullptr; }

    //==============================================================================
    /** Limits the product to n channels (-1: no limit) and prepares again, with fades. */
    void setActiveAudioChannels (int n);

    /** Prepares again, faded when asked, unless nothing that preparation depends on changed.
        Returns whether it prepared. */
    bool reprepareIfNeeded (bool withFade);

    /** Releases and prepares again with the current rate and block size, suspended (and faded
        when asked); only the outermost of nested calls fades and suspends. */
    void reprepare (bool withFade);

    /** Names every host channel by its abbreviated channel type ("L", "R", "C" ...), with "SC:"
        before the channels of buses after the first. */
    void fillChannelNames (juce::StringArray& inputNames, juce::StringArray& outputNames) const;

    /** In bypassed output, the channels past input bus 0 become a copy of its last channel when
        the product duplicates its input, and silence otherwise. */
    void fillExtraOutputChannels (juce::AudioBuffer<float>& buffer);
    void fillExtraOutputChannels (juce::AudioBuffer<double>& buffer);

    /** Keeps the host's change gesture of the parameter open for ticks x 100 ms after the last
        call; an index that names no parameter does nothing. */
    void holdChangeGesture (int parameterIndex, int ticks);

    /** A flag of "PermanentData", or defaultValue when it is not stored. */
    bool getPermanentFlag (const juce::Identifier& key, bool defaultValue);

    /** The version line of the frame, for example "v1.1.038 R VST 64i  plugin J v7.0.5". */
    juce::String getVersionText();

    //==============================================================================
    // State loads, presets, A/B compare and the default state
    /** Starts telling the host about changes of the stored state outside the host parameters
        (see StateChangeReport), announced by the given broadcasters, the oversampling
        configuration and the plug-in and preset-independent states; the state of this moment is
        the host's. The product calls it at the end of its construction with every further
        broadcaster of what its chunk stores, and stopReportingStateChanges first thing in its
        destructor, before those broadcasters go. */
    void startReportingStateChanges (const juce::Array<juce::ChangeBroadcaster*>& broadcasters);
    void stopReportingStateChanges();

    /** A part of the reported state (see createReportedState): the types of the trees on the
        way down to it from the root. The empty part is the whole state. */
    using StatePart = juce::Array<juce::Identifier>;
    using StateParts = juce::Array<StatePart>;

    /** Runs a change of the stored state that is none of the user's (a state the host loads, what
        a fresh instance settles into by itself): the host is not told of it, the next save stores
        it. The change returns the parts of the reported state it made; only those are taken as
        the host's, so that a change the user makes elsewhere meanwhile is reported once it ends. */
    void changeStateUnreported (const std::function<StateParts()>& change);

    /** The state tree as StateChangeReport compares it: the chunk's tree without the host
        parameters, the fresh-state and preset-modified flags, the host's choice of buses, the
        editor size, a channel count the plug-in chose itself and what the product's
        removeUnreportedState takes out. A custom state format gives its bytes as a property. */
    juce::ValueTree createReportedState();

    /** The same, or an invalid tree when stateLock or a lock of the product's state is held
        elsewhere now. */
    juce::ValueTree createReportedStateIfFree();

    /** The one reader behind every state load, suspended while it runs. fromHost lets the chunk
        restore what only the host may restore (permanent data, the aux send, the active channel
        count); isPresetLoad is handed to the product's hooks. Data that is no readable chunk only
        clears the fresh-state flag. The change message of stateLoadedBroadcaster always follows.
        Returns whether a readable chunk was applied (a custom state format always counts). */
    bool applyStateData (const void* data, int sizeInBytes, bool fromHost, bool isPresetLoad);

    /** Loads a chunk file between a fade-out and a fade-in; a missing file or a folder does
        nothing. Returns whether a readable chunk was applied. */
    bool loadStateFile (const juce::File& file, bool isPresetLoad);

    /** Exchanges the current state with alternateState and inverts stateAIsActive. */
    void switchAB();

    /** Makes the alternate state a copy of the current one (A=B); the active side stays. */
    void copyStateToAlternate() { getStateInformation (alternateState); }

    void storeDefaultState();

    /** Loads the default state as a preset (when one is stored) and clears the active preset. */
    void restoreDefaultState();

    void setActivePreset (const juce::String& name);
    juce::String getActivePreset();

    /** Remembers the preset folder and extension, and writes the product's factory presets into
        its sub-folder "Factory Presets": missing ones always, all of them again when the list
        changed (files left unchanged from the previous list are replaced, every other file is
        kept). An entry whose name is no plain file name (a path separator, "..", a control
        character) is never written. */
    void scanPresetFolder (const juce::File& folder, const juce::String& fileExtension,
                           bool createDefaultPreset);

    //==============================================================================
    // Jobs and fades
    /** Queues a job for the audio thread, running the queue first when it is (nearly) full. */
    void queueJob (Job* job);

    /** Runs every queued job at once, ignoring due counts, under the callback lock: first the
        job the audio thread has taken and waits with, then the queue in order. */
    void runQueuedJobs();

    /** Ramp the output level to 0 or 1 over the given time and wait until it has played. They
        act only on the message thread; elsewhere they return at once. While the host is not
        calling (no block in the control thread's last poll nor since) nothing can play, and
        they queue the ramp without waiting. */
    void fadeOut (float seconds);
    void fadeIn (float seconds);

    /** Queues the ramp of the output level to targetLevel without waiting for it to play; on any
        thread but the audio thread. An operation that faded out and may end off the message
        thread, or after whatever started it is gone, queues its fade-in this way. */
    void queueFade (float targetLevel, float seconds);

    /** Whether the host called for a block since the control thread's last poll or during the
        poll before. Virtual so that a test product can stand for a host that plays throughout. */
    virtual bool isHostCalling() const noexcept { return hostCalled.load() || hostCalledInLastPoll.load(); }

    /** The polls the control thread has made. */
    juce::int64 getControlThreadPolls() const noexcept { return controlThreadPolls.load(); }

    /** Stops the control thread for good; the jobs still queued are deleted unrun. The product
        calls it first thing in its destructor, as it calls its model's stopKernelBuilds, since a
        queued job (and the control thread that may run it) can use any part of the product. Only
        destruction may follow. */
    void stopControlThread();

    /** How long fadeOut (or fadeIn) of the given length waits, at the current rate and block
        size: the fade time plus two blocks (one block for a fade-in), at most 50 ms more. */
    int getFadeWaitMilliseconds (float seconds, bool isFadeOut) const;

    //==============================================================================
    // Messages for the user
    /** Adds a line to the message list; safe on the audio thread (see MessageList). */
    void addMessage (const juce::String& text) { messages.add (text); }
    void addMessage (const char* utf8Text) { messages.add (utf8Text); }

    /** Adds a line to the error list. */
    void addErrorMessage (const juce::String& text) { errors.add (text); }

    /** The text of this instance's "Plugin" section of the diagnostics report. */
    juce::String getDiagnosticsText();

    MessageList& getMessages() noexcept { return messages; }
    MessageList& getErrors() noexcept { return errors; }

    /** Where the GUI keeps its update checker, made on first use. Held only as a timer, so the
        framework needs nothing of the GUI; it goes before anything else of the processor, which
        ends a check still running. */
    std::unique_ptr<juce::Timer>& getVersionCheckerHolder() noexcept { return versionChecker; }

    //==============================================================================
    // What the editor, the frame and the product's parts read and set
    bool isPrepared() const noexcept { return prepared; }

    /** Whether a state load or a re-preparation mutes the block road right now. */
    bool isProcessingSuspended() const noexcept { return processingSuspended; }

    /** True for 4000 ms after construction, or after loading a state saved while fresh. */
    bool isStateFresh() const noexcept { return stateIsFresh; }

    /** Whether the active preset changed since it was loaded or saved. While a selected preset
        settles only the user's changes count, and that is what a save stores. */
    bool isActivePresetModified() const noexcept;

    /** Sets the flag outright, settling or not; the preset box clears it when it saves or loads a
        preset. The values of this moment are the preset's then: a host's change while it settles
        is compared with them (not on the audio thread). */
    void setActivePresetModified (bool isModified);

    /** A change of the state marks the active preset modified. byUser: the user made it (a
        parameter within its change gesture, an edit of the product's model), so that it counts
        while a selected preset settles too. Any thread. */
    void markActivePresetModified (bool byUser) noexcept;

    /** A loaded state settles for ms from now (a preset the box selected, a host's chunk that
        restored the flag; any thread but the audio thread): the load's own changes keep arriving
        for a while (change messages, announcements of loaded values, a host sending the values
        back), and until the end only the user's changes mark the preset modified. A parameter
        change is the user's within a change gesture, or when it moves the value away from the
        loaded one (a host's own control, a mapped controller, automation). At the end, by its
        timer or by endPresetSettling, the flag is what the user's changes made it. Starts with
        the flag cleared. */
    void beginPresetSettling (int ms);
    void endPresetSettling();
    bool isPresetSettling() const noexcept;

    /** How long a host's chunk that restores the flag settles. */
    static constexpr int hostLoadSettleMs = 3000;

    /** The one-shot timer that ends a settling; tests step it. */
    NestedTimerAutoStop& getPresetSettleTimer() noexcept { return presetSettleTimer; }

    bool isStateAActive() const noexcept { return stateAIsActive; }

    /** The channel limit (-1: none), chosen by the user or automatically by preparation. */
    int getActiveAudioChannels() const noexcept { return activeAudioChannels; }

    /** The preset folder and extension that scanPresetFolder remembered. */
    juce::File getPresetFolder() const { return presetFolder; }
    juce::String getPresetFileExtension() const { return presetFileExtension; }

    /** Stores a flag of "PermanentData" and tells the bars' listeners. */
    void setPermanentFlag (const juce::Identifier& key, bool value);

    OverSamplingConfiguration& getOversamplingConfiguration() noexcept { return oversamplingConfiguration; }

    Shared& getShared() noexcept { return *shared; }

    AuxManager<float>& getAuxManager() noexcept { return auxManager; }

    /** This instance's aux send, held active (fed by the audio thread) or inactive; at most one
        of the two is set. */
    AuxSend<float>::Ptr getActiveAuxSend() const;
    AuxSend<float>::Ptr getInactiveAuxSend() const;

    /** Makes the send this instance's active or inactive send, clearing the other one; a null
        send leaves the instance without one. */
    void setAuxSend (AuxSend<float>::Ptr send, bool isActive);

    /** What a new send, or one restored from a chunk, is prepared with: the input channel count
        of the last preparation (the maximum when there is none), a FIFO of three blocks (at least
        512 samples) and the input channel names. */
    struct AuxSendShape
    {
        int numChannels = 0;
        int capacity = 0;
        juce::StringArray channelNames;
    };

    AuxSendShape getAuxSendShape();

    /** The track name the host last reported. */
    juce::String getTrackName();

    /** The oversampling factor the last preparation of the precision in use set (-1 before one). */
    int getOversamplingFactor() const noexcept;

    /** The diagnostics report of every section registered in the process. */
    juce::String buildDiagnosticsReport() const { return diagnostics.buildReport(); }

    /** Stores "OpenGLEnabled" when it differs from what is stored (the product's default when
        absent), saves the properties and tells openGLSettingBroadcaster, asynchronously. Without
        plug-in properties nothing happens. Message thread. */
    void setOpenGLEnabled (bool shouldBeEnabled);

    /** Stores "OpenGLChecked" and saves the properties. Message thread. */
    void setOpenGLChecked (bool hasBeenChecked);

    /** Guards an OpenGL attachment across runs of the host: saves "OpenGLErrorIndicatorFlag" as
        false now and sets it true openGLErrorDetectionMs later (a new call starts the wait again),
        so an editor of the next run that finds it false knows the host ended during an
        attachment. Without plug-in properties nothing happens. Message thread. */
    void startOpenGLErrorDetection();

    bool isOpenGLErrorDetectionRunning() const { return openGLErrorTimer.isTimerRunning(); }

    static constexpr int openGLErrorDetectionMs = 5000;

    /** Set by the editor when it turned OpenGL off after a failed start; the frame's start-up
        check reports it once and clears it. Message thread only. */
    bool openGLFailureNoticePending = false;

    /** Who runs the plug-in, as preparation sees it. */
    HostIdentity getHostIdentity() const { return hostIdentityProvider(); }

    /** Open editors of this instance, counted by the editor base. */
    int getEditorCount() const noexcept { return editorCount; }
    void editorOpened() noexcept { ++editorCount; }
    void editorClosed() noexcept { --editorCount; }

    juce::ChangeBroadcaster& getPreparedBroadcaster() noexcept { return preparedBroadcaster; }
    juce::ChangeBroadcaster& getPresetLoadedBroadcaster() noexcept { return presetLoadedBroadcaster; }
    juce::ChangeBroadcaster& getStateLoadedBroadcaster() noexcept { return stateLoadedBroadcaster; }
    juce::ChangeBroadcaster& getActivePresetBroadcaster() noexcept { return activePresetBroadcaster; }
    juce::ChangeBroadcaster& getBarsBroadcaster() noexcept { return barsBroadcaster; }

protected:
    //==============================================================================
    /** The one-shot timer that ends the guard of an OpenGL attachment. */
    NestedTimerAutoStop& getOpenGLErrorTimer() noexcept { return openGLErrorTimer; }

    /** Whether an editor was open when the current piece of audio started (audio thread). */
    bool isEditorAttached() const noexcept { return editorAttached; }

    /** The bypass delay and the oversampling manager of a sample precision. */
    template <typename SampleType>
    std::unique_ptr<AudioSampleFIFO<SampleType>>& getBypassDelayFifo();

    template <typename SampleType>
    std::unique_ptr<OversamplingManager<SampleType>>& getOversampler();

    /** Hold every suspension (so every fade, load and re-preparation), or every preparation,
        back for as long as the returned lock lives; the holder takes no other lock meanwhile. */
    juce::ScopedLock holdBackSuspensions() { return juce::ScopedLock (suspendLock); }
    juce::ScopedLock holdBackPreparations() { return juce::ScopedLock (prepareLock); }

    //==============================================================================
    // Within the product's reach (and so within its tests')
    Diagnostics diagnostics;
    juce::AudioProcessorParameter* bypassParameter = nullptr;
    bool forceAudioUnitHighResolution = true;

    NestedTimerAutoStop parameterRefreshTimer;
    int suspendCount = 0;

    /** Set by the product in prepareEngine when it wants the host position read every block. */
    bool readsPlayHead = false;
    juce::AudioPlayHead::CurrentPositionInfo positionInfo;
    double lastHostPpqPosition = -1.0;
    double freeRunningPpqPosition = 0.0;

    juce::SharedResourcePointer<Shared> shared;

    /** Where preparation and the layout check learn who runs the plug-in; tests replace it. */
    HostIdentity::Provider hostIdentityProvider;

    /** The main buses' channel counts of the last layout change (or of the construction), which
        a save stores: JUCE's own bus data may be rewritten meanwhile by a layout change on
        another thread. */
    int getMainBusInputChannelsToSave() const noexcept { return mainBusInputsToSave.load(); }
    int getMainBusOutputChannelsToSave() const noexcept { return mainBusOutputsToSave.load(); }

    /** The input layout the last preparation recorded; the audio thread compares with it. */
    std::atomic<int> lastMainInputChannelCount{-1};
    std::atomic<int> lastSecondInputChannelCount{-1};
    /** Written under prepareLock; a save reads it without. */
    std::atomic<int> activeAudioChannels{-1};
    bool monoInput = false;

    std::atomic<bool> hasProcessedAudio{false};
    std::atomic<bool> blockArrived{false};

    /** Set by every call of the block road, also by the silent ones of a suspension: the host
        calls all the same. */
    std::atomic<bool> hostCalled{false};

    /** Written by the control thread at every poll. */
    std::atomic<bool> hostCalledInLastPoll{false};
    std::atomic<juce::int64> controlThreadPolls{0};

    juce::StringArray inputChannelNames;
    juce::StringArray outputChannelNames;

    juce::Array<int> pendingGestureTicks;

    juce::MemoryBlock alternateState;

    /** The output level ramp: written by fade jobs, applied by the block road, both under the
        callback lock. */
    int rampRemaining = 0;
    int rampLength = 1;
    float rampStartLevel = 1.0f;
    float rampTargetLevel = 1.0f;

    std::unique_ptr<ScopedParameterChangeTimer> parameterChangeTimer;

    JobFifo jobFifo{jobFifoCapacity};
    std::unique_ptr<Job> currentJob;

    /** Holds every job that can finish before the next producer empties it: the 99 queued, the
        one taken and the one being queued. */
    FinishedJobRing finishedJobs{jobFifoCapacity + 2};

    int restoredVersionNumber = -1;
    int restoredMainBusInputChannels = -1;
    int restoredMainBusOutputChannels = -1;
    std::unique_ptr<FreshStateTimer> freshStateTimer;

    juce::ValueTree permanentData{"PermanentData"};

    /** Set while activeAudioChannels is the plug-in's own choice on its preparation. */
    std::atomic<bool> activeAudioChannelsAutomatic{false};

    const juce::int64 constructionTimeMs;

    /** Wall-clock milliseconds, for the rules that depend on the time since construction; tests
        replace it. */
    std::function<juce::int64()> millisecondClock = [] { return juce::Time::currentTimeMillis(); };

    /** How a fade waits for its ramp to play: a plain sleep of the calling thread; tests replace
        it. */
    std::function<void (int milliseconds)> sleepDuringFade;

private:
    //==============================================================================
    void refreshParameters();
    void fade (float targetLevel, float seconds);

    /** Mutes the block road (the outermost call fades out first when asked, then waits for the
        block in flight to end) and counts the nesting; endSuspension undoes one call. */
    void beginSuspension (bool withFade);
    void endSuspension (bool withFade);

    /** Deletes the jobs the audio thread has finished (pooled ones go back to their pool). Not
        on the audio thread. */
    void returnFinishedJobs();

    /** The control thread's share of every poll: finished jobs, a preparation the audio thread
        asked for, and the message lines it handed over. */
    void serviceAudioThreadRequests();

    //==============================================================================
    // State chunk

    /** The tree the standard chunk is written from, made under stateLock. */
    juce::ValueTree createStateTree();

    /** Parses and applies a chunk under stateLock; the caller holds prepareLock. False when the
        data is no readable chunk. */
    bool readStateData (const void* data, int sizeInBytes, bool fromHost, bool isPresetLoad);
    void applyStateTree (const juce::ValueTree& root, bool fromHost, bool isPresetLoad,
                         const AuxSendShape& sendShape);
    void restorePermanentData (const juce::ValueTree& processorData, const AuxSendShape& sendShape);
    void restoreAuxSend (const juce::ValueTree& state, const AuxSendShape& sendShape);
    void restoreParameters (const juce::ValueTree& parameters, bool isPresetLoad);

    void restoreActiveAudioChannels (int stored);

    juce::ValueTree makeAuxSendState();

    //==============================================================================
    // Preparation
    /** Prepares in the precision in use; a preparation that throws leaves preparationFailed set
        (the block road is silent then) and passes the exception on. */
    void prepareInPrecisionInUse (int samplesPerBlock, double sampleRate);

    template <typename SampleType>
    void preparePrecision (int samplesPerBlock, double sampleRate);

    void recordInputLayout();
    void chooseActiveAudioChannels();

    template <typename SampleType>
    void prepareOversampler (std::unique_ptr<OversamplingManager<SampleType>>& manager);

    /** Reports the latency to the host when it changed (and to the user once audio has run);
        returns whether it changed. */
    bool reportLatency (int latency, double sampleRate);

    template <typename SampleType>
    void prepareBypassDelay (std::unique_ptr<AudioSampleFIFO<SampleType>>& fifo, int samplesPerBlock,
                             int latency, bool latencyChanged);

    /** Prepares both aux sends with the input channels, their names and the FIFO capacity. */
    void prepareAuxSends (int samplesPerBlock);

    /** Endpoint FIFOs hold three blocks, and never less than 512 samples. */
    static int getAuxSendCapacity (int blockSize) { return juce::jmax (512, 3 * blockSize); }

    template <typename SampleType>
    bool isPreparationUpToDate (const OversamplingManager<SampleType>* manager);

    int getChannelCountRule() const;

    /** Prepares again on the message thread after the given time, when anything changed. */
    void retryPreparationLater (int delayMs);
    void retryFailedPreparation();

    //==============================================================================
    // The block road
    template <typename SampleType>
    void processBlockOfPrecision (juce::AudioBuffer<SampleType>& buffer, juce::MidiBuffer& midi);

    /** Notices a changed input layout; false when the block must be silent: the layout differs
        from the prepared one (the message thread is asked to prepare again), or the last
        preparation failed. */
    bool followChannelConfiguration();

    void readPlayHead (int numSamples);
    bool isBypassed() const;

    template <typename SampleType>
    bool feedBypassDelay (const juce::AudioBuffer<SampleType>& buffer, bool bypassed);

    template <typename SampleType>
    void outputBypassDelay (juce::AudioBuffer<SampleType>& buffer, bool blockWasDelayed);

    template <typename SampleType>
    void processBypassedOfPrecision (juce::AudioBuffer<SampleType>& buffer);

    template <typename SampleType>
    void fillExtraOutputChannelsOfPrecision (juce::AudioBuffer<SampleType>& buffer);

    /** Feeds the active aux send; single precision only. */
    void feedAuxSends (const juce::AudioBuffer<float>& buffer);

    template <typename SampleType>
    void processJobsAndPieces (juce::AudioBuffer<SampleType>& buffer, juce::MidiBuffer& midi);

    template <typename SampleType>
    void processPiece (juce::AudioBuffer<SampleType>& buffer, int start, int length,
                       juce::MidiBuffer& hostMidi);

    template <typename SampleType>
    void processBlockInternal (juce::AudioBuffer<SampleType>& piece, juce::MidiBuffer& midi);

    void delayMidi (juce::MidiBuffer& midi, int numSamples, int delaySamples);

    template <typename SampleType>
    void processSubBlockSplitAtMidi (juce::AudioBuffer<SampleType>& piece, juce::MidiBuffer& midi);

    template <typename SampleType>
    void applyOutputRamp (juce::AudioBuffer<SampleType>& piece);

    void processSubBlockOfPrecision (juce::AudioBuffer<float>& piece, juce::MidiBuffer& midi);
    void processSubBlockOfPrecision (juce::AudioBuffer<double>& piece, juce::MidiBuffer& midi);

    //==============================================================================
    juce::ChangeBroadcaster preparedBroadcaster;

    juce::CriticalSection trackPropertiesLock;
    juce::String trackName;
    juce::uint32 trackColour = 0;

    juce::ChangeBroadcaster presetLoadedBroadcaster;
    juce::ChangeBroadcaster stateLoadedBroadcaster;

    juce::CriticalSection suspendLock;

    juce::CriticalSection messageListLock;
    MessageList messages{messageListLock};
    MessageList errors{messageListLock};

    const juce::PluginHostType hostType;

    int numProcessingChannels = 0;

    juce::CriticalSection gestureLock;

    bool stateAIsActive = true;
    juce::MemoryBlock defaultState;
    juce::CriticalSection defaultStateLock;

    std::atomic<int> editorCount{0};
    bool editorAttached = false;

    juce::CriticalSection prepareLock;
    std::atomic<bool> prepared{false};

    OverSamplingConfiguration oversamplingConfiguration;
    std::unique_ptr<AudioSampleFIFO<float>> bypassDelayFifo;
    std::unique_ptr<OversamplingManager<float>> oversampler;
    std::unique_ptr<AudioSampleFIFO<double>> bypassDelayFifoDouble;
    std::unique_ptr<OversamplingManager<double>> oversamplerDouble;

    /** The factor of each precision's last preparation, for readers off the preparing thread. */
    std::atomic<int> preparedOversamplingFactor{-1}, preparedOversamplingFactorDouble{-1};

    std::atomic<bool> stateIsFresh{true};

    juce::ChangeBroadcaster activePresetBroadcaster;
    juce::File presetFolder;
    juce::String presetFileExtension;
    juce::ChangeBroadcaster barsBroadcaster;

    /** The preset-modified flag, whether the user's changes alone set it and whether a selected
        preset settles, in one word so that a save on another thread never sees half a change. */
    enum PresetModificationBits
    {
        modifiedBit = 1,
        modifiedByUserBit = 2,
        settlingBit = 4
    };

    std::atomic<int> presetModification{0};
    NestedTimerAutoStop presetSettleTimer;

    /** Held around every whole state save and load, so that neither sees half of another. */
    juce::CriticalSection stateLock;

    juce::CriticalSection permanentDataLock;
    bool permanentDataRestored = false;

    juce::MidiBuffer subBlockMidi, splitMidiCurrent;
    juce::MidiBuffer midiDelayCarried, midiDelayIncoming, midiDelayNext;

    NestedTimerAutoStop openGLErrorTimer;

    /** This instance's aux send, in the first while the audio thread feeds it, in the second
        while it is kept but not fed; both read and replaced under the callback lock. */
    AuxSend<float>::Ptr activeAuxSend, inactiveAuxSend;
    AuxManager<float> auxManager;

    std::unique_ptr<StateChangeReport> stateChangeReport;

    /** Set when a preparation threw; the block road is silent until one succeeds. */
    std::atomic<bool> preparationFailed{false};
    NestedTimer preparationRetryTimer;

    /** Set by the audio thread for the control thread: the layout changed, prepare again. */
    std::atomic<bool> preparationRequested{false};

    /** Set while suspended; the block road reads it and stays silent. */
    std::atomic<bool> processingSuspended{false};

    /** Serialises the producers of jobs, each of which empties finishedJobs before it queues. */
    juce::CriticalSection jobQueueLock;

    /** The changed input layout last told to the user (audio thread only). */
    int announcedMainInputChannelCount = -1;
    int announcedSecondInputChannelCount = -1;

    /** The thread running refreshParameters, whose announcements are no user changes. */
    std::atomic<void*> parameterRefreshThread{nullptr};

    std::unique_ptr<InternalCallbacks> internalCallbacks;
    std::unique_ptr<QueueControlThread> queueControlThread;

    std::atomic<int> mainBusInputsToSave{0}, mainBusOutputsToSave{0};

    /** Last, so that it goes first. */
    std::unique_ptr<juce::Timer> versionChecker;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VantAudioProcessor)
};

template <>
inline std::unique_ptr<AudioSampleFIFO<float>>& VantAudioProcessor::getBypassDelayFifo<float>()
{
    return bypassDelayFifo;
}

template <>
inline std::unique_ptr<AudioSampleFIFO<double>>& VantAudioProcessor::getBypassDelayFifo<double>()
{
    return bypassDelayFifoDouble;
}

template <>
inline std::unique_ptr<OversamplingManager<float>>& VantAudioProcessor::getOversampler<float>()
{
    return oversampler;
}

template <>
inline std::unique_ptr<OversamplingManager<double>>& VantAudioProcessor::getOversampler<double>()
{
    return oversamplerDouble;
}

} // namespace VantLib
