// The road of one host audio block through the processor base. Everything here runs on the
// audio thread, inside the host's callback lock: nothing allocates, locks, waits or throws once
// prepared. A changed input layout is prepared for on the message thread; until then the road
// is silent.

#include "framework/VantAudioProcessor.h"

#include <cmath>
#include <type_traits>

namespace VantLib
{
namespace
{
constexpr double largestFreeRunningPpqPosition = 2147483647.0;

/** The events of source in [start, start + length), moved to start at 0. */
void copyMidiRange (const juce::MidiBuffer& source, juce::MidiBuffer& destination, int start, int length)
{
    destination.clear();

    for (const auto metadata : source)
        if (metadata.samplePosition >= start && metadata.samplePosition < start + length)
            destination.addEvent (metadata.data, metadata.numBytes, metadata.samplePosition - start);
}

/** A view on samples [start, start + length) of every channel: no copy, and no allocation for
    fewer than 32 channels. */
template <typename SampleType>
juce::AudioBuffer<SampleType> viewOf (juce::AudioBuffer<SampleType>& buffer, int start, int length)
{
    return juce::AudioBuffer<SampleType> (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start,
                                          length);
}
} // namespace

//==============================================================================
void VantAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    processBlockOfPrecision (buffer, midi);
}

void VantAudioProcessor::processBlock (juce::AudioBuffer<double>& buffer, juce::MidiBuffer& midi)
{
    processBlockOfPrecision (buffer, midi);
}

void VantAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    processBypassedOfPrecision (buffer);
}

void VantAudioProcessor::processBlockBypassed (juce::AudioBuffer<double>& buffer, juce::MidiBuffer&)
{
    processBypassedOfPrecision (buffer);
}

template <typename SampleType>
void VantAudioProcessor::processBlockOfPrecision (juce::AudioBuffer<SampleType>& buffer,
                                                  juce::MidiBuffer& midi)
{
    const int numSamples = buffer.getNumSamples();
    hostCalled = true;

    if (numSamples <= 0)
        return;

    // A suspension may be replacing what the road uses (a preparation): touch nothing.
    if (processingSuspended || ! followChannelConfiguration() || preparationFailed)
    {
        buffer.clear();
        return;
    }

    const juce::ScopedNoDenormals noDenormals;

    if (readsPlayHead)
        readPlayHead (numSamples);

    const bool bypassed = isBypassed();
    const bool blockWasDelayed = feedBypassDelay (buffer, bypassed);

    if constexpr (std::is_same_v<SampleType, float>)
        feedAuxSends (buffer);

    hasProcessedAudio = true;
    blockArrived = true;

    processJobsAndPieces (buffer, midi);

    if (bypassed)
        outputBypassDelay (buffer, blockWasDelayed);
}

bool VantAudioProcessor::followChannelConfiguration()
{
    const int mainInputs = getChannelCountOfBus (true, 0);
    const int secondInputs = getChannelCountOfBus (true, 1);

    if (mainInputs == lastMainInputChannelCount && secondInputs == lastSecondInputChannelCount)
        return true;

    if (mainInputs != announcedMainInputChannelCount || secondInputs != announcedSecondInputChannelCount)
    {
        addMessage ("The channel configuration has changed.");
        announcedMainInputChannelCount = mainInputs;
        announcedSecondInputChannelCount = secondInputs;
    }

    if (! prepared && ! preparationFailed)
        return true;

    // Preparing builds kernels, reads files, allocates and takes locks that other threads hold
    // while they wait for this one: the message thread does it (the control thread passes the
    // request on), and the road stays silent until the recorded layout is the host's again.
    preparationRequested = true;
    return false;
}

