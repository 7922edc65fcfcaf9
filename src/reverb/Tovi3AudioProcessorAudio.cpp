// Preparation, reset and the per-block hook of the reverb processor.

#include "reverb/Tovi3AudioProcessor.h"

#include <array>
#include <cmath>

namespace
{
/** Routing layouts for a mono input on a fresh instance. */
constexpr int monoToMonoLayout = 1000;
constexpr int monoToStereoLayout = 2000;

/** Level changes glide over 0.1 s, the pre-delay and the width over 0.5 s. */
constexpr double levelGlideSeconds = 0.1;
constexpr double slowGlideSeconds = 0.5;

/** "DYNMODE": the compressor, the gate, then reserved modes that process nothing. */
constexpr int compressorMode = 0;
constexpr int gateMode = 1;

/** What a VST3 host is told beyond the impulse, so that it keeps calling while the tail rings. */
constexpr double vst3TailMarginSeconds = 2.0;

/** A buffer that refers to the view's channels (at most as many as a meter shows), for the level
    analysers; it allocates nothing. */
juce::AudioBuffer<float> asBuffer (VantLib::AudioView view) noexcept
{
    std::array<float*, VantLib::AudioLevelAnalyzer::numChannels> channels{};
    const auto numChannels = juce::jmin (view.getNumChannels(), channels.size());

    for (size_t c = 0; c < numChannels; ++c)
        channels[c] = view.getChannelPointer (c);

    return {channels.data(), (int) numChannels, (int) view.getNumSamples()};
}

/** NaN and infinity would poison the convolution's history for as long as the impulse lasts. */
void silenceNonFiniteSamples (VantLib::AudioView block, int numChannels)
{
    for (int c = 0; c < numChannels; ++c)
    {
        auto* samples = block.getChannelPointer ((size_t) c);

        for (size_t i = 0; i < block.getNumSamples(); ++i)
            if (! std::isfinite (samples[i]))
                samples[i] = 0.0f;
    }
}
} // namespace

//==============================================================================
void Tovi3AudioProcessor::prepareEngine (int maxBlockSize, double rate)
{
    // The model sizes its kernels from the processor's own figures, which hosts set before
    // preparing; a caller that did not gets them set here.
    if (getBlockSize() <= 0 || getSampleRate() <= 0.0)
        setRateAndBufferSizeDetails (rate, maxBlockSize);

    readsPlayHead = true;
    followMonoInputOfFreshInstance();
    followStereoInputOfFreshInstance();
    mainData->prepareToPlay();

    pieceSize = juce::jmax (1, juce::jmin (maxBlockSize, getBlockSize()));
    const int numOutputs = getTotalNumOutputChannels();
    equalizer->prepare (pieceSize, numOutputs, rate);

    const juce::dsp::ProcessSpec spec{rate, (juce::uint32) pieceSize, (juce::uint32) numOutputs};
    compressor.prepare (spec);
    gate.prepare (spec);

    // Off the message thread (a host's audio thread, say) the rate is only handed over: the
    // analyser rebuilds through the message thread instead of here.
    analyzerThread->setAnalysisSampleRate (rate);

    const int numChannels = juce::jmax (getTotalNumInputChannels(), numOutputs);
    inputBuffer.ensureSize (numChannels, pieceSize);
    wetBuffer.ensureSize (numChannels, pieceSize);
    preDelayLine.prepare (numOutputs, pieceSize, rate);

    noteImpulseLength();
}

void Tovi3AudioProcessor::followMonoInputOfFreshInstance()
{
    if (! isStateFresh() || getChannelCountOfBus (true, 0) != 1 || getBusCount (false) == 0)
        return;

    const int numOutputs = getChannelCountOfBus (false, 0);

    if (numOutputs != 1 && numOutputs != 2)
        return;

    takeRoutingOfFreshInstance (numOutputs == 2 ? monoToStereoLayout : monoToMonoLayout);
    noteFollowedRouting();
}

void Tovi3AudioProcessor::followStereoInputOfFreshInstance()
{
    if (! hasMonoRoutingOnStereoInput())
        return;

    followedLayout = 0;
    takeRoutingOfFreshInstance (freshStereoLayout);
}

void Tovi3AudioProcessor::takeRoutingOfFreshInstance (int layoutCode)
{
    // What a fresh instance settles into by itself is none of the user's changes.
    changeStateUnreported (
        [&]
        {
            mainData->setChannelLayout (layoutCode, true, getEditorCount() > 0);
            return VantLib::ConvolutionPluginV2_MainData::getChannelLayoutStateParts();
        });

    // A save holds the state lock and may wait for the audio callback; a preparation that a
    // host runs from its audio thread must not wait for that lock in turn.
    if (juce::MessageManager::existsAndIsCurrentThread())
        storeDefaultState();
    else
        defaultStateStore.startTimer (1);
}

