// Preparation, reset and the per-block hook of the reverb processor.

#include "reverb/Tovi3AudioProcessor.h"

#include <cmath>

namespace
{
/** Routing layouts for a mono input on a fresh instance. */
constexpr int monoToMonoLayout = 1000;
constexpr int monoToStereoLayout = 2000;

/** What a VST3 host is told beyond the impulse, so that it keeps calling while the tail rings. */
constexpr double vst3TailMarginSeconds = 2.0;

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

    followMonoInputOfFreshInstance();
    mainData->prepareToPlay();

    pieceSize = juce::jmax (1, juce::jmin (maxBlockSize, getBlockSize()));
    const int numChannels = juce::jmax (getTotalNumInputChannels(), getTotalNumOutputChannels());
    inputBuffer.ensureSize (numChannels, pieceSize);
    wetBuffer.ensureSize (numChannels, pieceSize);
    equalizer->prepare (pieceSize, getTotalNumOutputChannels(), rate);

    noteImpulseLength();
}

void Tovi3AudioProcessor::followMonoInputOfFreshInstance()
{
    if (! isStateFresh() || getChannelCountOfBus (true, 0) != 1 || getBusCount (false) == 0)
        return;

    const int numOutputs = getChannelCountOfBus (false, 0);

    if (numOutputs != 1 && numOutputs != 2)
        return;

    mainData->setChannelLayout (numOutputs == 2 ? monoToStereoLayout : monoToMonoLayout, true,
                                getEditorCount() > 0);
    storeDefaultState();
}

void Tovi3AudioProcessor::resetEngine()
{
    mainData->getTransitionProcessor().jumpToPendingKernel();
    equalizer->jumpToPendingKernels();
    noteImpulseLength();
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

    const auto input = inputBuffer.backup (host.getSubsetChannelBlock (0, (size_t) numInputs));
    auto wet = wetBuffer.getBlock (numOutputs, numSamples);
    mainData->processBlock (wet, &input);
    noteImpulseLength();

    // Back on after a bypass, the bands start from a cleared state instead of a stale fade.
    const bool eqActive = ! equalizerBypass->get();

    if (eqActive && ! eqWasActive)
        equalizer->jumpToPendingKernels();

    eqWasActive = eqActive;

    if (eqActive)
        equalizer->processBlock (numOutputs, wet);

    // Outputs beyond the inputs carry the last input as their dry signal.
    for (int c = numInputs; c < numOutputs && numInputs > 0; ++c)
        host.getSingleChannelBlock ((size_t) c)
            .copyFrom (host.getSingleChannelBlock ((size_t) numInputs - 1));

    host.getSubsetChannelBlock (0, (size_t) numOutputs).add (wet);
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
