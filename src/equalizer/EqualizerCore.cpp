/*
 * Runs audio blocks through a row of equalizer bands and keeps kernels, host parameters and change
 * messages in step with them. prepare has to come first: it sizes the buffers, hands the rates to
 * the bands and realises each one. processBlock then writes pending values, runs the linear-phase
 * processor and passes the audio through the bands up to the last one that sounds, converting
 * channel pairs to mid/side and back on the way. What a thread may not do on the spot is left in
 * atomic flags, which timerCallback collects.
 */
#include "equalizer/EqualizerCore.h"

#include "core/ThreadRole.h"
#include "dsp_filters/Filter.h"
#include "equalizer/EqualizerAudioProcessorParameter.h"
#include "equalizer/EqualizerCoreBandWorker.h"
#include "equalizer/EqualizerCoreEqSettings.h"
#include "equalizer/EqualizerCoreFilter.h"
#include "equalizer/EqualizerCoreFilterIIRKernel.h"
#include "equalizer/EqualizerCoreFilterParameterSnapshot.h"
#include "equalizer/FIRKernel.h"
#include "platform/VectorOps.h"

#include <cmath>
#include <limits>

namespace VantLib::Equalizer
{

namespace
{
/** Whole samples of a duration, saturating instead of overflowing. */
int samplesOf (double seconds, double rate) noexcept
{
    const double samples = std::trunc (seconds * rate);

    // The negated test also catches NaN, so NaN, zero and negative durations all give 0 samples.
    if (! (samples > 0.0))
        return 0;

    // Converting a double beyond the range of int is undefined in C++, hence the limit. As an
    // example, 0.2 s at 48000 Hz gives 9600.
    return samples < (double) std::numeric_limits<int>::max() ? (int) samples
                                                              : std::numeric_limits<int>::max();
}

int saturatingProduct (int a, int b) noexcept
{
    // Multiplied in 64 bits, where two ints cannot overflow; a negative product becomes 0.
    const auto product = (long long) a * (long long) b;
    return (int) juce::jlimit (0LL, (long long) std::numeric_limits<int>::max(), product);
}
} // namespace

// A negative number of bands counts as 0. There is one host-update flag for each field of each
// band, so 8 bands need 8 * 16 = 128.
Core::Core (Owner& ownerToUse, int numBandsToMake, int firstParameter,
            SpectrumAnalyzerConfiguration* analyzerConfigurationToShow, bool withLinearPhaseProcessor)
    : owner (ownerToUse)
    , numBands (std::max (0, numBandsToMake))
    , firstParameterIndex (firstParameter)
    , analyzerConfiguration (analyzerConfigurationToShow)
    , settings (std::make_unique<EqSettings>())
    , hostUpdatePending (std::make_unique<std::atomic<bool>[]> ((size_t) (numBands * numBandFields)))
{
    creationQueue.startThread();

    // The bands ask the worker for help only from the audio thread, which has not run yet.
    bandWorker = std::make_unique<BandWorker> (*this);
    bands.reserve ((size_t) numBands);

    for (int i = 0; i < numBands; ++i)
        bands.push_back (std::make_unique<Filter> (*this));

    // Starts once all bands exist, so the worker does not meet a vector that is still growing.
    bandWorker->startThread();

    if (withLinearPhaseProcessor)
    {
        firProcessor = std::make_unique<LinearPhaseProcessor> (getCallbackLock(), kernelQueueCapacity, this);
        firProcessor->startThread();
    }

    // Comes last because the callback walks the bands and the parameters.
    startTimer (deferredMessageIntervalMs);
}

Core::~Core()
{
    // The callback uses the bands and parameters that are about to go, so it has to end first.
    stopTimer();

    // The worker serves every band and the linear-phase processor asks this core for kernels
    // made from the bands: both stop before the first band goes.
    bandWorker->stopThread (-1);
    firProcessor.reset();
    ownedParameters.clear();

    // Bands from the last to the first.
    while (! bands.empty())
        bands.pop_back();

    // Stopped last, mirroring the constructor, which starts it first.
    creationQueue.stopThread (-1);
}

FIRKernel* Core::kernelNeeded()
{
    // Takes a kernel from the queue if there is one and makes one here otherwise. The unique_ptr
    // holds it until release passes ownership to the caller.
    std::unique_ptr<FIRKernel> kernel (creationQueue.take());

    if (kernel == nullptr)
        kernel = std::make_unique<FIRKernel>();

    kernel->numChannels = preparedChannels;
    kernel->oversamplingFactor = std::max (1, owner.getOversamplingFactor());
    kernel->configuration.copyFrom (firConfigurationInUse, false);

    for (int i = 0; i < std::min (numBands, FIRKernel::maxBands); ++i)
    {
        const auto record = bands[(size_t) i]->readParametersAsSet();

        // Only bands in phase mode 1 go into this kernel; processBlock handles those in mode 0 one
        // by one. lastBandIndex ends at the highest such band: with bands 1 and 4 it is 4.
        if (record.phaseMode == 1)
        {
            kernel->bandParameters[(size_t) i] = record;
            kernel->lastBandIndex = i;
        }
    }

    return kernel.release();
}

/** Builds a kernel from the bands here and makes it current at once, without a fade. */
void Core::installLinearPhaseKernel()
{
    if (firProcessor == nullptr)
        return;

    auto* kernel = kernelNeeded();

    if (kernel == nullptr)
        return;

    // The owner is set and the kernel initialised before it is installed, so the processor does
    // not receive an unfinished one.
    kernel->setOwner (firProcessor.get());
    kernel->startThreadInit (0, 0);
    firProcessor->installKernel (kernel);
}

void Core::requestLinearPhaseKernelFor (const Filter& band) noexcept
{
    // A band in another phase mode contributes nothing to the linear-phase kernel, so its changes
    // need no new one.
    if (firProcessor == nullptr || band.readParametersAsSet().phaseMode != 1)
        return;

    if (firProcessor->armFollowUpRequest())
        firProcessor->askOwnerForKernel();
}

void Core::notifyChange()
{
    // Other threads, such as the audio thread, only set the flag, because posting a message may
    // block or allocate. Several changes before the next timer tick become one message.
    if (mayWorkHere())
        sendChangeMessage();
    else
        changeMessagePending.store (true);
}

bool Core::mayWorkHere() const noexcept
{
    return ThreadRole::isMessageThread() || ThreadRole::isThread (bandWorker.get()) ||
           ThreadRole::isThread (firProcessor.get());
}

void Core::timerCallback()
{
    // Values that other threads could not write while the band was busy are written by the next
    // block, or here while no blocks come.
    for (auto& band : bands)
        band->applyPendingValues();

    for (size_t i = 0; i < parameters.size(); ++i)
        if (hostUpdatePending[i].exchange (false))
            parameters[i]->sendValueChangedMessageToListeners (parameters[i]->getValue());

    for (auto& band : bands)
        if (band->changeMessagePending.exchange (false))
            band->sendChangeMessage();

    if (changeMessagePending.exchange (false))
        sendChangeMessage();
}

//==============================================================================
void Core::prepare (int blockSize, int numChannels, double sampleRate)
{
    blockSize = std::max (0, blockSize);
    numChannels = std::max (0, numChannels);
    const int factor = std::max (1, owner.getOversamplingFactor());
    // A rate below 1, or NaN, is replaced by 1 so that the lengths and designs below get a usable
    // number.
    const double rate = sampleRate >= 1.0 ? sampleRate : 1.0;
    // The bands work at the oversampled rate: 48000 Hz with a factor of 2 gives 96000, and their
    // buffers grow by the same factor.
    const double bandRate = rate * factor;

    preparedBlockSize = blockSize;
    preparedChannels = numChannels;
    preparedSampleRate = sampleRate;

    // Everything is made before the callback lock is taken; under it only the larger scratch
    // and the cleared pair flags go in. Each band's exchange swaps its own.
    AudioBufferBackup<float> largerScratch;
    largerScratch.ensureSize (numChannels, saturatingProduct (4, blockSize));

    {
        const juce::ScopedLock callbackLock (getCallbackLock());

        // After a swap largerScratch holds the old memory. It is declared outside this block, so
        // that memory is freed only once the callback lock has been given back.
        if (largerScratch.getCapacityChannels() > scratch.getCapacityChannels() ||
            largerScratch.getCapacitySamples() > scratch.getCapacitySamples())
            scratch.swapWith (largerScratch);

        msEncoded.fill (false);
    }

    for (auto& band : bands)
    {
        auto& processor = band->kernelProcessor;
        processor.prepareBackupBuffer (numChannels, saturatingProduct (blockSize, factor));
        processor.setTransitionLength (std::max (1, samplesOf (crossFadeSeconds, bandRate)));
        processor.setPreRollLength (samplesOf (warmUpSeconds, bandRate));
        processor.setStartDelay (0);
        processor.flushIncomingKernels();
        // The exchange empties the slot in the same step, so no other thread can take the same
        // kernel.
        band->retire (band->parkedKernel.exchange (nullptr));

        // The new rates, their published snapshot and the realised filter have to belong together,
        // so they change under one lock. realise comes last, when the rates are set and the old
        // display design is gone.
        const juce::ScopedLock bandLock (band->bandLock);
        band->parameters.sampleRate = rate;
        band->parameters.designSampleRate = bandRate;
        band->snapshot->publish (band->parameters);
        band->displayDesign.reset();
        band->hasDisplayDesign.store (false);
        band->realise();
    }

    if (firProcessor != nullptr)
    {
        // kernelNeeded reads this copy, so it is refreshed before installLinearPhaseKernel asks
        // for a kernel below.
        firConfigurationInUse.copyFrom (firConfiguration, false);
        const int order = juce::jlimit (FIRConfiguration::minOrder, FIRConfiguration::maxOrder,
                                        firConfigurationInUse.getOrder());
        firProcessor->prepareBackupBuffer (numChannels, saturatingProduct (blockSize, factor));
        firProcessor->setTransitionLength (std::max (1, samplesOf (0.2, rate)));
        firProcessor->setStartDelay (samplesOf (0.1, rate));
        // Half of two to the power of the order: an order of 12 gives 1 << 11 = 2048 samples. The
        // clamp above keeps the shift within the allowed orders.
        firProcessor->setPreRollLength (1 << (order - 1));
        installLinearPhaseKernel();
    }

    bandListHasChanged();
    notifyChange();
}

void Core::jumpToPendingKernels()
{
    if (firProcessor != nullptr)
        firProcessor->jumpToPendingKernel();

    for (auto& band : bands)
        band->kernelProcessor.jumpToPendingKernel();
}

//==============================================================================
void Core::processBlock (int numChannels, AudioView block)
{
    numChannels = std::min (numChannels, (int) block.getNumChannels());
    const int numSamples = (int) block.getNumSamples();

    if (numChannels <= 0 || numSamples <= 0)
        return;

    const auto channels = block.getSubsetChannelBlock (0, (size_t) numChannels);
    const auto input = scratch.getBlock (numChannels, numSamples);
    // Incoming audio is plain left and right, so no pair may still be marked as encoded.
    msEncoded.fill (false);

    // Done before the bands are counted and run, so that waiting values already apply to this
    // block.
    for (auto& band : bands)
        band->applyPendingValues();

    // Runs before the loop below, while all pairs are still plain.
    if (firProcessor != nullptr)
        firProcessor->processBlock (channels, nullptr);

    countSoundingBands();

    for (int i = 0; i < activeBandCount; ++i)
    {
        auto& band = *bands[(size_t) i];

        // Bands with a phase mode other than 0 are left out here; those in mode 1 are part of the
        // kernel the linear-phase processor has just applied.
        if (band.isIdle() || band.audioPhaseMode.load() != 0)
            continue;

        encodeOrDecodePairs (band, channels, numChannels);
        band.process (channels, numChannels, input);
    }

    // The last band may leave pairs as mid and side, but the caller expects left and right.
    decodeAllPairs (channels, numChannels);
}

/** The bands after the last one that sounds cost nothing. A band that sounds only because its
    kernels still fade keeps the count open for the next block. */
void Core::countSoundingBands() noexcept
{
    int expected = 1;

    // Goes on only if the flag was 1 and clears it before looking at the bands, so a change made
    // during the scan can set it again for the next block.
    if (! bandListChanged.compare_exchange_strong (expected, 0))
        return;

    activeBandCount = 0;

    // Searches from the end, so the first hit is the last band needed. If bands 0 and 3 of 8 have
    // a design, the count becomes 4 and bands 4 to 7 are not visited.
    for (int i = numBands; --i >= 0;)
    {
        const auto& band = *bands[(size_t) i];

        if (band.hasDisplayDesign.load())
        {
            activeBandCount = i + 1;
            return;
        }

        if (band.hasKernelWork())
        {
            activeBandCount = i + 1;
            bandListChanged.store (1);
            return;
        }
    }
}

/** Mid/side bands work on mid (L + R) / 2 or side (L - R) / 2 of the pairs whose flag they set;
    a pair stays encoded for the following bands until one needs it plain. */
void Core::encodeOrDecodePairs (const Filter& band, AudioView block, int numChannels) noexcept
{
    const int mode = band.getMsMode();
    const bool midOrSide = mode == 1 || mode == 2;
    // An odd last channel has no partner and stays plain: 5 channels make 2 pairs.
    const int numPairs = std::min (numMsPairs, numChannels / 2);
    const int numSamples = (int) block.getNumSamples();

    for (int pair = 0; pair < numPairs; ++pair)
    {
        // A mid/side band still gets a pair plain if it is not active on it.
        const bool wantsEncoded = midOrSide && band.isMsChannelActive (pair);
        auto& encoded = msEncoded[(size_t) pair];

        if (wantsEncoded == encoded)
            continue;

        auto* left = block.getChannelPointer ((size_t) (2 * pair));
        auto* right = block.getChannelPointer ((size_t) (2 * pair + 1));
        // Sum and difference serve both directions and only the scale differs. Left 0.6 and right
        // 0.2 encode to mid 0.4 and side 0.2; at full scale these give 0.6 and 0.2 again.
        const float scale = wantsEncoded ? 0.5f : 1.0f;

        for (int i = 0; i < numSamples; ++i)
        {
            // Both samples are copied first because the next line overwrites the left one.
            const float l = left[i], r = right[i];
            left[i] = (l + r) * scale;
            right[i] = (l - r) * scale;
        }

        encoded = wantsEncoded;
    }
}

void Core::decodeAllPairs (AudioView block, int numChannels) noexcept
{
    const int numPairs = std::min (numMsPairs, numChannels / 2);
    const int numSamples = (int) block.getNumSamples();

    for (int pair = 0; pair < numPairs; ++pair)
    {
        // Decoding a plain pair would turn it into its sum and difference, so the flag decides.
        if (! msEncoded[(size_t) pair])
            continue;

        auto* left = block.getChannelPointer ((size_t) (2 * pair));
        auto* right = block.getChannelPointer ((size_t) (2 * pair + 1));

        for (int i = 0; i < numSamples; ++i)
        {
            const float mid = left[i], side = right[i];
            left[i] = mid + side;
            right[i] = mid - side;
        }

        // Cleared along with the conversion, so that the flag keeps describing what the buffer
        // holds.
        msEncoded[(size_t) pair] = false;
    }
}

} // namespace VantLib::Equalizer
