#pragma once

#include "core/AudioBufferBackup.h"
#include "exchange/AudioView.h"
#include "exchange/BackgroundCreationQueue.h"
#include "exchange/TransitionKernelProcessorCallback.h"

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
class SpectrumAnalyzerConfiguration;
}

namespace VantLib::Equalizer
{

class FIRKernel;

/** The multi-band equaliser that runs on the wet signal.

    A fixed list of bands, each filtering the block in turn in its channel mode. Band settings
    change from any thread through the band setters; the audio thread (processBlock) takes no
    band lock and never waits. Locks, where both are taken: the owner's audio callback lock
    before a band lock.
*/
class Core : public juce::ChangeBroadcaster,
             public TransitionKernelProcessorCallback<FIRKernel>,
             private juce::Timer
{
public:
    class Filter;
    class BandWorker;

    /** What the core needs of the processor that owns it. */
    class Owner
    {
    public:
        virtual ~Owner() = default;

        /** Held around every audio block; every kernel processor of the core takes it. */
        virtual const juce::CriticalSection& getCallbackLock() const = 0;

        /** The current oversampling factor, 1 when oversampling is off. */
        virtual int getOversamplingFactor() const = 0;
    };

    /** Linear-phase processing is not offered by this core: withLinearPhaseProcessor must be false. */
    Core (Owner& owner, int numBands, int firstParameterIndex,
          SpectrumAnalyzerConfiguration* analyzerConfiguration, bool withLinearPhaseProcessor = false);
    ~Core() override;

    int getNumBands() const noexcept { return numBands; }
    Filter& getBand (int index) const { return *bands[(size_t) index]; }
    int getFirstParameterIndex() const noexcept { return firstParameterIndex; }

    /** The analyser settings the editor reads; may be null. */
    SpectrumAnalyzerConfiguration* getAnalyzerConfiguration() const noexcept { return analyzerConfiguration; }

    /** Sets every band up for the rate and rebuilds the active ones; a kernel made now takes
        over at the first block without a fade. Not on the audio thread. */
    void prepare (int blockSize, int numChannels, double sampleRate);

    /** Runs the bands over the first numChannels channels of the block, in place (audio thread). */
    void processBlock (int numChannels, AudioView block);

    /** Makes every band's waiting kernel current at once, from a cleared state. */
    void jumpToPendingKernels();

    /** The number of leading bands the last block ran (audio thread). */
    int getActiveBandCount() const noexcept { return activeBandCount; }

    /** Whether the calling thread is the one that ran the last block. */
    bool isAudioThread() const noexcept;

    /** Asks the audio thread to count the sounding bands again. */
    void bandListHasChanged() noexcept { bandListChanged.store (1); }

    const juce::CriticalSection& getCallbackLock() const noexcept { return owner.getCallbackLock(); }

    static constexpr int kernelQueueCapacity = 100;
    static constexpr double crossFadeSeconds = 0.12;
    static constexpr double warmUpSeconds = 0.08;

    /** Makes the designs of a filter type number: a one-channel design in oneChannel and an
        eight-channel gliding design in eightChannels, each slot only when given (each given slot
        must hold null). Both come from their class's pool and carry the type number in
        equalizerType. Numbers without a design make nothing; unavailable types still get theirs.
        The caller owns the designs and deletes them through Dsp::Filter. */
    static void createFilterDesigns (int type, Dsp::Filter** oneChannel, Dsp::Filter** eightChannels);

    // TransitionKernelProcessorCallback
    FIRKernel* kernelNeeded() override;
    void syncKernel (FIRKernel*) override {}

private:
    /** Mid/side pairs: only the first eight pairs have flags. */
    static constexpr int numMsPairs = 8;

    void countSoundingBands() noexcept;
    void encodeOrDecodePairs (const Filter& band, AudioView block, int numChannels) noexcept;
    void decodeAllPairs (AudioView block, int numChannels) noexcept;

    /** Sends the change messages that the audio thread left for the message thread. */
    void timerCallback() override;

    Owner& owner;
    const int numBands;
    const int firstParameterIndex;
    SpectrumAnalyzerConfiguration* const analyzerConfiguration;

    BackgroundCreationQueue<FIRKernel, juce::CriticalSection> creationQueue;
    std::atomic<int> bandListChanged{1};
    std::array<bool, numMsPairs> msEncoded{};
    std::vector<std::unique_ptr<Filter>> bands;
    std::unique_ptr<BandWorker> bandWorker;
    AudioBufferBackup<float> scratch;
    int activeBandCount = 0;
    int preparedChannels = 0;
    int preparedBlockSize = 0;
    double preparedSampleRate = 1.0;
    std::atomic<juce::Thread::ThreadID> audioThread{nullptr};
    std::atomic<bool> changeMessagePending{false};

    JUCE_DECLARE_NON_COPYABLE (Core)
};

} // namespace VantLib::Equalizer
