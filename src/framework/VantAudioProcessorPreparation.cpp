// Preparation, release, re-preparation and latency of the processor base.

#include "framework/VantAudioProcessor.h"

#include <type_traits>

namespace VantLib
{
namespace
{
// Builds what the audio callback needs from the host's layout, sample rate and block size, and
// decides when it must be built again. prepareToPlay and reprepare silence processing and then run
// prepareInPrecisionInUse, which picks the float or double form of preparePrecision.
// reprepareIfNeeded compares what the last run recorded with the present settings and rebuilds on
// a difference. The flags prepared and preparationFailed link these calls under prepareLock, and a
// reprepare that throws starts a timer for another try.
constexpr int preparationRetryMs = 500;
constexpr int bypassDelayHeadroomSamples = 10;
} // namespace

//==============================================================================
void VantAudioProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    // A host may go on calling meanwhile, from its audio thread: the road stays silent until the
    // preparation is done, instead of meeting what it replaces.
    beginSuspension (false);
    const juce::ScopeGuard resume{[this] { endSuspension (false); }};
    prepareInPrecisionInUse (maximumExpectedSamplesPerBlock, sampleRate);
}

void VantAudioProcessor::prepareInPrecisionInUse (int samplesPerBlock, double sampleRate)
{
    // reprepare comes here with this lock already held, which works because a
    // juce::CriticalSection can be entered again by the thread that owns it.
    const juce::ScopedLock sl (prepareLock);

    try
    {
        if (isUsingDoublePrecision())
            preparePrecision<double> (samplesPerBlock, sampleRate);
        else
            preparePrecision<float> (samplesPerBlock, sampleRate);
    }
    catch (...)
    {
        // Parts may be replaced only halfway by now. preparationFailed makes isPreparationUpToDate
        // answer false and lets reprepare past its early return, so a later check tries again.
        prepared = false;
        preparationFailed = true;
        throw;
    }
}

// The order matters: the channel names go to the aux sends, the latency sizes the bypass delay,
// and prepared is set only after the engine, when no step has thrown.
template <typename SampleType>
void VantAudioProcessor::preparePrecision (int samplesPerBlock, double sampleRate)
{
    recordInputLayout();
    fillChannelNames (inputChannelNames, outputChannelNames);
    chooseActiveAudioChannels();

    prepareOversampler (getOversampler<SampleType>());

    // The road passes no audio through the oversampling manager, so its filters delay nothing.
    const int latency = getExtraLatencySamples (sampleRate);
    // The answer makes prepareBypassDelay rebuild its delay. The factor is then taken from the
    // manager, as that is the one prepareOversampler settled on.
    const bool latencyChanged = reportLatency (latency, sampleRate);
    (std::is_same_v<SampleType, double> ? preparedOversamplingFactorDouble : preparedOversamplingFactor) =
        getOversampler<SampleType>()->factor;
    prepareBypassDelay (getBypassDelayFifo<SampleType>(), samplesPerBlock, latency, latencyChanged);
    prepareAuxSends (samplesPerBlock);

    positionInfo.resetToDefault();
    lastHostPpqPosition = -1.0;
    freeRunningPpqPosition = 0.0;

    editorAttached = editorCount.load() > 0;

    prepareEngine (samplesPerBlock, sampleRate);
    resetEngine();

    prepared = true;
    preparationFailed = false;
    preparedBroadcaster.sendChangeMessage();
}

void VantAudioProcessor::recordInputLayout()
{
    lastMainInputChannelCount = getChannelCountOfBus (true, 0);
    lastSecondInputChannelCount = getChannelCountOfBus (true, 1);
    monoInput = lastMainInputChannelCount == 1;
}