void Tovi3AudioProcessor::noteFollowedRouting()
{
    followedLayout = mainData->getParameters().getChannelLayoutCode();
    followedImpulse = mainData->getArrangement().getHashCode();
}

bool Tovi3AudioProcessor::isFollowedRoutingInPlace()
{
    return followedLayout != 0 && followedLayout == mainData->getParameters().getChannelLayoutCode() &&
           followedImpulse == mainData->getArrangement().getHashCode();
}

bool Tovi3AudioProcessor::hasMonoRoutingOnStereoInput()
{
    // A host may prepare a mono track first and a stereo one after: the routing taken for the
    // mono input gives way, unless someone has changed it since.
    return isStateFresh() && getChannelCountOfBus (true, 0) == 2 && isFollowedRoutingInPlace();
}

bool Tovi3AudioProcessor::needsReprepare()
{
    return hasMonoRoutingOnStereoInput();
}

void Tovi3AudioProcessor::noteRoutingOfLoadedState (bool isPresetLoad)
{
    // A host's state saved while fresh holds nothing of the user's: a mono routing in it is the
    // one its instance took by itself. A preset is the user's pick, whatever it holds.
    const int layout = mainData->getParameters().getChannelLayoutCode();
    followedLayout = 0;

    if (! isPresetLoad && isStateFresh() && (layout == monoToMonoLayout || layout == monoToStereoLayout))
        noteFollowedRouting();
}

void Tovi3AudioProcessor::resetEngine()
{
    mainData->getTransitionProcessor().jumpToPendingKernel();
    equalizer->jumpToPendingKernels();
    preDelayLine.clear();
    compressor.reset();
    gate.reset();
    updateGlideTargets();

    if (const double rate = getSampleRate(); rate > 0.0)
    {
        const int levelLength = (int) std::floor (levelGlideSeconds * rate);
        const int slowLength = (int) std::floor (slowGlideSeconds * rate);

        for (auto* glide : {&dryGlide, &wetGlide})
        {
            glide->setSteps (levelLength);
            glide->reset();
        }

        widthGlide.setSteps (slowLength);
        widthGlide.jumpToTarget();
        preDelayLine.setGlideLength (slowLength);
    }

    noteImpulseLength();
}

void Tovi3AudioProcessor::updateGlideTargets()
{
    const auto levelOf = [] (const VantLib::AudioProcessorParameterDB& gain, bool off)
    { return off || gain.isMinusInfinity() ? 0.0f : (float) std::pow (10.0, gain.getDecibels() / 20.0); };

    dryGlide.setTarget (levelOf (*dryGain, dryOff->get()));
    wetGlide.setTarget (levelOf (*wetGain, wetOff->get()));
    preDelayLine.setDelayMilliseconds (preDelay->get());
    widthGlide.setTarget (stereoInputWidth->get() / 200.0f - 0.5f);
}

//==============================================================================
void Tovi3AudioProcessor::processSubBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const VantLib::AudioView host (buffer);
    const auto numSamples = host.getNumSamples();
    const auto piece = (size_t) juce::jmax (1, pieceSize);

    for (size_t start = 0; start < numSamples; start += piece)
        processPiece (host.getSubBlock (start, juce::jmin (piece, numSamples - start)));
}

void Tovi3AudioProcessor::processPiece (VantLib::AudioView host)
{
    const int hostChannels = (int) host.getNumChannels();
    const int numInputs = juce::jmin (getTotalNumInputChannels(), hostChannels);
    const int numOutputs = juce::jmin (getTotalNumOutputChannels(), hostChannels);
    const int numSamples = (int) host.getNumSamples();

    silenceNonFiniteSamples (host, numInputs);
    updateGlideTargets();

    // Back on after a bypass, the bands start from a cleared state instead of a stale fade.
    const bool eqActive = ! equalizerBypass->get();

    if (eqActive && ! eqWasActive)
        equalizer->jumpToPendingKernels();

    eqWasActive = eqActive;
    resetDynamicsWhenSwitched();

    const auto dry = host.getSubsetChannelBlock (0, (size_t) numInputs);
    const auto input = inputBuffer.backup (dry);
    applyStereoWidth (input);

    auto wet = wetBuffer.getBlock (numOutputs, numSamples);
    mainData->processBlock (wet, &input);
    noteImpulseLength();

    preDelayLine.process (wet);
    processDynamics (wet, dry);

    applyLevelStage (dryGlide, host);
    applyLevelStage (wetGlide, wet);

    if (eqActive)
        equalizer->processBlock (numOutputs, wet);

    if (isEditorAttached())
        feedAnalyzerAndMeters (wet, dry);

    // Outputs beyond the inputs carry the last input as their dry signal.
    for (int c = numInputs; c < numOutputs && numInputs > 0; ++c)
        host.getSingleChannelBlock ((size_t) c)
            .copyFrom (host.getSingleChannelBlock ((size_t) numInputs - 1));

    host.getSubsetChannelBlock (0, (size_t) numOutputs).add (wet);
}

