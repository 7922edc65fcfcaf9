#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace ToviHost
{

/** How a render drives the plug-in. */
struct RenderSettings
{
    double sampleRate = 48000.0;

    /** The block size the plug-in is prepared for; every block is this long (the last one may be
        shorter) unless randomBlocks is set. */
    int blockSize = 512;

    /** Blocks of 1 to blockSize samples, drawn from seed. */
    bool randomBlocks = false;
    juce::uint32 seed = 1;

    /** Offline by default: the plug-in may take the time it needs. */
    bool realtime = false;

    /** The play head: a transport that plays from 0 at this tempo in 4/4. */
    double bpm = 120.0;

    /** Silence rendered after the input, so that the tail is heard. */
    double tailSeconds = 0.0;

    /** Above 0: the tail ends early, at the end of the first block after which the last
        tailWindowSeconds of output lie this many decibels or more below the output's peak. */
    double tailFloorDecibels = 0.0;

    static constexpr double tailWindowSeconds = 0.1;
};

/** What a render cost: CPU time of the rendering thread per second of audio, and the longest
    single call against the duration of the block it processed. */
struct RenderStatistics
{
    double audioSeconds = 0.0;
    double cpuSeconds = 0.0;
    double longestCallSeconds = 0.0;
    double longestCallBlockSeconds = 0.0;

    juce::String describe() const;
};

/** Prepares the plug-in for the settings, runs the input (then the tail) through it block by
    block and returns its output channels, as long as what was rendered. Input channels the
    plug-in has but the signal lacks repeat the signal's last channel. The plug-in's bus layout
    is left as it is. */
juce::AudioBuffer<float> render (juce::AudioProcessor& plugin, const juce::AudioBuffer<float>& input,
                                 const RenderSettings& settings, RenderStatistics& statistics);

/** The built-in test signal: seeded plucked notes and clicks over activeSeconds, fading out
    over its last quarter, then silenceSeconds of silence. */
juce::AudioBuffer<float> makeTestSignal (double sampleRate, int numChannels, juce::uint32 seed,
                                         double activeSeconds, double silenceSeconds);

} // namespace ToviHost
