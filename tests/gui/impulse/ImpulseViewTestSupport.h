#pragma once

// What the impulse view tests share: a convolution model with generated impulses, and the display
// renderer over it with a way to wait for its passes.

#include "gui/impulse/ConvolutionPluginGUIIRRender.h"

#include "kernel/ConvolutionTestProcessor.h"
#include "support/ChangeCounter.h"
#include "support/MessageLoop.h"
#include "support/WaveFileWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

namespace tovi::test::impulse_views
{

constexpr double modelSampleRate = 48000.0;

/** Seeded noise in [-1, 1) that decays by 60 dB a second; the same samples on every run. */
inline float decayingNoise (int channel, int i)
{
    const auto hash = (juce::uint32) (i * 2654435761u) ^ (juce::uint32) ((channel + 1) * 40503u);
    const auto noise = (float) (hash % 20001u) / 10000.0f - 1.0f;
    return noise * std::pow (10.0f, -3.0f * (float) i / (float) modelSampleRate);
}

/** A convolution model at 48 kHz, stereo in and out, its processor not prepared (no audio
    kernels): only the display builds run. */
struct ImpulseModel
{
    ImpulseModel() { processor.setRateAndBufferSizeDetails (modelSampleRate, 512); }

    /** A 32-bit float WAV file in the user's impulse folder. */
    juce::File writeImpulse (const juce::String& name, int numChannels, int numSamples,
                             const std::function<float (int, int)>& sample = decayingNoise,
                             double rate = modelSampleRate)
    {
        const auto file = processor.userFile (name);
        EXPECT_TRUE (writeFloatWave (file, numChannels, numSamples, rate, sample));
        return file;
    }

    /** Loads the file as the user would (the routing follows its channels) and delivers the
        model's change messages. */
    void load (const juce::File& file)
    {
        mainData.loadImpulseFiles ({file.getFullPathName()});
        EXPECT_TRUE (drainPendingMessages());
    }

    /** Two seconds of decaying noise, two channels. */
    void loadStereoNoise() { load (writeImpulse ("Room stereo.wav", 2, 2 * (int) modelSampleRate)); }

    /** A true-stereo set: four channels of decaying noise, routed as true stereo. */
    void loadTrueStereoNoise() { load (writeImpulse ("Hall true stereo.wav", 4, 2 * (int) modelSampleRate)); }

    ConvolutionTestProcessor processor;
    CountingMainData& mainData = processor.mainData;
};

/** The model with its renderer, started after the impulse was loaded. The renderer's builds cause
    no change of what it watches, so after a publication it waits until something changes: a
    test's change then leads to exactly one pass of its thread. */
struct RenderedModel : ImpulseModel
{
    /** Starts the renderer and waits for its first pass (its first picture). */
    void startRenderer()
    {
        renderer = std::make_unique<VantLib::ConvolutionPluginGUIIRRender> (mainData);
        publications = std::make_unique<ChangeCounter> (*renderer);
        ASSERT_TRUE (waitForPasses (1));
    }

    /** Runs the change, delivers its messages and waits for the thread's next pass; then delivers
        what that pass published. */
    bool afterPass (const std::function<void()>& change)
    {
        const int before = renderer->getNumPasses();
        change();
        return drainPendingMessages() && waitForPasses (before + 1);
    }

    /** Wakes the thread without a change and waits for the pass. */
    bool wakeWithoutChange()
    {
        return afterPass ([this] { renderer->notify(); });
    }

    bool waitForPasses (int count)
    {
        return pumpMessagesUntil ([&] { return renderer->getNumPasses() >= count; }, 20000) &&
               drainPendingMessages();
    }

    /** Destroys the renderer (and its counter). */
    void stopRenderer()
    {
        publications.reset();
        renderer.reset();
    }

    int builds() const { return mainData.builds.load(); }

    ~RenderedModel() { stopRenderer(); }

    std::unique_ptr<VantLib::ConvolutionPluginGUIIRRender> renderer;
    std::unique_ptr<ChangeCounter> publications;
};

} // namespace tovi::test::impulse_views
