/*
 * Checks what the audio callback passes on to the spectrum analyser and the level meters.
 * Rendering feeds them only after editorOpened; then the wet signal goes into the analyser's FIFO,
 * and the dry and wet meters take their levels. Most tests that look at the FIFO build the
 * analyser without starting its thread, so the samples stay there to be counted or read. The last
 * test also runs the thread, and checks that feeding is fit for the realtime thread in both
 * states.
 */
#include "reverb/ChainTestSupport.h"

#include "support/RealtimeGuard.h"

#include <gtest/gtest.h>

#include <cmath>

using tovi::test::IdentityReverb;
using tovi::test::ReverbUnderTest;
using tovi::test::setPlain;

namespace
{
constexpr double analyzerFeedSampleRate = 48000.0;
constexpr int analyzerFeedBlockSize = 512;

/** The analyser's FIFO: 131072 slots, one of which always stays free. */
constexpr int fifoCapacitySamples = 131071;

/** A full-scale sine of 1 kHz on every channel. */
juce::AudioBuffer<float> fullScaleSine (int length)
{
    // One period is 48 samples and sample 12 falls on the crest, so even a single block of 512
    // contains the full peak of 1.
    return tovi::test::makeSignal (2, length,
                                   [] (int i) {
                                       return (float) std::sin (2.0 * juce::MathConstants<double>::pi *
                                                                1000.0 * i / analyzerFeedSampleRate);
                                   });
}

/** Takes every waiting sample out of the analyser's FIFO (its thread is not running). */
juce::AudioBuffer<float> readFifo (ReverbUnderTest& processor)
{
    // With the analyser's thread running there would be a second reader, and samples could be
    // missing here.
    auto* fifo = processor.getAnalyzerThread().getInputFifo();
    juce::AudioBuffer<float> samples (fifo->getNumChannels(), fifo->getNumReady());
    samples.clear();
    fifo->read (juce::dsp::AudioBlock<float> (samples));
    return samples;
}

/** The analyser built for the prepared rate, as an editor does, without starting its thread.
    Called inside ASSERT_NO_FATAL_FAILURE: the tests read its input FIFO next. */
void buildAnalyzer (ReverbUnderTest& processor)
{
    ASSERT_TRUE (processor.getAnalyzerThread().buildAnalyzer());
    ASSERT_NE (processor.getAnalyzerThread().getInputFifo(), nullptr);
}
} // namespace

TEST (AnalyzerFeed, withoutAnOpenEditorNeitherTheAnalyserNorTheMetersAreFed)
{
    IdentityReverb reverb (analyzerFeedSampleRate, analyzerFeedBlockSize);
    ASSERT_NO_FATAL_FAILURE (buildAnalyzer (*reverb));
    const auto input = fullScaleSine (analyzerFeedBlockSize);

    // 1000 blocks are 512000 samples, far more than the FIFO holds. Zero waiting and zero lost
    // together therefore show that no write was even tried.
    for (int i = 0; i < 1000; ++i)
        tovi::test::renderInBlocks (*reverb, input, analyzerFeedBlockSize);

    EXPECT_EQ (reverb->getAnalyzerThread().getNumWaitingSamples(), 0);
    EXPECT_EQ (reverb->getAnalyzerThread().getLostBlockCount(), 0);

    for (const auto* meter : {&reverb->getDryLevelAnalyzer(), &reverb->getWetLevelAnalyzer()})
    {
        EXPECT_EQ (meter->getNumChannelsInLastBlock(), 0);
        EXPECT_EQ (meter->getPeak (0), 0.0f);
        EXPECT_EQ (meter->getMeanSquare (1), 0.0f);
    }
}

TEST (AnalyzerFeed, withAnOpenEditorTheAnalyserReceivesTheWetSignal)
{
    struct Case
    {
        const char* what;
        const char* switchedOff;
        bool analyserHearsTheOutput;
    };

    // With the dry signal off the output is the wet signal alone; with the wet signal off the
    // output is dry and the analyser must hear nothing.
    const Case cases[] = {{"dry signal off", "DRYONOFF", true}, {"wet signal off", "WETONOFF", false}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // These parameters work in reverse: the value 1 switches the signal off.
        IdentityReverb reverb (analyzerFeedSampleRate, analyzerFeedBlockSize,
                               [&] (ReverbUnderTest& p) { setPlain (p, c.switchedOff, 1.0f); });
        ASSERT_NO_FATAL_FAILURE (buildAnalyzer (*reverb));
        // Has to come before rendering, because blocks processed without an open editor never
        // reach the FIFO.
        reverb->editorOpened();

        const auto output = tovi::test::renderInBlocks (*reverb, fullScaleSine (8 * analyzerFeedBlockSize),
                                                        analyzerFeedBlockSize);
        const auto analysed = readFifo (*reverb);
        ASSERT_EQ (analysed.getNumSamples(), 8 * analyzerFeedBlockSize);
        // Rules out a silent output, which would match a silent analyser signal and let the first
        // case pass without proof.
        ASSERT_GT (output.getMagnitude (0, 8 * analyzerFeedBlockSize), 0.1f);

        for (int channel = 0; channel < 2; ++channel)
        {
            float largest = 0.0f;

            for (int i = 0; i < analysed.getNumSamples(); ++i)
            {
                // The comparison is exact: the analyser must get the very samples of the output,
                // or pure zeros when the wet signal is off.
                const float expected = c.analyserHearsTheOutput ? output.getSample (channel, i) : 0.0f;
                largest = juce::jmax (largest, std::abs (analysed.getSample (channel, i) - expected));
            }

            EXPECT_EQ (largest, 0.0f) << "channel " << channel;
        }

        EXPECT_EQ (reverb->getAnalyzerThread().getLostBlockCount(), 0);
    }
}

