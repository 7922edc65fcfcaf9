#pragma once

#include "core/AudioBufferBackup.h"
#include "equalizer/FIRConfiguration.h"
#include "exchange/AudioView.h"
#include "exchange/BackgroundCreationQueue.h"
#include "exchange/TransitionKernelProcessor.h"
#include "exchange/TransitionKernelProcessorCallback.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <memory>

namespace Dsp
{
class Filter;
}

namespace VantLib
{
class Settings;
class SpectrumAnalyzerConfiguration;
} // namespace VantLib

namespace VantLib::Equalizer
{

class FIRKernel;

/** The multi-band equaliser that runs on the wet signal.

    A fixed list of bands, each filtering the block in turn in its channel mode. Band settings
    change from any thread through the band setters and the host parameters (16 per band); the
    audio thread (processBlock) takes no band lock and never waits. Locks, where both are taken:
    the owner's audio callback lock before a band lock.

    A core built with its linear-phase processor folds the bands in phase mode 1 into one FIR
    kernel that runs before the bands; without it such bands have no effect.
*/
class Core : public juce::ChangeBroadcaster,
             public TransitionKernelProcessorCallback<FIRKernel>,
             private juce::Timer
{
public:
    class Filter;
    class BandWorker;
    class EqualizerAudioProcessorParameter;
    class EqSettings;
    class SetParameterAsOriginalValueNotifyingHostJob;
    using LinearPhaseProcessor = TransitionKernelProcessor<FIRKernel>;

    /** What the core needs of the processor that owns it. */
    class Owner
    {
    public:
        virtual ~Owner() = default;

        /** Held around every audio block; every kernel processor of the core takes it. */
        virtual const juce::CriticalSection& getCallbackLock() const = 0;

        /** The current oversampling factor, 1 when oversampling is off. */
        virtual int getOversamplingFactor() const = 0;

        /** The processor that takes the host parameters; without one the core keeps them. */
        virtual juce::AudioProcessor* getAudioProcessor() { return nullptr; }

        /** Whether the owner has prepared for playback (a state load then builds the
            linear-phase kernel at once). */
        virtual bool isPrepared() const { return false; }
    };

    /** The band of host parameter first + 16 b + f is band b, field f. The plug-in builds its
        core without the linear-phase processor. */
    Core (Owner& owner, int numBands, int firstParameterIndex,
          SpectrumAnalyzerConfiguration* analyzerConfiguration, bool withLinearPhaseProcessor = false);
    ~Core() override;

    int getNumBands() const noexcept { return numBands; }
    Filter& getBand (int index) const { return *bands[(size_t) index]; }
    int getFirstParameterIndex() const noexcept { return firstParameterIndex; }

    /** The host rate of the last preparation (as given, so it may be 0 or less before one). */
    double getSampleRate() const noexcept { return preparedSampleRate; }

    /** The channel count of the last preparation. */
    int getNumChannels() const noexcept { return preparedChannels; }

    /** The processor that takes the host parameters; may be null. */
    juce::AudioProcessor* getProcessor() const { return owner.getAudioProcessor(); }

    /** The analyser settings the editor reads; may be null. */
    SpectrumAnalyzerConfiguration* getAnalyzerConfiguration() const noexcept { return analyzerConfiguration; }

    /** Sets every band up for the rate and rebuilds the active ones; a kernel made now takes
        over at the first block without a fade. Not on the audio thread, nor with the callback
        lock held: it takes that lock only to swap what it made beforehand. */
    void prepare (int blockSize, int numChannels, double sampleRate);

    /** Runs the bands over the first numChannels channels of the block, in place (audio thread). */
    void processBlock (int numChannels, AudioView block);

    /** Makes every band's waiting kernel current at once, from a cleared state. */
    void jumpToPendingKernels();

    /** The number of leading bands the last block ran (audio thread). */
    int getActiveBandCount() const noexcept { return activeBandCount; }

    /** Whether the calling thread may realise band changes itself (designs from the pools, new
        kernels, waiting for a band lock): the message thread and the core's own threads. Every
        other thread (the audio thread, a host's other real-time threads) hands them to the
        core's "ThreadStarter". */
    bool mayWorkHere() const noexcept;

    /** Asks the audio thread to count the sounding bands again. */
    void bandListHasChanged() noexcept { bandListChanged.store (1); }

    const juce::CriticalSection& getCallbackLock() const noexcept { return owner.getCallbackLock(); }

    static constexpr int kernelQueueCapacity = 100;
    static constexpr double crossFadeSeconds = 0.12;
    static constexpr double warmUpSeconds = 0.08;

    /** How often the core's timer sends what other threads left for the message thread. */
    static constexpr int deferredMessageIntervalMs = 50;

    /** Makes the designs of a filter type number: a one-channel design in oneChannel and an
        eight-channel gliding design in eightChannels, each slot only when given (each given slot
        must hold null). Both come from their class's pool and carry the type number in
        equalizerType. Numbers without a design make nothing; unavailable types still get theirs.
        The caller owns the designs and deletes them through Dsp::Filter. */
    static void createFilterDesigns (int type, Dsp::Filter** oneChannel, Dsp::Filter** eightChannels);

    /** Whether a band of this type and order is made afresh and cross-faded on every change of
        its values instead of gliding: high orders of some band passes, shelves and high cuts. */
    static bool isAboveGlidingOrder (int type, int order) noexcept;

    //==============================================================================
    // Host parameters
    /** Creates the 16 parameters of every band, band after band, field 0 to 15, each with the
        band's current value as its default, and hands them to the owner's processor. Their ids
        are their parameter indices in decimal, or with bandFieldIdentifiers the prefix, "B", the
        band, "T" and the field. Once only. */
    void createParameters (bool bandFieldIdentifiers, const juce::String& prefix);

    int getNumParameters() const noexcept { return (int) parameters.size(); }

    /** Band b, field f; null before createParameters or outside the bands. */
    EqualizerAudioProcessorParameter* getParameter (int band, int field) const noexcept;

    /** "Band ", the band from 1, a blank and the field's name ("-" past the last field). */
    static juce::String makeParameterName (int band, int field);

    /** Sets the band's 16 parameters to their defaults and tells the host (see tellHost); any
        thread, the audio thread included. A band outside the core changes nothing. Always ends
        with the core's change message. */
    void resetBand (int band);

    /** Tells the host about a parameter of the core (a processor parameter index); any thread.
        Telling takes the parameters' listener locks, so only the threads that may work here tell
        at once; for the others the core's timer tells the parameter's value then on the message
        thread. Other indices are ignored. */
    void tellHost (int parameterIndex, float value);

    /** The control value (0 ... 1) of a native value of the field that the parameter index
        names; 0 for the fields without a continuous value and for indices outside the bands. */
    float toControlValue (int parameterIndex, float nativeValue) const noexcept;

    //==============================================================================
    // Default layouts
    /** Resets every band, then lays out layout (4, 5 or 6) bands of shelves and bells when the
        core has that many; band 0 is a low shelf, or with lowShelfFirst false a bypassed low
        cut. Every parameter then takes its band's value as its default. On the audio thread it
        never waits (see Filter). */
    void resetToDefaultBands (bool lowShelfFirst, int layout);

    //==============================================================================
    // State
    /** "EqualizerCore": per band the M/S flags, phase mode and gain-Q link, the settings and the
        FIR configuration. The band values travel as host parameters. */
    juce::ValueTree writeState() const;

    /** Takes such a node back; what it lacks reads its default, extra bands are ignored and the
        FIR configuration is clamped to its ranges. A band whose phase mode changes is realised
        before it returns, even on a thread that ran blocks before. Not on the audio thread while
        it runs blocks: it waits for the band locks. */
    void readState (const juce::ValueTree& tree);

    EqSettings& getSettings() const noexcept { return *settings; }
    FIRConfiguration& getFIRConfiguration() noexcept { return firConfiguration; }

    //==============================================================================
    // Linear phase
    /** Null unless the core was built with it. */
    LinearPhaseProcessor* getLinearPhaseProcessor() const noexcept { return firProcessor.get(); }

    /** After a change of a band in phase mode 1: asks the linear-phase processor for a new
        kernel, unless a request is running (any thread; only flags and wakes). */
    void requestLinearPhaseKernelFor (const Filter& band) noexcept;

    /** The change message, deferred to the core's timer on the audio thread. */
    void notifyChange();

    // TransitionKernelProcessorCallback
    /** A new FIR kernel configured from the bands in phase mode 1; never on the audio thread. */
    FIRKernel* kernelNeeded() override;
    void syncKernel (FIRKernel*) override {}

private:
    /** Mid/side pairs: only the first eight pairs have flags. */
    static constexpr int numMsPairs = 8;

    void countSoundingBands() noexcept;
    void captureDefaultValues() noexcept;
    void installLinearPhaseKernel();
    void encodeOrDecodePairs (const Filter& band, AudioView block, int numChannels) noexcept;
    void decodeAllPairs (AudioView block, int numChannels) noexcept;

    /** Writes the band values that other threads left pending, sends the change messages and
        tells the host the values that they left for the message thread. */
    void timerCallback() override;

    Owner& owner;
    const int numBands;
    const int firstParameterIndex;
    SpectrumAnalyzerConfiguration* const analyzerConfiguration;

    std::unique_ptr<EqSettings> settings;
    FIRConfiguration firConfiguration, firConfigurationInUse;

    BackgroundCreationQueue<FIRKernel, juce::CriticalSection> creationQueue;
    std::atomic<int> bandListChanged{1};
    std::array<bool, numMsPairs> msEncoded{};
    std::vector<std::unique_ptr<Filter>> bands;
    std::unique_ptr<BandWorker> bandWorker;
    std::unique_ptr<LinearPhaseProcessor> firProcessor;
    std::vector<EqualizerAudioProcessorParameter*> parameters;
    std::vector<std::unique_ptr<EqualizerAudioProcessorParameter>> ownedParameters;
    AudioBufferBackup<float> scratch;
    int activeBandCount = 0;
    int preparedChannels = 0;
    int preparedBlockSize = 0;
    double preparedSampleRate = 1.0;
    std::atomic<bool> changeMessagePending{false};
    std::unique_ptr<std::atomic<bool>[]> hostUpdatePending;

    JUCE_DECLARE_NON_COPYABLE (Core)
};

} // namespace VantLib::Equalizer