// Names each channel by its place in its own bus, with "SC:" before those of a bus after the
// first. A stereo main input with a mono second bus gives "L", "R" and "SC:C".
void VantAudioProcessor::fillChannelNames (juce::StringArray& inputNames,
                                           juce::StringArray& outputNames) const
{
    const auto fill = [this] (bool isInput, juce::StringArray& names)
    {
        names.clear();
        const int total = isInput ? getTotalNumInputChannels() : getTotalNumOutputChannels();
        int busIndex = 0;
        int firstChannelOfBus = 0;

        for (int channel = 0; channel < total; ++channel)
        {
            // Moves on to the bus that holds this channel, passing over buses with no channels.
            // With buses of 2 and 1 channels, channel 2 meets 2 >= 0 + 2, so the second bus starts
            // at 2 and the type is looked up at 2 - 2 = 0.
            while (busIndex < getBusCount (isInput) &&
                   channel >= firstChannelOfBus + getChannelCountOfBus (isInput, busIndex))
                firstChannelOfBus += getChannelCountOfBus (isInput, busIndex++);

            auto* bus = getBus (isInput, busIndex);

            if (bus == nullptr)
            {
                names.add (juce::String (channel + 1));
                continue;
            }

            const auto type = bus->getCurrentLayout().getTypeOfChannel (channel - firstChannelOfBus);
            const auto name = juce::AudioChannelSet::getAbbreviatedChannelTypeName (type);
            names.add (busIndex > 0 ? "SC:" + name : name);
        }
    };

    fill (true, inputNames);
    fill (false, outputNames);
}

// Settles the channel count, where -1 means no limit of its own. Unless keepsEveryChannel holds, a
// count of -1 is replaced by at most 2: with 6 inputs and 6 outputs it becomes 2.
void VantAudioProcessor::chooseActiveAudioChannels()
{
    const int inputs = getTotalNumInputChannels();
    const int outputs = getTotalNumOutputChannels();
    const int m = juce::jmin (2, inputs, outputs);

    // Called only when the count is -1, because && stops before it otherwise. A plug-in that can
    // take 6 inputs but runs with 2 keeps -1, so a wider layout later is not held to 2.
    const auto keepsEveryChannel = [&]
    {
        const auto host = hostIdentityProvider();
        const int maxInputs = getMaxNumInputChannels();
        const int maxOutputs = getMaxNumOutputChannels();

        return host.isLogic() || host.isSteinbergFamily() || host.isGarageBandOrMainStage() ||
               host.runsInVST3OrAAXWrapper() || (maxInputs >= 3 && inputs < maxInputs) ||
               (maxOutputs >= 3 && outputs < maxOutputs);
    };

    if (activeAudioChannelsAutomatic && activeAudioChannels == 1 && ! hasProcessedAudio && m != 1)
    {
        // A mono choice made before any audio ran follows the layout the host settled on.
        activeAudioChannels = m;
    }
    else if (activeAudioChannels == -1 && ! keepsEveryChannel())
    {
        // Flagged first: the state report never sees the count without it.
        activeAudioChannelsAutomatic = true;
        activeAudioChannels = m;
    }

    // getChannelCountRule works out the same minimum. The two must stay in step, or
    // isPreparationUpToDate would see a difference after each preparation and ask for another.
    numProcessingChannels = activeAudioChannels == -1
                                ? juce::jmin (inputs, outputs)
                                : juce::jmin (inputs, outputs, activeAudioChannels.load());
}

template <typename SampleType>
void VantAudioProcessor::prepareOversampler (std::unique_ptr<OversamplingManager<SampleType>>& manager)
{
    // A state may have stored values no filter can be built from: this preparation then uses
    // the defaults.
    const auto preparation = oversamplingConfiguration.getPreparation (isNonRealtime());

    if (manager == nullptr || manager->getAlgorithm() != preparation.algorithm)
        OversamplingManager<SampleType>::create (manager, oversamplingConfiguration, preparation.algorithm);

    auto& m = *manager;
    m.resetSettings();
    m.reset();

    const double rate = getSampleRate();

    // Without a valid rate no filter can be built. The manager exists all the same, as
    // preparePrecision reads its factor next.
    if (rate <= 0.0)
        return;

    // isPreparationUpToDate compares these fields one by one, so a setting added here must be
    // added there, or changing it would not bring a new preparation.
    const auto& settings = preparation.settings;
    m.factor = settings.factor;
    m.cutOffNyquist = settings.cutOffNyquist;
    m.bandlimitFilterSize = settings.bandlimitFilterSize;
    m.useMinimumPhase = settings.useMinimumPhase;
    m.minimumPhaseOrder = settings.minimumPhaseOrder;
    m.numChannels = getNumProcessingChannels();
    m.sampleRate = rate;

    if (m.factor < 1 || m.factor > OversamplingManager<SampleType>::maxFactor)
    {
        m.factor = 1;
        m.latency = 0;
    }
    else
    {
        m.latency = m.factor < 2 ? 0 : m.prepare (m.numChannels, getBlockSize(), rate);
    }
}