void Tovi3AudioProcessor::resetDynamicsWhenSwitched()
{
    const bool active = ! dynamicsBypass->get();
    const int mode = dynamicsMode->getIndex();

    if ((active && ! dynamicsWasActive) || mode != lastDynamicsMode)
    {
        compressor.reset();
        gate.reset();
    }

    dynamicsWasActive = active;
    lastDynamicsMode = mode;
}

void Tovi3AudioProcessor::applyStereoWidth (VantLib::AudioView input) noexcept
{
    if (input.getNumChannels() < 2 || input.getNumSamples() == 0)
        return;

    auto* left = input.getChannelPointer (0);
    auto* right = input.getChannelPointer (1);
    const auto numSamples = input.getNumSamples();

    if (widthGlide.isRamping())
    {
        for (size_t i = 0; i < numSamples; ++i)
        {
            const float d = (left[i] - right[i]) * widthGlide.getNextValue();
            left[i] += d;
            right[i] -= d;
        }

        return;
    }

    if (const float w = widthGlide.getTarget(); w != 0.0f)
    {
        for (size_t i = 0; i < numSamples; ++i)
        {
            const float d = (left[i] - right[i]) * w;
            left[i] += d;
            right[i] -= d;
        }
    }
}

void Tovi3AudioProcessor::processDynamics (VantLib::AudioView wet, VantLib::AudioView dry) noexcept
{
    // The activity and the mode as this block read them.
    if (! dynamicsWasActive)
        return;

    // Keyed by the dry input before its level, or by the wet signal itself.
    const juce::dsp::AudioBlock<const float> key (dynamicsSidechain->getIndex() == 0 ? dry : wet);

    switch (lastDynamicsMode)
    {
        case compressorMode:
        {
            const auto& co = compressorDropIn;
            compressor.setParameters (co.threshold->get(), co.ratio->get(), co.attackTime->get() * 0.001,
                                      co.releaseTime->get() * 0.001, co.rmsWindow->get() * 0.001);
            compressor.process (wet, key);
            break;
        }

        case gateMode:
        {
            const auto& ga = gateDropIn;
            gate.setParameters (ga.threshold->get(), ga.reduction->get(), ga.attackTime->get() * 0.001,
                                ga.holdTime->get() * 0.001, ga.releaseTime->get() * 0.001,
                                ga.rmsWindow->get() * 0.001);
            gate.process (wet, key);
            break;
        }

        default: // the reserved modes process nothing
            break;
    }
}

void Tovi3AudioProcessor::feedAnalyzerAndMeters (VantLib::AudioView wet, VantLib::AudioView dry) noexcept
{
    // Counts the block as lost when it does not fit; writes nothing while the analyser is stopped.
    analyzerThread->writeInput (wet);

    const double rate = getSampleRate();
    dryLevelAnalyzer.process (asBuffer (dry), getTotalNumInputChannels(), rate);
    wetLevelAnalyzer.process (asBuffer (wet), getTotalNumOutputChannels(), rate);
}

void Tovi3AudioProcessor::applyLevelStage (VantLib::MultiplicativeGlide& glide,
                                           VantLib::AudioView block) noexcept
{
    if (! glide.isRamping())
    {
        if (glide.getTarget() != 1.0f)
            block.multiplyBy (glide.getTarget());

        return;
    }

    const auto numChannels = block.getNumChannels();

    for (size_t i = 0; i < block.getNumSamples(); ++i)
    {
        const float gain = glide.getNextValue();

        for (size_t c = 0; c < numChannels; ++c)
            block.getChannelPointer (c)[i] *= gain;
    }
}

void Tovi3AudioProcessor::noteImpulseLength()
{
    auto* kernel = mainData->getTransitionProcessor().getCurrentKernel();

    if (kernel == lastKernel)
        return;

    lastKernel = kernel;
    const auto* impulse = kernel != nullptr ? kernel->getConvolution().getImpulse() : nullptr;
    const double rate = kernel != nullptr ? kernel->getSetUp().sampleRate : 0.0;

    impulseSeconds = impulse != nullptr && rate > 0.0 ? impulse->getNumSamples() / rate : 0.0;
}

double Tovi3AudioProcessor::getTailLengthSeconds() const
{
    if (juce::String (getWrapperTypeDescription (wrapperType)) != "VST3")
        return 0.0;

    return impulseSeconds.load() + vst3TailMarginSeconds;
}
