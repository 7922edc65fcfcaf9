#pragma once

#include "analyzer/DisplayTransformer.h"
#include "analyzer/SpectrumAnalyzerAbstract.h"
#include "analyzer/SpectrumAnalyzerConfiguration.h"
#include "analyzer/SpectrumReciever.h"
#include "core/CircularFIFOOwned.h"
#include "framework/AudioSampleFIFO.h"
#include "shared/NestedTimer.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <memory>

namespace VantLib
{

/** The spectrum analyser's thread "Spectrometer": it takes the audio that the audio thread leaves
    in its FIFO, cuts it into blocks whose length follows the backlog, runs the current analyser
    on each block and hands every result to the registered receivers.

    The audio thread only calls writeInput, which takes no lock and never waits: it passes an
    atomic gate that stopAnalysis closes, waiting (off the audio thread) until no write is inside
    before the analyser, the channel map or the FIFO are replaced.

    Analysers are built on the message thread by updateAnalyzer, from the configuration; a change
    of settings starts a one-shot timer whose callback rebuilds the analyser or updates it in
    place. Results are recycled: a receiver hands each one back with recycleOutput, and the next
    pass refills it, so that a running analysis allocates nothing.

    Lock order: threadLock, then the configuration's lock, then the analyser's lock; receiversLock
    is taken alone. The loop itself never takes threadLock.
*/
class SpectrumAnalyzerThread : public juce::Thread
{
public:
    using Output = SpectrumAnalyzerAbstract::Output;

    /** More channels than this are never analysed (the bars need one list per channel set). */
    static constexpr int maxAnalysedChannels = 16;

    SpectrumAnalyzerThread (SpectrumAnalyzerConfiguration& configuration, int fifoChannels,
                            int fifoLengthSamples);
    ~SpectrumAnalyzerThread() override;

    /** Stops the analysis, rebuilds the analyser, FIFO, block and channel map from the
        configuration and starts the thread; stays stopped when there is nothing to build (no
        valid sample rate, a divisor that is not positive, no channels or more than the FIFO has).
        Message thread. */
    void updateAnalyzer();

    /** Everything updateAnalyzer builds, without starting the thread; false when nothing was
        built. Its owner then runs the passes itself (for tests and measurements). */
    bool buildAnalyzer();

    /** Stops the thread, closes the input, drops waiting samples and queued results and tells
        the receivers. Message thread. */
    void stopAnalysis();

    /** On the message thread: stores a changed rate and rebuilds a running analysis. On any other
        thread only stores it; the loop then asks the message thread for the rebuild. */
    void setAnalysisSampleRate (double sampleRate);
    double getAnalysisSampleRate() const noexcept { return analysisSampleRate.load(); }

    /** Audio thread: queues one block for analysis (with the channel map), or counts it as lost
        when it does not fit. No lock, no allocation, no wait. */
    void writeInput (const AudioSampleFIFO<float>::SourceBlock& block) noexcept;

    /** The display's geometry, handed to the analyser (which then analyses again at once). */
    void setDisplayTransformer (const DisplayTransformer& geometry);
    DisplayTransformer getDisplayTransformer() const;

    /** The part of the display width (fractions, in any order) in which peaks are searched;
        narrower than 20 pixels, or not finite, means none. */
    void setSelection (float a, float b);
    float getSelectionFrom() const noexcept { return selectionFrom.load(); }
    float getSelectionTo() const noexcept { return selectionTo.load(); }

    void addReceiver (SpectrumReciever& receiver);
    void removeReceiver (SpectrumReciever& receiver);

    /** Takes back a consumed result for reuse (any thread). */
    void recycleOutput (Output* output);

    /** Wakes the loop for an analysis at once (a frozen analysis redraws). */
    void wake();

    /** Called by the configuration on every change. */
    void startSettingsTimer();

    /** The settings timer's callback: freezes, rebuilds or applies the settings in place. */
    void onSettingsTimer();

    /** The block length a configuration asks for at a sample rate, before it is limited to the
        FIFO; a time that is not positive and finite counts as 40 ms. */
    static int requestedBlockLength (const SpectrumAnalyzerConfiguration& configuration, double sampleRate);

    /** The next block length: 10 % longer (up to maximum) while more than two blocks wait, 10 %
        shorter (down to target) while the analysis takes less than half of the time. */
    static int adaptedBlockLength (int waiting, int length, int target, int maximum, float load) noexcept;

    void run() override;

    /** One pass of the loop: waits for a block (not while frozen), analyses it and hands the
        result out. run repeats it; a test may run it on a thread of its own after buildAnalyzer. */
    void runPass();

    /** The sample FIFO's dimensions, as constructed; the FIFO itself is made by the first build. */
    int getFifoNumChannels() const noexcept { return fifoChannels; }
    int getFifoLengthSamples() const noexcept { return fifoLengthSamples; }