bool VantAudioProcessor::reportLatency (int latency, double sampleRate)
{
    if (latency == getLatencySamples())
        return false;

    setLatencySamples (latency);

    if (hasProcessedAudio)
    {
        const double milliseconds = sampleRate > 0.0 ? latency / sampleRate * 1000.0 : 0.0;
        addMessage ("Plugin latency has changed to " + juce::String (milliseconds, 2) +
                    juce::String (juce::CharPointer_UTF8 ("ms \xe2\x89\x88 ")) + juce::String (latency) +
                    " samples");
    }

    return true;
}

template <typename SampleType>
void VantAudioProcessor::prepareBypassDelay (std::unique_ptr<AudioSampleFIFO<SampleType>>& fifo,
                                             int samplesPerBlock, int latency, bool latencyChanged)
{
    const int channels = juce::jmin (getTotalNumOutputChannels(), getChannelCountOfBus (true, 0));
    // A block of 512 and a latency of 64 give 512 + 64 + 10 = 586 samples, room for the priming
    // silence and one whole block.
    const int capacity =
        juce::jmax (0, samplesPerBlock) + juce::jmax (0, latency) + bypassDelayHeadroomSamples;

    // Equal capacity does not prove equal latency: 448 + 128 + 10 is 586 as well, but needs 128
    // samples of silence instead of 64. That is why latencyChanged counts too.
    if (fifo != nullptr && fifo->getNumChannels() == channels && fifo->getCapacity() == capacity &&
        ! latencyChanged)
        return;

    // Primed with the latency in silence, so a block written and read at once comes back
    // delayed by exactly the latency.
    auto primed = std::make_unique<AudioSampleFIFO<SampleType>> (channels, capacity);
    juce::AudioBuffer<SampleType> silence (channels, juce::jmax (0, latency));
    silence.clear();
    primed->write (typename AudioSampleFIFO<SampleType>::SourceBlock (silence));

    fifo = std::move (primed);
}

void VantAudioProcessor::prepareAuxSends (int samplesPerBlock)
{
    AuxSend<float>::Ptr sends[2];

    {
        // This lock covers only the copying. The counted pointers keep the sends alive while
        // prepare runs outside it.
        const juce::ScopedLock sl (getCallbackLock());
        sends[0] = activeAuxSend;
        sends[1] = inactiveAuxSend;
    }

    for (auto& send : sends)
        if (send != nullptr)
            send->prepare (getTotalNumInputChannels(), getAuxSendCapacity (samplesPerBlock),
                           inputChannelNames);
}

//==============================================================================
void VantAudioProcessor::releaseResources()
{
    const juce::ScopedLock sl (prepareLock);
    // With both flags down reprepare does nothing, so no settings change or pending retry rebuilds
    // a released processor before the next prepareToPlay.
    prepared = false;
    preparationFailed = false;
    preparationRetryTimer.stopTimer();
    releaseEngine();
}

void VantAudioProcessor::reset()
{
    const juce::ScopedLock sl (getCallbackLock());

    if (isUsingDoublePrecision())
        oversamplerDouble->reset();
    else
        oversampler->reset();

    resetEngine();
}