TEST (AnalyzerFeed, aFullFifoDropsWholeBlocksAndCountsThem)
{
    IdentityReverb reverb (analyzerFeedSampleRate, analyzerFeedBlockSize);
    ASSERT_NO_FATAL_FAILURE (buildAnalyzer (*reverb));
    reverb->editorOpened();

    constexpr int numBlocks = 300;
    // 131071 / 512 gives 255 whole blocks, or 130560 samples. The remaining 511 free slots are one
    // too few for another block, so it must be dropped whole, and 300 - 255 = 45 blocks count as
    // lost.
    constexpr int fitting = fifoCapacitySamples / analyzerFeedBlockSize;
    tovi::test::renderInBlocks (*reverb, fullScaleSine (numBlocks * analyzerFeedBlockSize),
                                analyzerFeedBlockSize);

    EXPECT_EQ (reverb->getAnalyzerThread().getNumWaitingSamples(), fitting * analyzerFeedBlockSize);
    EXPECT_EQ (reverb->getAnalyzerThread().getLostBlockCount(), numBlocks - fitting);
}

TEST (AnalyzerFeed, theDryMeterReadsAFullScaleSineAtItsPeak)
{
    // At 0 dB the dry gain leaves the sine at full scale, so the meter should read 1.
    IdentityReverb reverb (analyzerFeedSampleRate, analyzerFeedBlockSize,
                           [] (ReverbUnderTest& p) { tovi::test::setDecibels (p, "Dry Gain", 0.0f); });
    reverb->editorOpened();

    tovi::test::renderInBlocks (*reverb, fullScaleSine (16 * analyzerFeedBlockSize), analyzerFeedBlockSize);

    const auto& dry = reverb->getDryLevelAnalyzer();
    EXPECT_EQ (dry.getNumChannelsInLastBlock(), 2);

    for (int channel = 0; channel < 2; ++channel)
    {
        EXPECT_NEAR (dry.getPeak (channel), 1.0f, 0.01f);
        EXPECT_NEAR (dry.getHold (channel), 1.0f, 0.01f);
    }

    EXPECT_EQ (reverb->getWetLevelAnalyzer().getNumChannelsInLastBlock(), 2);
    EXPECT_GT (reverb->getWetLevelAnalyzer().getPeak (0), 0.0f);
}

TEST (AnalyzerFeed, feedingTheAnalyserAndTheMetersNeitherAllocatesNorWaits)
{
    struct Case
    {
        const char* what;
        bool startThread;
    };

    // A stopped analyser's FIFO fills up, so its writes soon take the dropping path.
    const Case cases[] = {{"running analyser", true}, {"full FIFO", false}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        IdentityReverb reverb (analyzerFeedSampleRate, analyzerFeedBlockSize);
        reverb->editorOpened();
        auto& analyzer = reverb->getAnalyzerThread();

        // updateAnalyzer also starts the thread, while buildAnalyzer leaves it stopped; the
        // assertion below confirms both.
        if (c.startThread)
            analyzer.updateAnalyzer();
        else
            ASSERT_NO_FATAL_FAILURE (buildAnalyzer (*reverb));

        ASSERT_EQ (analyzer.isThreadRunning(), c.startThread);

        const auto source = fullScaleSine (analyzerFeedBlockSize);
        auto work = source;
        juce::MidiBuffer midi;
        // Taken before the guard exists, so that acquiring the lock is not part of the guarded
        // stretch.
        const juce::ScopedLock sl (reverb->getCallbackLock());

        // These blocks run ahead of the guard, so one-time work in the first calls is not held
        // against the steady state.
        for (int i = 0; i < 16; ++i)
            reverb->processBlock (work, midi);

        tovi::test::RealtimeGuard guard;

        // Blocks of every size up to the prepared one.
        for (int i = 0; i < 2000; ++i)
        {
            // Gives 1, 38, 75 and so on. As 37 and 512 share no factor, any 512 passes in a row
            // use each size from 1 to 512 once. The 2000 passes add up to roughly 500000 samples,
            // enough to overfill a stopped FIFO.
            const int n = 1 + (i * 37) % analyzerFeedBlockSize;

            // processBlock works in place, so the input has to be restored before each pass.
            for (int channel = 0; channel < 2; ++channel)
                work.copyFrom (channel, 0, source, channel, 0, n);

            // Refers to the memory of work instead of owning samples, so building it inside the
            // guarded loop allocates no audio data.
            juce::AudioBuffer<float> block (work.getArrayOfWritePointers(), 2, 0, n);
            reverb->processBlock (block, midi);
        }

        EXPECT_TRUE (tovi::test::isRealtimeSafe (guard));
        EXPECT_GT (reverb->getDryLevelAnalyzer().getPeak (0), 0.0f);

        if (! c.startThread)
        {
            // Proves that the dropping path really ran while the guard was watching.
            EXPECT_GT (analyzer.getLostBlockCount(), 0);
        }
    }
}
