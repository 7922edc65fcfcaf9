#pragma once

#include "modulation/LinearRamp.h"
#include "modulation/Modulation.h"
#include "modulation/MultiplicativeRamp.h"
#include "modulation/NoiseModulator.h"
#include "modulation/vant_StateVariableFilter.h"

#include <vector>

namespace VantLib
{

/** Random pitch and amplitude modulation of the reverb.

    Every channel is split into voices, one per stage. Each voice gets a randomly wandering gain
    and runs through a delay line whose length wanders randomly (a wandering pitch), with self
    feedback, cross feedback into the next voice and a high cut in the feedback path; the voices
    of a channel are summed back and scaled by 1 / sqrt (stages).

    The noise low pass has 64 channels, so stages x channels stay within 64: with more than eight
    channels the stages are limited to 64 / channels.
*/
class RandomModulation : public Modulation
{
public:
    static constexpr int maxStages = 8;

    RandomModulation();
    ~RandomModulation() override;

    /** Build thread: sizes everything for the channels (at most 64) and for blocks of up to
        maxBlockSize samples. The compensation delay is not used. */
    void prepare (int maxBlockSize, int numChannels, int compensationDelaySamples,
                  double sampleRate) override;

    /** Settles every ramp on its target; clears the delay lines only once audio has passed. */
    void reset() override;

    /** Modulates the block in place: at most the prepared channels (others pass unchanged),
        any length. */
    void process (juce::dsp::AudioBlock<float> block) override;

    bool needsCompensationDelay() const override { return true; }

    /** Audio thread, between blocks: the user's settings (percentages, Hz, ms). Stages are
        rounded and kept in 1..8, the note in 0..21, each feedback at most 0.95 and both together
        at most 0.95, the delay in 0.001..2 s while there is feedback (at most 2 s without), the
        modulation rates at least 0.5 Hz; a tempo of 0 or below counts as 120 beats per minute. */
    void setParameters (float stages, float amRateHz, float amDepthPercent, float fmRateHz,
                        float fmDepthPercent, float feedbackPercent, float crossFeedbackPercent,
                        float delayTimeMs, bool sync, float noteIndex, float highCutHz,
                        double tempoBpm) noexcept;

    /** The stages the next block runs with. */
    int getStages() const noexcept;
    int getMaxStages() const noexcept { return maxStagesForChannels; }
    int getPreparedChannels() const noexcept { return preparedChannels; }
    float getSelfFeedback() const noexcept { return selfFeedback.getTarget(); }
    float getCrossFeedback() const noexcept { return crossFeedback.getTarget(); }

    /** The feedback delay as a fraction of the delay line: delay in seconds / 2.05. */
    float getBaseDelay() const noexcept { return baseDelay.getTarget(); }

    static constexpr float maxFeedbackDelaySeconds = 2.0f;
    static constexpr float minFeedbackDelaySeconds = 0.001f;
    static constexpr float delayLineSeconds = 2.05f;
    static constexpr float maxFeedback = 0.95f;

private:
    using Filter = juce::dsp::vant_StateVariableFilter<float>;

    void reset (bool clearDelayLines) noexcept;
    void applyPitchRate (double rate) noexcept;
    void updateFilterSettings (float highCutHz) noexcept;
    void processChunk (juce::dsp::AudioBlock<float> block) noexcept;
    void startNewStages (int numChannels, int newStages) noexcept;
    void makeVoiceSignals (const juce::dsp::AudioBlock<float>& block, int numChannels, int numVoices,
                           int n) noexcept;
    void makePitchModulation (int numVoices, int n) noexcept;
    void runDelayLines (int numVoices, int n) noexcept;
    void sumVoices (juce::dsp::AudioBlock<float>& block, int numVoices) noexcept;

    bool notYetProcessed = true;
    double sampleRate = 48000.0;
    int preparedChannels = 0;
    int maxStagesForChannels = maxStages;
    int maxBlock = 0;

    juce::AudioBuffer<float> modulationSignals, voiceSignals;
    MultiplicativeRamp amplitudeDepth;
    LinearRamp selfFeedback, crossFeedback, pitchDepth, baseDelay;
    MultiplicativeRamp highCut;
    int stagesInUse = 1, stagesWanted = 1;
    NoiseModulator amplitudeNoise, pitchNoise;
    std::vector<float> phases;
    std::vector<float> rampValues;
    double pitchRate = 1.0;
    MultiplicativeRamp pitchScale;
    double pitchScaleSampleRate = 1.0;

    juce::AudioBuffer<float> delayLines;
    int delayLineLength = 0;
    int writeIndex = 0;
    int maxDelay = 0;
    std::vector<float> feedbackStates;
    Filter::Parameters::Ptr filterSettings;
    std::vector<Filter> filters;
};

} // namespace VantLib