void VantAudioProcessor::readPlayHead (int numSamples)
{
    juce::Optional<double> hostPpqPosition;

    if (auto* head = getPlayHead())
    {
        if (const auto position = head->getPosition())
        {
            // Only what the host gives replaces the record.
            auto& info = positionInfo;

            if (const auto bpm = position->getBpm())
                info.bpm = *bpm;

            if (const auto signature = position->getTimeSignature())
            {
                info.timeSigNumerator = signature->numerator;
                info.timeSigDenominator = signature->denominator;
            }

            if (const auto samples = position->getTimeInSamples())
                info.timeInSamples = *samples;

            if (const auto seconds = position->getTimeInSeconds())
                info.timeInSeconds = *seconds;

            if (const auto origin = position->getEditOriginTime())
                info.editOriginTime = *origin;

            if (const auto barStart = position->getPpqPositionOfLastBarStart())
                info.ppqPositionOfLastBarStart = *barStart;

            if (const auto frameRate = position->getFrameRate())
                info.frameRate = *frameRate;

            if (const auto loop = position->getLoopPoints())
            {
                info.ppqLoopStart = loop->ppqStart;
                info.ppqLoopEnd = loop->ppqEnd;
            }

            info.isPlaying = position->getIsPlaying();
            info.isRecording = position->getIsRecording();
            info.isLooping = position->getIsLooping();

            hostPpqPosition = position->getPpqPosition();

            if (hostPpqPosition)
                info.ppqPosition = *hostPpqPosition;
        }
    }

    if (! (positionInfo.bpm > 0.0))
        positionInfo.bpm = 120.0;

    // A host that gives no position, or stands still, gets a position that runs on by itself,
    // block by block, so that tempo-synced modulation keeps moving.
    const bool hostMoved = hostPpqPosition && *hostPpqPosition != lastHostPpqPosition;
    const double sampleRate = getSampleRate();

    if (! hostMoved && sampleRate > 0.0)
    {
        const double samplesPerQuarterNote = sampleRate * 60.0 / positionInfo.bpm;
        freeRunningPpqPosition = std::fmod (freeRunningPpqPosition + numSamples / samplesPerQuarterNote,
                                            largestFreeRunningPpqPosition);
        positionInfo.ppqPosition = freeRunningPpqPosition;
    }

    if (hostPpqPosition)
        lastHostPpqPosition = *hostPpqPosition;
}

bool VantAudioProcessor::isBypassed() const
{
    return bypassParameter != nullptr && bypassParameter->getValue() >= 0.5f;
}

//==============================================================================
template <typename SampleType>
bool VantAudioProcessor::feedBypassDelay (const juce::AudioBuffer<SampleType>& buffer, bool bypassed)
{
    auto* fifo = getBypassDelayFifo<SampleType>().get();

    if (fifo == nullptr || ! fifo->write (typename AudioSampleFIFO<SampleType>::SourceBlock (buffer)))
        return false;

    // Fed while not bypassed as well, keeping the latest latency-long stretch of input, so
    // switching bypass on needs no warm-up.
    if (! bypassed)
        fifo->discard (buffer.getNumSamples());

    return true;
}

template <typename SampleType>
void VantAudioProcessor::outputBypassDelay (juce::AudioBuffer<SampleType>& buffer, bool blockWasDelayed)
{
    auto* fifo = getBypassDelayFifo<SampleType>().get();

    if (fifo == nullptr)
        return;

    if (blockWasDelayed)
    {
        fifo->read (typename AudioSampleFIFO<SampleType>::DestinationBlock (buffer));
    }
    else
    {
        // A block too large for the delay: silence, never the product's (wet) output, and the
        // delay keeps its latency-long content instead of draining, so later blocks still come
        // out delayed by exactly the latency.
        for (int channel = 0; channel < juce::jmin (fifo->getNumChannels(), buffer.getNumChannels());
             ++channel)
            buffer.clear (channel, 0, buffer.getNumSamples());
    }

    fillExtraOutputChannels (buffer);
}

template <typename SampleType>
void VantAudioProcessor::processBypassedOfPrecision (juce::AudioBuffer<SampleType>& buffer)
{
    const juce::ScopedNoDenormals noDenormals;

    if (auto* fifo = getBypassDelayFifo<SampleType>().get())
        if (fifo->write (typename AudioSampleFIFO<SampleType>::SourceBlock (buffer)))
            fifo->read (typename AudioSampleFIFO<SampleType>::DestinationBlock (buffer));

    fillExtraOutputChannels (buffer);
}