void VantAudioProcessor::setNonRealtime (bool shouldBeNonRealtime) noexcept
{
    if (shouldBeNonRealtime == isNonRealtime())
        return;

    // Must come before the check below, which picks the oversampling settings by isNonRealtime().
    juce::AudioProcessor::setNonRealtime (shouldBeNonRealtime);

    // Hosts call this where nothing may throw; a preparation that fails (out of memory) is
    // tried again later from the message thread.
    try
    {
        reprepareIfNeeded (false);
    }
    catch (...)
    {
        retryPreparationLater (preparationRetryMs);
    }
}

void VantAudioProcessor::setActiveAudioChannels (int n)
{
    const juce::ScopedLock sl (prepareLock);
    activeAudioChannels = n;
    // An explicit choice is no longer automatic, so chooseActiveAudioChannels does not swap a
    // chosen 1 for the layout's count.
    activeAudioChannelsAutomatic = false;
    reprepareIfNeeded (true);
}

int VantAudioProcessor::getChannelCountRule() const
{
    const int m = juce::jmin (getTotalNumInputChannels(), getTotalNumOutputChannels());
    // Read once, so the test and the result use the same value even if another thread changes the
    // atomic. With 2 inputs and 2 outputs, 1 gives 1 and 8 gives 2.
    const int active = activeAudioChannels;
    return (active == -1 || m < active) ? m : active;
}

template <typename SampleType>
bool VantAudioProcessor::isPreparationUpToDate (const OversamplingManager<SampleType>* manager)
{
    const auto preparation = oversamplingConfiguration.getPreparation (isNonRealtime());
    const auto& settings = preparation.settings;

    // The null test stands first and guards the calls after it. A missing manager or a failed
    // preparation counts as out of date.
    return manager != nullptr && ! preparationFailed && manager->getAlgorithm() == preparation.algorithm &&
           manager->factor == settings.factor &&
           manager->bandlimitFilterSize == settings.bandlimitFilterSize &&
           manager->cutOffNyquist == settings.cutOffNyquist &&
           manager->numChannels == getNumProcessingChannels() && manager->sampleRate == getSampleRate() &&
           manager->useMinimumPhase == settings.useMinimumPhase &&
           manager->minimumPhaseOrder == settings.minimumPhaseOrder &&
           getChannelCountRule() == numProcessingChannels &&
           getLatencySamples() == getExtraLatencySamples (getSampleRate()) &&
           lastMainInputChannelCount == getChannelCountOfBus (true, 0) &&
           lastSecondInputChannelCount == getChannelCountOfBus (true, 1) && ! needsReprepare();
}

bool VantAudioProcessor::reprepareIfNeeded (bool withFade)
{
    const juce::ScopedLock sl (prepareLock);

    const bool upToDate = isUsingDoublePrecision() ? isPreparationUpToDate (oversamplerDouble.get())
                                                   : isPreparationUpToDate (oversampler.get());

    if (upToDate)
        return false;

    reprepare (withFade);
    return true;
}

void VantAudioProcessor::reprepare (bool withFade)
{
    {
        const juce::ScopedLock sl (prepareLock);

        if (! prepared && ! preparationFailed)
            return;
    }

    beginSuspension (withFade);

    try
    {
        const juce::ScopedLock sl (prepareLock);

        // Asked again under the new lock: if the caller does not hold it, a releaseResources in
        // between may have lowered both flags.
        if (prepared || preparationFailed)
        {
            prepared = false;
            releaseEngine();
            prepareInPrecisionInUse (getBlockSize(), getSampleRate());
        }
    }
    catch (...)
    {
        endSuspension (withFade);
        retryPreparationLater (preparationRetryMs);
        throw;
    }

    endSuspension (withFade);
}

void VantAudioProcessor::retryPreparationLater (int delayMs)
{
    preparationRetryTimer.startTimer (delayMs);
}

void VantAudioProcessor::retryFailedPreparation()
{
    // A juce::Timer repeats until stopped. A try that fails again starts it anew through
    // reprepare, while a success leaves it stopped.
    preparationRetryTimer.stopTimer();

    try
    {
        reprepareIfNeeded (false);
    }
    catch (...)
    {
        // reprepare has already planned the next try.
    }
}

} // namespace VantLib
