/*
 * Splits the channels into voices, gives each a random gain, sends it through a feedback delay
 * line read at a wandering position and sums the voices back. process cuts the block into chunks
 * that fit the buffers sized by prepare. Within a chunk the gain stage has to finish before the
 * pitch stage, because both build their curves in modulationSignals; the delay lines then
 * overwrite voiceSignals with their output. setParameters moves ramp targets, which the chunks
 * follow sample by sample, and reset settles them.
 */
#include "modulation/RandomModulation.h"

#include "modulation/RampScaling.h"
#include "modulation/TempoSyncTime.h"
#include "platform/VectorOps.h"

#include <cmath>

namespace VantLib
{
using Platform::VectorOps;

namespace
{
constexpr float randomTwoPi = 6.2831855f;

// Shares of the delay line: the feedback delay may take up to 2 s of it, the pitch wander the rest.
constexpr float feedbackDelayShare =
    RandomModulation::maxFeedbackDelaySeconds / RandomModulation::delayLineSeconds;
// This is 0.05 s of 2.05 s, about 0.0244. The two shares add up to 1, so the longest feedback
// delay plus the full wander just fills the line.
constexpr float headroomShare =
    (RandomModulation::delayLineSeconds - RandomModulation::maxFeedbackDelaySeconds) /
    RandomModulation::delayLineSeconds;

// The state-variable filter of the feedback path: a low pass with Q = 0.3.
constexpr float highCutR2 = 3.3333333f;

int halfSecond (double sampleRate) noexcept
{
    return (int) std::floor (0.5 * sampleRate);
}

/** The fourth-order Lagrange interpolation through five samples: newest is the sample at the
    interpolation node -2, the others follow one sample older each, up to node 2; t is the
    position between nodes 0 and 1. */
float interpolate (const float* line, int newest, int length, float t) noexcept
{
    const float tp2 = t + 2.0f, tp1 = t + 1.0f, tm1 = t - 1.0f, tm2 = t - 2.0f;

    // Each weight is 1 at its own node and 0 at the other four, so t = 0 returns the middle
    // sample, two older than newest, unchanged.
    const float weights[5] = {
        tp1 * t * tm1 * tm2 * (1.0f / 24.0f), -tp2 * t * tm1 * tm2 * (1.0f / 6.0f),
        tp2 * tp1 * tm1 * tm2 * 0.25f,        -tp2 * tp1 * t * tm2 * (1.0f / 6.0f),
        tp2 * tp1 * t * tm1 * (1.0f / 24.0f),
    };

    float y = 0.0f;

    if (newest >= 4)
    {
        const float* samples = line + newest;

        for (int x = 0; x < 5; ++x)
            y += weights[x] * samples[-x];
    }
    else
    {
        // Close to the start of the line the older samples lie at its end: newest = 1 and x = 3
        // give index -2, read at length - 2.
        for (int x = 0; x < 5; ++x)
        {
            const int index = newest - x;
            y += weights[x] * line[index < 0 ? index + length : index];
        }
    }

    return y;
}
} // namespace

RandomModulation::RandomModulation()
    : filterSettings (new Filter::Parameters())
{
}

RandomModulation::~RandomModulation() = default;

//==============================================================================
void RandomModulation::prepare (int maxBlockSize, int numChannels, int, double newSampleRate)
{
    sampleRate = newSampleRate;
    preparedChannels = juce::jlimit (0, NoiseModulator::maxVoices, numChannels);
    // Integer division keeps the voices within the noise modulators' limit: 10 channels get 64 /
    // 10 = 6 stages, so 60 voices. Zero channels skip the division.
    maxStagesForChannels =
        preparedChannels > 0 ? std::min (maxStages, NoiseModulator::maxVoices / preparedChannels) : maxStages;
    maxBlock = std::max (1, maxBlockSize);
    const int numVoices = maxStagesForChannels * preparedChannels;

    amplitudeNoise.prepare (sampleRate, maxBlock);
    pitchNoise.prepare (sampleRate, maxBlock);
    pitchScaleSampleRate = sampleRate;

    rampValues.assign ((size_t) maxBlock, 0.0f);
    phases.assign ((size_t) numVoices, 0.0f);

    applyPitchRate (pitchRate);
    pitchNoise.reset();
    pitchScale.setSteps (halfSecond (pitchScaleSampleRate));
    pitchScale.reset();

    modulationSignals.setSize (numVoices, maxBlock);
    voiceSignals.setSize (numVoices, maxBlock);

    maxDelay = (int) ((double) delayLineSeconds * sampleRate);
    // interpolate reaches 4 samples past the longest delay, so the line needs at least maxDelay +
    // 5 slots for a read not to wrap onto newer samples.
    delayLineLength = maxBlock + maxDelay + 5;
    delayLines.setSize (numVoices, delayLineLength);
    delayLines.clear();
    writeIndex = 0;
    feedbackStates.assign ((size_t) numVoices, 0.0f);

    filterSettings->type = Filter::lowPass;

    if ((int) filters.size() != numVoices)
    {
        filters.clear();
        filters.reserve ((size_t) numVoices);

        for (int v = 0; v < numVoices; ++v)
            filters.emplace_back (filterSettings);
    }

    reset (false);
}

void RandomModulation::reset()
{
    // Until a chunk has been processed the lines still hold the zeros written by prepare, so the
    // long clear can be skipped.
    reset (! notYetProcessed);
}

void RandomModulation::reset (bool clearDelayLines) noexcept
{
    amplitudeNoise.reset();
    pitchNoise.reset();

    std::fill (phases.begin(), phases.end(), 0.0f);
    pitchScale.setSteps (halfSecond (pitchScaleSampleRate));
    pitchScale.reset();

    writeIndex = 0;

    if (clearDelayLines)
        delayLines.clear();

    std::fill (feedbackStates.begin(), feedbackStates.end(), 0.0f);

    const int steps = halfSecond (sampleRate);

    for (auto* ramp : {&selfFeedback, &crossFeedback, &pitchDepth, &baseDelay})
    {
        ramp->setSteps (steps);
        ramp->jumpToTarget();
    }

    for (auto* ramp : {&amplitudeDepth, &highCut})
    {
        ramp->setSteps (steps);
        ramp->reset();
    }

    for (auto& filter : filters)
        filter.reset();

    // runDelayLines refreshes the filter while highCut ramps; with the ramp settled here, the
    // filter would otherwise stay on its old frequency.
    updateFilterSettings (highCut.getTarget());
}

void RandomModulation::applyPitchRate (double rate) noexcept
{
    pitchNoise.setCutOff (rate);
    pitchRate = rate;
    // The phase step per unit of noise, 8 * rate / sample rate: 1 Hz at 48000 Hz gives about
    // 0.000167 radians per sample.
    pitchScale.setTarget ((float) (4.0 / pitchScaleSampleRate * rate * 2.0));
}

void RandomModulation::updateFilterSettings (float highCutHz) noexcept
{
    const double frequency = std::min ((double) highCutHz, 0.4999 * sampleRate);
    filterSettings->setCutOffFrequency (sampleRate, frequency, highCutR2);
    filterSettings->K = 0.0f;
}

//==============================================================================
void RandomModulation::setParameters (float stages, float amRateHz, float amDepthPercent, float fmRateHz,
                                      float fmDepthPercent, float feedbackPercent, float crossFeedbackPercent,
                                      float delayTimeMs, bool sync, float noteIndex, float highCutHz,
                                      double tempoBpm) noexcept
{
    const double tempo = tempoBpm > 0.0 ? tempoBpm : 120.0;

    stagesWanted = juce::jlimit (1, maxStages, juce::roundToInt (stages));

    // A rate of 0 would ask for an infinite noise level; the rates' lowest setting is 0.5 Hz.
    amplitudeNoise.setCutOff (std::max (0.5, (double) amRateHz));
    amplitudeDepth.setTarget (amDepthPercent / 100.0f);

    // The floor also keeps 2 * rate at 1 or more below, so a depth of 100 percent cannot exceed
    // headroomShare.
    const double rate = std::max (0.5, (double) fmRateHz);
    applyPitchRate (rate);

    // The peak pitch deviation depends on the depth only: a faster wander moves the delay less.
    pitchDepth.setTarget (
        (float) ((double) (fmDepthPercent / 100.0f) / (2.0 * rate) * (double) headroomShare));

    float self = std::min (feedbackPercent / 100.0f, maxFeedback);
    float cross = std::min (crossFeedbackPercent / 100.0f, maxFeedback);

    // Takes the excess from both in proportion to their size, which keeps their ratio: 0.95 and
    // 0.95 sum to 1.9, the excess is 0.95, and each ends at 0.475.
    if (const float sum = self + cross; sum > maxFeedback)
    {
        const float excess = sum - maxFeedback;
        self = std::max (self - excess * self / sum, 0.0f);
        cross = std::max (cross - excess * cross / sum, 0.0f);
    }

    selfFeedback.setTarget (self);
    crossFeedback.setTarget (cross);

    const int noteValue = juce::jlimit (0, TempoSyncTime::numValues - 1, juce::roundToInt (noteIndex));
    float delaySeconds = sync ? (float) TempoSyncTime::getSeconds (noteValue, tempo) : delayTimeMs / 1000.0f;
    delaySeconds = std::min (delaySeconds, maxFeedbackDelaySeconds);

    if (self > 0.0f || cross > 0.0f)
        delaySeconds = std::max (delaySeconds, minFeedbackDelaySeconds);

    // The wander swings the delay by up to pitchDepth both ways, so with settled ramps a base of
    // at least that much keeps the delay from going negative. This uses the new pitchDepth target
    // and has to follow its update.
    baseDelay.setTarget (
        std::max (pitchDepth.getTarget(), delaySeconds / maxFeedbackDelaySeconds * feedbackDelayShare));
    highCut.setTarget (highCutHz);
}

int RandomModulation::getStages() const noexcept
{
    return std::min (stagesWanted, maxStagesForChannels);
}

//==============================================================================
void RandomModulation::process (juce::dsp::AudioBlock<float> block)
{
    // A loud burst fading in the feedback loop would otherwise spend seconds in denormals.
    juce::ScopedNoDenormals noDenormals;

    const auto numSamples = block.getNumSamples();

    // Also stops an unprepared object here: its maxBlock is still 0, and the loop below would
    // never advance.
    if (preparedChannels == 0)
        return;

    for (size_t start = 0; start < numSamples; start += (size_t) maxBlock)
        processChunk (block.getSubBlock (start, std::min ((size_t) maxBlock, numSamples - start)));
}

void RandomModulation::processChunk (juce::dsp::AudioBlock<float> block) noexcept
{
    notYetProcessed = false;

    const int numChannels = std::min ((int) block.getNumChannels(), preparedChannels);
    const int n = (int) block.getNumSamples();

    if (numChannels == 0)
        return;

    const int stages = getStages();

    // Voices that were idle may still hold audio from when they last ran; it would be heard again
    // unless cleared.
    if (stages > stagesInUse)
        startNewStages (numChannels, stages);

    stagesInUse = stages;
    const int numVoices = stages * numChannels;

    makeVoiceSignals (block, numChannels, numVoices, n);
    makePitchModulation (numVoices, n);
    runDelayLines (numVoices, n);

    auto used = block.getSubsetChannelBlock (0, (size_t) numChannels);
    sumVoices (used, numVoices);
}

void RandomModulation::startNewStages (int numChannels, int newStages) noexcept
{
    for (int stage = stagesInUse; stage < newStages; ++stage)
        for (int c = 0; c < numChannels; ++c)
        {
            // Voices are ordered stage by stage: with two channels, stage 2 owns voices 4 and 5,
            // and voice % numChannels gives the channel back.
            const int voice = numChannels * stage + c;
            feedbackStates[(size_t) voice] = 0.0f;
            delayLines.clear (voice, 0, delayLineLength);
        }
}

void RandomModulation::makeVoiceSignals (const juce::dsp::AudioBlock<float>& block, int numChannels,
                                         int numVoices, int n) noexcept
{
    float* const* modulation = modulationSignals.getArrayOfWritePointers();
    float* const* voices = voiceSignals.getArrayOfWritePointers();

    // At a settled depth of 0 the gain would be exp (0) = 1, so a plain copy gives the same result
    // and saves making the noise.
    if (! amplitudeDepth.isRamping() && amplitudeDepth.getTarget() == 0.0f)
    {
        for (int v = 0; v < numVoices; ++v)
            VectorOps::copy (voices[v], block.getChannelPointer ((size_t) (v % numChannels)), n);

        return;
    }

    amplitudeNoise.process (modulation, numVoices, n);

    scaleByRamp (amplitudeDepth, modulation, numVoices, n, rampValues.data());

    for (int v = 0; v < numVoices; ++v)
    {
        // The exponential turns noise around 0 into a gain around 1 that stays positive: 0.5 gives
        // about 1.65, -0.5 about 0.61.
        VectorOps::exp (modulation[v], n);
        VectorOps::multiply (voices[v], block.getChannelPointer ((size_t) (v % numChannels)), modulation[v],
                             n);
    }
}

void RandomModulation::makePitchModulation (int numVoices, int n) noexcept
{
    float* const* modulation = modulationSignals.getArrayOfWritePointers();
    pitchNoise.process (modulation, numVoices, n);

    // Read before the values are drawn, because drawing them can end the ramp. They are drawn once
    // per sample and reused for each voice; drawing them per voice would advance the ramp too
    // fast.
    const bool scaleRamps = pitchScale.isRamping();
    const float scaleTarget = pitchScale.getTarget();

    if (scaleRamps)
        for (int k = 0; k < n; ++k)
            rampValues[(size_t) k] = pitchScale.getNextValue();

    // Each voice's oscillator advances by the size of its noise: the phase stays in one period,
    // where the sine is exact to single precision.
    for (int v = 0; v < numVoices; ++v)
    {
        float* signal = modulation[v];
        float phase = phases[(size_t) v];

        for (int k = 0; k < n; ++k)
        {
            const float scale = scaleRamps ? rampValues[(size_t) k] : scaleTarget;
            // The absolute value lets the phase run forwards only, so the noise changes the speed
            // of the oscillator and not its direction.
            const float advanced = std::abs (signal[k] * scale) + phase;
            phase = advanced < randomTwoPi ? advanced : std::fmod (advanced, randomTwoPi);
            signal[k] = phase;
        }

        phases[(size_t) v] = phase;
        VectorOps::sin (signal, n);
    }

    // Has to follow the phase loop, because it reuses rampValues as scratch while pitchDepth
    // ramps.
    scaleByRamp (pitchDepth, modulation, numVoices, n, rampValues.data());
}

void RandomModulation::runDelayLines (int numVoices, int n) noexcept
{
    float* const* lines = delayLines.getArrayOfWritePointers();
    const float* const* modulation = modulationSignals.getArrayOfReadPointers();
    float* const* voices = voiceSignals.getArrayOfWritePointers();
    const float longestDelay = (float) maxDelay;
    float* feedback = feedbackStates.data();

    for (int k = 0; k < n; ++k)
    {
        const float self = selfFeedback.getNextValue();
        const float cross = crossFeedback.getNextValue();

        if (highCut.isRamping())
            updateFilterSettings (highCut.getNextValue());

        // The lines are all written before any is read, so every voice gets the feedback of the
        // previous sample. In a single loop the last voice would already see the new value of
        // voice 0.
        for (int v = 0; v < numVoices; ++v)
        {
            // Cross feedback forms a ring: with three voices, 0 hears 1, 1 hears 2 and 2 hears 0.
            // A lone voice hears itself.
            const int next = v + 1 == numVoices ? 0 : v + 1;
            lines[v][writeIndex] = voices[v][k] + self * feedback[v] + cross * feedback[next];
        }

        const int newest = writeIndex;
        writeIndex = writeIndex + 1 == delayLineLength ? 0 : writeIndex + 1;
        const float base = baseDelay.getNextValue();

        for (int v = 0; v < numVoices; ++v)
        {
            const float delay = (modulation[v][k] + base) * longestDelay;
            const float whole = std::trunc (delay);
            // The clamp keeps the read inside the line, and since samples is below
            // delayLineLength, adding the length once is enough to wrap it.
            const int samples = (int) juce::jlimit (0.0f, longestDelay, whole);

            int from = newest - samples;

            if (from < 0)
                from += delayLineLength;

            // Reads the line delay + 2 samples behind the newest one.
            const float y = interpolate (lines[v], from, delayLineLength, delay - whole);
            voices[v][k] = y;
            // The high cut shapes what goes back into the lines, while the output keeps the
            // unfiltered y.
            feedback[v] = filters[(size_t) v].processSample (y);
        }
    }
}

void RandomModulation::sumVoices (juce::dsp::AudioBlock<float>& block, int numVoices) noexcept
{
    const int numChannels = (int) block.getNumChannels();
    const int n = (int) block.getNumSamples();
    const float* const* voices = voiceSignals.getArrayOfReadPointers();

    for (int c = 0; c < numChannels; ++c)
        VectorOps::copy (block.getChannelPointer ((size_t) c), voices[c], n);

    for (int v = numChannels; v < numVoices; ++v)
        VectorOps::add (block.getChannelPointer ((size_t) (v % numChannels)), voices[v], n);

    // Keeps the loudness of unrelated voices roughly constant as stages are added: four stages are
    // scaled by 0.5.
    block.multiplyBy (1.0f / std::sqrt ((float) stagesInUse));
}

} // namespace VantLib