void VantAudioProcessor::fillExtraOutputChannels (juce::AudioBuffer<float>& buffer)
{
    fillExtraOutputChannelsOfPrecision (buffer);
}

void VantAudioProcessor::fillExtraOutputChannels (juce::AudioBuffer<double>& buffer)
{
    fillExtraOutputChannelsOfPrecision (buffer);
}

template <typename SampleType>
void VantAudioProcessor::fillExtraOutputChannelsOfPrecision (juce::AudioBuffer<SampleType>& buffer)
{
    if (buffer.hasBeenCleared())
        return;

    const int firstExtra = getChannelCountOfBus (true, 0);
    const int numOutputs = juce::jmin (getTotalNumOutputChannels(), buffer.getNumChannels());
    const bool duplicates =
        firstExtra > 0 && firstExtra <= buffer.getNumChannels() && duplicatesInputToExtraOutputs();

    // A copy (not a sum) of the delayed input: whatever the product wrote there must not leak
    // through bypass.
    for (int channel = firstExtra; channel < numOutputs; ++channel)
    {
        if (duplicates)
            buffer.copyFrom (channel, 0, buffer, firstExtra - 1, 0, buffer.getNumSamples());
        else
            buffer.clear (channel, 0, buffer.getNumSamples());
    }
}

void VantAudioProcessor::feedAuxSends (const juce::AudioBuffer<float>& buffer)
{
    // The host holds the callback lock around the block, under which the send is replaced.
    if (auto* send = activeAuxSend.get())
        send->feed (buffer);
}

//==============================================================================
template <typename SampleType>
void VantAudioProcessor::processJobsAndPieces (juce::AudioBuffer<SampleType>& buffer, juce::MidiBuffer& midi)
{
    const int numSamples = buffer.getNumSamples();
    int position = 0;
    int remaining = numSamples;

    const auto popJob = [this]
    {
        Job* job = nullptr;
        jobFifo.pop (job);
        return job;
    };

    if (currentJob == nullptr)
        currentJob.reset (popJob());

    // The block is cut where a job falls due; jobs due at the same position run in queue order.
    while (currentJob != nullptr && remaining > 0)
    {
        while (currentJob->dueSamples > 0 && remaining > 0)
        {
            const int length = juce::jmin (currentJob->dueSamples, remaining);
            processPiece (buffer, position, length, midi);
            position += length;
            currentJob->dueSamples -= length;
            remaining -= length;
        }

        if (currentJob->dueSamples > 0)
            break;

        currentJob->execute();

        // Deleting (or pooling) it could take a lock: the control thread or the next producer
        // does that.
        const bool returned = finishedJobs.push (currentJob.release());
        jassert (returned);
        juce::ignoreUnused (returned);
        currentJob.reset (popJob());
    }

    if (remaining > 0)
        processPiece (buffer, position, remaining, midi);
}

template <typename SampleType>
void VantAudioProcessor::processPiece (juce::AudioBuffer<SampleType>& buffer, int start, int length,
                                       juce::MidiBuffer& hostMidi)
{
    auto& midi = hostMidi.isEmpty() ? hostMidi : subBlockMidi;

    if (! hostMidi.isEmpty())
        copyMidiRange (hostMidi, subBlockMidi, start, length);

    if (start == 0 && length == buffer.getNumSamples())
    {
        processBlockInternal (buffer, midi);
        return;
    }

    auto piece = viewOf (buffer, start, length);
    processBlockInternal (piece, midi);
}

template <typename SampleType>
void VantAudioProcessor::processBlockInternal (juce::AudioBuffer<SampleType>& piece, juce::MidiBuffer& midi)
{
    editorAttached = editorCount.load() > 0;

    if (isSuspended())
    {
        if (! piece.hasBeenCleared())
            piece.clear();

        return;
    }

    const int midiDelay = getMidiDelaySamples();

    if (midiDelay > 0)
        delayMidi (midi, piece.getNumSamples(), midiDelay);

    if (splitsBlockAtMidiEvents() && ! midi.isEmpty())
        processSubBlockSplitAtMidi (piece, midi);
    else
        processSubBlockOfPrecision (piece, midi);

    applyOutputRamp (piece);

    // The caller gets its buffer back empty; the delivered events wait in midiDelayIncoming
    // until the next piece clears it.
    if (midiDelay > 0)
        midi.swapWith (midiDelayIncoming);
}