    /** The sample FIFO, or null before the first build. Only for a reader while the thread is not
        running (tests and measurements). */
    AudioSampleFIFO<float>* getInputFifo() noexcept { return inputFifo.get(); }

    int getLostBlockCount() const noexcept { return lostBlockCount.load (std::memory_order_relaxed); }
    float getAnalysisLoad() const noexcept { return analysisLoad.load (std::memory_order_relaxed); }
    int getTargetBlockSize() const noexcept { return targetBlockSize.load (std::memory_order_relaxed); }
    int getCurrentBlockSize() const noexcept { return currentBlockSize.load (std::memory_order_relaxed); }
    int getMaxBlockSize() const noexcept { return maxBlockSize; }
    int getActiveChannelCount() const noexcept { return activeChannelCount.load (std::memory_order_relaxed); }
    bool isInputSeen() const noexcept { return inputSeen.load (std::memory_order_relaxed); }
    int getNumWaitingSamples() const noexcept;

    /** The current analyser, or null; use it under getThreadLock(). */
    SpectrumAnalyzerAbstract* getAnalyzer() const noexcept { return analyzer.get(); }

    /** The channel map the audio thread writes with; read it under getThreadLock(). */
    const AudioSampleFIFO<float>::ChannelRouting& getChannelMap() const noexcept { return channelMap; }

    juce::CriticalSection& getThreadLock() noexcept { return threadLock; }
    juce::CriticalSection& getReceiversLock() noexcept { return receiversLock; }
    SpectrumAnalyzerConfiguration& getConfiguration() noexcept { return configuration; }

    /** Whether the thread has its block storage (between a build and a stop); read it under
        getThreadLock(). */
    bool hasTimeBlock() const noexcept { return hasTimeBuffer; }

    /** Tell the receivers once when input stops for about two seconds. */
    std::atomic<bool> notifyWhenInputStops{true};

    /** The clock (in ms) that measures how long input has stayed away; tests step one of their
        own. Replace it only while the thread is not running. */
    std::function<double()> inputClock = [] { return juce::Time::getMillisecondCounterHiRes(); };

    /** Let the block length follow the backlog. */
    std::atomic<bool> adaptiveBlockSize{true};

private:
    void openInputGate() noexcept;
    void closeInputGate() noexcept;
    void setTimeBufferLength (int numSamples) noexcept;
    void restartInput();
    bool waitForBlock();
    void requestRebuildIfRateChanged();
    void distribute (std::unique_ptr<Output> result);
    Output* takeRecycledOutput();
    void notifyReceivers();
    void freezeSpectra();

    NestedTimer settingsTimer;
    juce::CriticalSection threadLock;
    const int fifoChannels;
    const int fifoLengthSamples;
    std::unique_ptr<AudioSampleFIFO<float>> inputFifo;
    std::unique_ptr<SpectrumAnalyzerAbstract> analyzer;
    juce::AudioBuffer<float> timeStorage;
    juce::AudioBuffer<float> timeBuffer; ///< refers to timeStorage; its length is the block length
    bool hasTimeBuffer = false;
    DisplayTransformer geometry{10, 10, 2.302585f, 2.9957323f};
    SpectrumAnalyzerConfiguration& configuration;
    SpectrumAnalyzerConfiguration configurationCopy;
    AudioSampleFIFO<float>::ChannelRouting channelMap;

    std::atomic<int> activeChannelCount{0};
    std::atomic<int> lostBlockCount{0};
    std::atomic<float> analysisLoad{0.0f};
    std::atomic<int> targetBlockSize{0};
    std::atomic<int> currentBlockSize{0};
    int maxBlockSize = 0;
    std::atomic<double> analysisSampleRate{-1.0};
    double builtSampleRate = -1.0;
    std::atomic<bool> rebuildPosted{false};

    std::atomic<float> selectionFrom{-1.0f}, selectionTo{-1.0f};
    float lastSentSelectionFrom = -1.0f, lastSentSelectionTo = -1.0f;
    std::atomic<bool> selectionChanged{false};
    std::atomic<bool> inputSeen{true};
    std::atomic<int> wakeRequested{0};

    std::atomic<bool> inputGateOpen{false};
    std::atomic<int> writersInside{0};

    juce::CriticalSection receiversLock;
    juce::Array<SpectrumReciever*> receivers;
    CircularFIFOOwned<Output*, juce::CriticalSection, juce::DummyCriticalSection> recycledOutputs{8};
    std::unique_ptr<Output> spareOutput;

    JUCE_DECLARE_NON_COPYABLE (SpectrumAnalyzerThread)
};

} // namespace VantLib
