/*
 * Moves audio from the writing thread through a FIFO into an analyser and on to the receivers'
 * queues. The message thread builds and replaces the analyser while the loop is stopped and the
 * input gate is closed; the loop then repeats passes that wait for a block, analyse it and
 * distribute the result. Settings changes reach it through a timer, rate changes through an atomic
 * that the loop compares with the rate it was built for. A frozen analysis takes no input and
 * redraws only when woken or after a long wait.
 */
#include "analyzer/SpectrumAnalyzerThread.h"

#include "analyzer/SaturatingCast.h"
#include "analyzer/SpectrumAnalyzerAnalog.h"
#include "analyzer/SpectrumAnalyzerFFT.h"
#include "shared/MessageThread.h"

#include <cmath>
#include <thread>

namespace VantLib
{
namespace
{
constexpr int minBlockLength = 16;
constexpr int inputWaitMs = 10;
constexpr int inputStoppedMs = 1991;
constexpr int frozenWaitMs = 5000;

double nowMs()
{
    return juce::Time::getMillisecondCounterHiRes();
}

AudioSampleFIFO<float>::ChannelRouting::List firstEntries (const SpectrumAnalyzerConfiguration::IntList& list,
                                                           int count)
{
    auto values = list.values;

    // A longer list is cut to count; a shorter one is left as it is and travels with its fill
    // value. A negative count gives an empty list.
    if ((int) values.size() > count)
        values.resize ((size_t) juce::jmax (0, count));

    return {std::move (values), list.fillValue};
}
} // namespace

SpectrumAnalyzerThread::SpectrumAnalyzerThread (SpectrumAnalyzerConfiguration& config, int numFifoChannels,
                                                int fifoLength)
    : juce::Thread ("Spectrometer")
    , fifoChannels (juce::jmax (0, numFifoChannels))
    , fifoLengthSamples (juce::jmax (3, fifoLength))
    , configuration (config)
{
    channelMap.sourceChannel = {{}, -1};
    channelMap.mode = {{}, 1};
    channelMap.secondChannel = {{}, -1};

    // Set before the registration below, since from then on the configuration can start the timer.
    settingsTimer.callback = [this] { onSettingsTimer(); };
    configuration.addThread (*this);
}

SpectrumAnalyzerThread::~SpectrumAnalyzerThread()
{
    // Unregistered first, so that no change can start the timer again once it is stopped.
    configuration.removeThread (*this);
    settingsTimer.stopTimer();
    // The thread has to end here: run uses members of this class that are gone by the time the
    // base destructor runs.
    stopAnalysis();
}

//==============================================================================
void SpectrumAnalyzerThread::openInputGate() noexcept
{
    inputGateOpen.store (true);
}

void SpectrumAnalyzerThread::closeInputGate() noexcept
{
    inputGateOpen.store (false);

    // A write that passed the gate before it closed finishes within one block copy.
    while (writersInside.load() != 0)
        std::this_thread::yield();
}

void SpectrumAnalyzerThread::writeInput (const AudioSampleFIFO<float>::SourceBlock& block) noexcept
{
    // Announced before the gate is read, while closeInputGate closes the gate before it reads this
    // counter. With sequentially consistent order, either this write sees the gate closed or the
    // closing thread sees the writer and waits. Swapping the two steps on either side would let a
    // write run into a FIFO or channel map being replaced.
    writersInside.fetch_add (1);

    if (inputGateOpen.load())
        if (! inputFifo->write (block, &channelMap, activeChannelCount.load (std::memory_order_relaxed)))
            lostBlockCount.fetch_add (1, std::memory_order_relaxed);

    writersInside.fetch_sub (1);
}

int SpectrumAnalyzerThread::getNumWaitingSamples() const noexcept
{
    return inputFifo != nullptr ? inputFifo->getNumReady() : 0;
}

//==============================================================================
int SpectrumAnalyzerThread::requestedBlockLength (const SpectrumAnalyzerConfiguration& config,
                                                  double sampleRate)
{
    const juce::ScopedLock sl (config.getLock());

    if (config.getIsTimeBufferDefinedInMS())
    {
        auto milliseconds = config.getTimeBufferInMS();

        // Written as a negation so that NaN, which fails every comparison, also falls back to 40
        // ms. At 48 kHz that is 1920 samples.
        if (! (milliseconds > 0.0 && std::isfinite (milliseconds)))
            milliseconds = 40.0;

        return truncateToInt (sampleRate * milliseconds / 1000.0);
    }

    const int exponent =
        juce::jlimit (SpectrumAnalyzerFFT::minFFTSizePowerOfTwo, SpectrumAnalyzerFFT::maxFFTSizePowerOfTwo,
                      config.getFFTSizePowerOfTwo());
    // Exponent 12 with divisor 4 gives 1024. This function can be called without buildAnalyzer's
    // check of the divisor, hence the lower limit of 1.
    return (1 << exponent) / juce::jmax (1, config.getTimeBufferDivisor());
}

int SpectrumAnalyzerThread::adaptedBlockLength (int waiting, int length, int target, int maximum,
                                                float load) noexcept
{
    // The backlog is tested first, so a growing queue lengthens the block even at low load. With
    // 2500 waiting and a length of 1000 the next length is 1100. At load 0.3, target 800 and no
    // backlog, 1000 goes to 900, 810 and then 800. The 64-bit product keeps doubling the length
    // from overflowing.
    if ((juce::int64) waiting - 2 * (juce::int64) length > 0)
        return juce::jmin (truncateToInt (length * 1.1), maximum);

    if (length > target && load < 0.5f)
        return juce::jmax (truncateToInt (length * 0.9), target);

    return length;
}

void SpectrumAnalyzerThread::updateAnalyzer()
{
    // Held across build and start so that nothing can stop or rebuild in between. The lock is
    // re-entrant, so buildAnalyzer and stopAnalysis may take it again.
    const juce::ScopedLock sl (threadLock);

    if (buildAnalyzer())
        startThread();
}

bool SpectrumAnalyzerThread::buildAnalyzer()
{
    const juce::ScopedLock sl (threadLock);
    // Everything below relies on this: no loop is running and no write is inside. A return of
    // false leaves the gate closed, so input is then ignored.
    stopAnalysis();
    // Lets the loop request another rebuild if the rate changes again.
    rebuildPosted = false;

    const double sampleRate = analysisSampleRate.load();

    if (! (sampleRate > 0.0 && std::isfinite (sampleRate)))
        return false;

    const juce::ScopedLock cl (configuration.getLock());
    const int numChannels = configuration.getNumInputChannels();

    if (inputFifo == nullptr)
        inputFifo = std::make_unique<AudioSampleFIFO<float>> (fifoChannels, fifoLengthSamples);

    if (configuration.getTimeBufferDivisor() <= 0 || numChannels <= 0 ||
        numChannels > inputFifo->getNumChannels() || numChannels > maxAnalysedChannels)
        return false;

    AudioSampleFIFO<float>::ChannelRouting map;
    map.sourceChannel = firstEntries (configuration.getWhichInputChannelsToUse(), numChannels);
    map.mode = firstEntries (configuration.getIsMidOrSideProcessing(), numChannels);
    map.secondChannel = firstEntries (configuration.getCorrespondingMidOrSideChannelIds(), numChannels);

    const int requested = requestedBlockLength (configuration, sampleRate);
    // Taken under the same lock as the values the analyser is built from, so onSettingsTimer later
    // compares against exactly what was built.
    configurationCopy.restoreState (configuration.getStateCopy(), false);

    // Two of the longest blocks stay below the FIFO's length: 8192 gives 4095. The upper limit is
    // applied last, so a very small FIFO can yield a block shorter than minBlockLength.
    maxBlockSize = (fifoLengthSamples - 1) / 2;
    const int length = juce::jmin (juce::jmax (requested, minBlockLength), maxBlockSize);

    std::unique_ptr<SpectrumAnalyzerAbstract> built;

    if (configuration.getAnalyzerMode() == 1)
        built = std::make_unique<SpectrumAnalyzerFFT> (configuration, geometry, sampleRate);
    else
        built = std::make_unique<SpectrumAnalyzerAnalog> (configuration, geometry, sampleRate);

    timeStorage.setSize (numChannels, maxBlockSize);
    timeStorage.clear();

    analyzer = std::move (built);
    builtSampleRate = sampleRate;
    channelMap = std::move (map);
    activeChannelCount = numChannels;
    targetBlockSize = currentBlockSize = length;
    hasTimeBuffer = true;
    setTimeBufferLength (juce::jmax (1, length));
    // Starts high so that a lengthened block is not shortened before the average has settled. If
    // the true load is 0.1, the average needs 69 passes to fall below 0.5.
    analysisLoad = 0.9f;

    // Last, because this store publishes the FIFO, map and channel count to the audio thread;
    // opened earlier, a write could read a half-moved map.
    openInputGate();
    return true;
}

// On a thread that is not running this only closes the gate. The caller must not hold
// receiversLock: the loop takes it to distribute results, and the wait for the loop has no time
// limit.
void SpectrumAnalyzerThread::stopAnalysis()
{
    const juce::ScopedLock sl (threadLock);
    closeInputGate();

    if (! isThreadRunning())
        return;

    // Waited for, never killed: the loop wakes at the request and takes none of the locks held
    // here (threadLock, the configuration's).
    stopThread (-1);

    if (inputFifo != nullptr)
        inputFifo->discard (inputFifo->getNumReady());

    {
        const juce::ScopedLock rl (receiversLock);

        for (auto* receiver : receivers)
            receiver->outputQueue.clear();
    }

    hasTimeBuffer = false;
    // Emptied before timeStorage, whose memory it refers to.
    timeBuffer.setSize (0, 0);
    timeStorage.setSize (0, 0);
    notifyReceivers();
}

void SpectrumAnalyzerThread::setAnalysisSampleRate (double sampleRate)
{
    if (! isThisTheMessageThread())
    {
        analysisSampleRate.store (sampleRate);
        return;
    }

    const juce::ScopedLock sl (threadLock);

    if (sampleRate == analysisSampleRate.load())
        return;

    // Stored before the rebuild, which reads it. A stopped analysis picks it up at its next build.
    analysisSampleRate.store (sampleRate);

    if (isThreadRunning())
        updateAnalyzer();
}

//==============================================================================
void SpectrumAnalyzerThread::setDisplayTransformer (const DisplayTransformer& newGeometry)
{
    const juce::ScopedLock sl (threadLock);
    // Kept even without an analyser, since the next build passes it to the constructor.
    geometry = newGeometry;

    if (analyzer != nullptr && analyzer->setDisplayTransformer (newGeometry))
        wake();
}

DisplayTransformer SpectrumAnalyzerThread::getDisplayTransformer() const
{
    const juce::ScopedLock sl (threadLock);
    return geometry;
}

void SpectrumAnalyzerThread::setSelection (float a, float b)
{
    const juce::ScopedLock sl (threadLock);
    float from = juce::jmin (a, b), to = juce::jmax (a, b);

    // On a width of 800, 0.50 to 0.52 is 16 pixels and becomes -1, while 0.5 to 0.6 is 80 and
    // stays. All rejected selections end up equal, so going from one to another does not wake the
    // loop.
    if (! (std::isfinite (from) && std::isfinite (to)) || (float) geometry.width * (to - from) < 20.0f)
        from = to = -1.0f;

    selectionFrom = from;
    selectionTo = to;

    if (from != lastSentSelectionFrom || to != lastSentSelectionTo)
    {
        selectionChanged = true;
        wake();
    }

    lastSentSelectionFrom = from;
    lastSentSelectionTo = to;
}

void SpectrumAnalyzerThread::wake()
{
    // Set before notify, so that a request arriving while a frozen pass is still analysing makes
    // that pass skip its wait.
    wakeRequested = 1;
    notify();
}

//==============================================================================
void SpectrumAnalyzerThread::addReceiver (SpectrumReciever& receiver)
{
    const juce::ScopedLock sl (receiversLock);
    receivers.addIfNotAlreadyThere (&receiver);
}

void SpectrumAnalyzerThread::removeReceiver (SpectrumReciever& receiver)
{
    // The receivers are called and their queues filled only under this lock, so once this returns
    // the receiver is no longer in use here. The list does not own them; a receiver has to be
    // removed before it is destroyed.
    const juce::ScopedLock sl (receiversLock);
    receivers.removeAllInstancesOf (&receiver);
}

void SpectrumAnalyzerThread::recycleOutput (Output* output)
{
    if (output != nullptr && ! recycledOutputs.push (output))
        delete output;
}

// The caller owns the returned object, which may still hold an earlier result; distribute
// overwrites it with copyFrom.
SpectrumAnalyzerThread::Output* SpectrumAnalyzerThread::takeRecycledOutput()
{
    Output* output = nullptr;
    return recycledOutputs.pop (output) ? output : new Output();
}

void SpectrumAnalyzerThread::notifyReceivers()
{
    const juce::ScopedLock sl (receiversLock);

    for (auto* receiver : receivers)
        receiver->spectrumReady();
}

void SpectrumAnalyzerThread::distribute (std::unique_ptr<Output> result)
{
    bool handedOver = false;

    {
        const juce::ScopedLock sl (receiversLock);

        // The first receiver gets the result itself, after the copies for the others were made.
        for (int i = receivers.size(); --i >= 0;)
        {
            auto& queue = receivers.getUnchecked (i)->outputQueue;

            // A receiver that has fallen behind misses this result instead of holding up the loop.
            if (queue.getFreeSpace() < 2)
                continue;

            if (i == 0)
            {
                handedOver = queue.push (result.get());
                continue;
            }

            auto* copy = takeRecycledOutput();
            copy->copyFrom (*result);

            if (! queue.push (copy))
                recycleOutput (copy);
        }
    }

    // Ownership passes only after a successful push. Otherwise the result becomes the spare for
    // the next pass, which also covers having no receivers.
    if (handedOver)
        result.release();
    else
        spareOutput = std::move (result);

    notifyReceivers();
}

//==============================================================================
void SpectrumAnalyzerThread::startSettingsTimer()
{
    settingsTimer.startTimer (1);
}

void SpectrumAnalyzerThread::onSettingsTimer()
{
    // Stopped first: a change made while this runs starts it again and is not lost.
    settingsTimer.stopTimer();
    const juce::ScopedLock sl (threadLock);

    if (analyzer == nullptr || ! isThreadRunning())
    {
        if (isThreadRunning())
            updateAnalyzer();

        return;
    }

    const juce::ScopedLock cl (configuration.getLock());

    // Before the rebuild below, which would destroy the analyser holding the spectra to be stored.
    if (configuration.getFrozen() && ! analyzer->isFrozen())
        freezeSpectra();

    if (configuration.analyzerLayoutDiffers (configurationCopy) ||
        analysisSampleRate.load() != builtSampleRate)
    {
        // threadLock and the configuration's lock are both held already, so the nested calls only
        // re-enter them and the lock order stays intact.
        updateAnalyzer();
        return;
    }

    analyzer->applyConfiguration (configuration);
    wake();
}

void SpectrumAnalyzerThread::freezeSpectra()
{
    // Held until the configuration has taken all three sets, so they belong to the same analysis.
    const juce::ScopedLock al (analyzer->getLock());

    if (analyzer->hasData())
        configuration.storeFrozenState (analyzer->getMagnitudes(), analyzer->getHoldCurve(),
                                        analyzer->getMeanSquares());
}

void SpectrumAnalyzerThread::requestRebuildIfRateChanged()
{
    // Called on every wait and pass, but the exchange lets only the first call start the timer
    // until buildAnalyzer clears the flag. builtSampleRate needs no atomic: it is written only
    // after the loop has been stopped.
    if (analysisSampleRate.load() != builtSampleRate && ! rebuildPosted.exchange (true))
        settingsTimer.startTimer (1);
}

//==============================================================================
void SpectrumAnalyzerThread::setTimeBufferLength (int numSamples) noexcept
{
    // The block refers to storage sized for the longest block, so changing its length never
    // allocates.
    timeBuffer.setDataToReferTo (timeStorage.getArrayOfWritePointers(), timeStorage.getNumChannels(),
                                 juce::jlimit (0, timeStorage.getNumSamples(), numSamples));
}

// Used when the block length is 0, as after a freeze: samples that piled up meanwhile are dropped
// and the length returns to the target. It is at least 1, because 0 would trigger another restart.
void SpectrumAnalyzerThread::restartInput()
{
    const int target = targetBlockSize.load (std::memory_order_relaxed);
    currentBlockSize.store (target, std::memory_order_relaxed);
    setTimeBufferLength (juce::jmax (1, target));
    inputFifo->discard (inputFifo->getNumReady());
    analyzer->restartAnalysis();
}

bool SpectrumAnalyzerThread::waitForBlock()
{
    const double waitStartMs = inputClock();

    while (! threadShouldExit())
    {
        // Repeated on every round of waiting, so at low load a long block shrinks step by step
        // even before enough samples for it have arrived.
        if (adaptiveBlockSize.load())
            setTimeBufferLength (adaptedBlockLength (inputFifo->getNumReady(), timeBuffer.getNumSamples(),
                                                     targetBlockSize.load (std::memory_order_relaxed),
                                                     maxBlockSize,
                                                     analysisLoad.load (std::memory_order_relaxed)));

        const int length = timeBuffer.getNumSamples();
        currentBlockSize.store (length, std::memory_order_relaxed);

        if (inputFifo->getNumReady() >= length)
        {
            inputSeen.store (true, std::memory_order_relaxed);
            inputFifo->read (AudioSampleFIFO<float>::DestinationBlock (timeBuffer));
            return true;
        }

        wait (inputWaitMs);
        requestRebuildIfRateChanged();

        // The exchange comes last so the flag is used up only when the other conditions hold. It
        // gives one notification per pause; the next block read sets it again.
        if (inputClock() - waitStartMs >= inputStoppedMs && notifyWhenInputStops.load() &&
            inputSeen.exchange (false, std::memory_order_relaxed))
            notifyReceivers();
    }

    return false;
}

void SpectrumAnalyzerThread::runPass()
{
    if (analyzer == nullptr || ! hasTimeBuffer)
        return;

    const double t0 = nowMs();
    const bool frozen = analyzer->isFrozen();
    requestRebuildIfRateChanged();

    if (! frozen)
    {
        if (timeBuffer.getNumSamples() == 0)
            restartInput();

        if (! waitForBlock())
            return;
    }
    else
    {
        // An empty block is also the mark that makes the first pass after unfreezing call
        // restartInput.
        setTimeBufferLength (0);
    }

    const double t1 = nowMs();

    if (threadShouldExit())
        return;

    if (spareOutput == nullptr)
    {
        Output* recycled = nullptr;

        if (recycledOutputs.pop (recycled))
            spareOutput.reset (recycled);
    }

    if (auto result = analyzer->analyze (timeBuffer, selectionChanged.exchange (false), selectionFrom.load(),
                                         selectionTo.load(), spareOutput))
        distribute (std::move (result));

    const double t2 = nowMs();

    if (! frozen)
    {
        if (t2 - t1 > 0.0)
        {
            const float load = analysisLoad.load (std::memory_order_relaxed);
            // The share of the whole pass, waiting included, that went into analysis, smoothed by
            // 1 %. After 30 ms of waiting and 10 ms of analysis the share is 0.25, which moves 0.9
            // to 0.8935.
            analysisLoad.store (load + ((float) ((t2 - t1) / (t2 - t0)) - load) * 0.01f,
                                std::memory_order_relaxed);
        }

        return;
    }

    if (t2 > t1)
        analysisLoad.store (0.9f, std::memory_order_relaxed);

    // Clears the request while testing it. Without one the loop sleeps until wake or a stop
    // request notifies it, or the time runs out and the frozen picture is analysed again.
    if (wakeRequested.exchange (0) != 1)
        wait (frozenWaitMs);
}

void SpectrumAnalyzerThread::run()
{
    // Denormal handling is a per-thread processor setting, so it is made here and covers every
    // pass.
    const juce::ScopedNoDenormals noDenormals;
    lostBlockCount.store (0, std::memory_order_relaxed);

    while (! threadShouldExit())
        runPass();
}

} // namespace VantLib