void VantAudioProcessor::delayMidi (juce::MidiBuffer& midi, int numSamples, int delaySamples)
{
    // Only swaps and adds into reserved buffers: no allocation while the traffic fits.
    midiDelayCarried.swapWith (midiDelayNext);
    midiDelayNext.clear();
    midiDelayIncoming.clear();
    midiDelayIncoming.swapWith (midi);

    const auto place = [&] (const juce::MidiMessageMetadata& event, int position)
    {
        if (position < numSamples)
            midi.addEvent (event.data, event.numBytes, position);
        else
            midiDelayNext.addEvent (event.data, event.numBytes, position - numSamples);
    };

    for (const auto event : midiDelayCarried)
        place (event, event.samplePosition);

    for (const auto event : midiDelayIncoming)
        place (event, event.samplePosition + delaySamples);

    midiDelayIncoming.clear();
}

template <typename SampleType>
void VantAudioProcessor::processSubBlockSplitAtMidi (juce::AudioBuffer<SampleType>& piece,
                                                     juce::MidiBuffer& midi)
{
    // Each sub-piece starts at an event position and receives, at its sample 0, every event of
    // that position.
    const int numSamples = piece.getNumSamples();
    int start = 0;
    splitMidiCurrent.clear();

    for (const auto event : midi)
    {
        const int position = juce::jlimit (0, numSamples - 1, event.samplePosition);

        if (position > start)
        {
            auto subPiece = viewOf (piece, start, position - start);
            processSubBlockOfPrecision (subPiece, splitMidiCurrent);
            splitMidiCurrent.clear();
            start = position;
        }

        splitMidiCurrent.addEvent (event.data, event.numBytes, 0);
    }

    auto lastSubPiece = viewOf (piece, start, numSamples - start);
    processSubBlockOfPrecision (lastSubPiece, splitMidiCurrent);
}

template <typename SampleType>
void VantAudioProcessor::applyOutputRamp (juce::AudioBuffer<SampleType>& piece)
{
    const int numSamples = piece.getNumSamples();
    const int remainingAtStart = rampRemaining;

    if (remainingAtStart <= 0)
    {
        const auto level = static_cast<SampleType> (rampStartLevel);

        if (level == SampleType (0))
        {
            if (! piece.hasBeenCleared())
                piece.clear();
        }
        else
        {
            piece.applyGain (level);
        }

        return;
    }

    const int length = juce::jmax (rampLength, 1);
    const auto start = static_cast<SampleType> (rampStartLevel);
    const auto target = static_cast<SampleType> (rampTargetLevel);
    const int rampedSamples = juce::jmin (remainingAtStart, numSamples);

    for (int channel = 0; channel < piece.getNumChannels(); ++channel)
    {
        auto* samples = piece.getWritePointer (channel);

        for (int j = 0; j < rampedSamples; ++j)
            samples[j] *= start + (target - start) * static_cast<SampleType> (length - remainingAtStart + j) /
                                      static_cast<SampleType> (length);
    }

    rampRemaining = remainingAtStart - rampedSamples;

    if (rampRemaining <= 0)
    {
        rampStartLevel = rampTargetLevel;
        rampRemaining = 0;
    }

    if (remainingAtStart < numSamples)
        for (int channel = 0; channel < piece.getNumChannels(); ++channel)
            piece.applyGain (channel, rampedSamples, numSamples - rampedSamples, target);
}

void VantAudioProcessor::processSubBlockOfPrecision (juce::AudioBuffer<float>& piece, juce::MidiBuffer& midi)
{
    processSubBlock (piece, midi);
}

void VantAudioProcessor::processSubBlockOfPrecision (juce::AudioBuffer<double>& piece, juce::MidiBuffer& midi)
{
    processSubBlockDouble (piece, midi);
}

} // namespace VantLib
