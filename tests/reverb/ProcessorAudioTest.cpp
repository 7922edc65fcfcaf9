/*
 * Renders test signals through a prepared reverb processor and checks the samples that come out.
 * PreparedReverb installs the library before it builds the processor, since the impulse is loaded
 * during construction, and prepares it last. The impulse tests split the output into the dry
 * sample at index 0 and the wet rest, which must match the file's samples times the gain read from
 * the kernel in use. Other tests compare two renders, look for the strongest sample, or count heap
 * allocations while blocks run.
 */
#include "reverb/ReverbTestSupport.h"

#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <limits>

using tovi::test::Installation;
using tovi::test::ReverbUnderTest;

namespace
{
constexpr double processorAudioSampleRate = 48000.0;
constexpr int processorAudioBlockSize = 512;

/** An installed library and a prepared processor that loaded its default impulse. */
struct PreparedReverb
{
    // The order of the three steps matters: a processor built before the library is installed
    // would start without an impulse, and preparing it would then give no kernel to test.
    explicit PreparedReverb (int block = processorAudioBlockSize, double rate = processorAudioSampleRate)
    {
        installation.installLibrary();
        processor = std::make_unique<ReverbUnderTest> (installation.folders);
        processor->prepareLikeHost (rate, block);
    }

    // Declared first because members are destroyed in reverse order: the folders handed to the
    // processor outlive it.
    Installation installation;
    std::unique_ptr<ReverbUnderTest> processor;
};

juce::AudioBuffer<float> unitImpulseOnTheLeft (int length)
{
    juce::AudioBuffer<float> input (2, length);
    // A new AudioBuffer holds undefined samples, so it is cleared before the single 1.0 is set.
    // The length must be at least 1.
    input.clear();
    input.setSample (0, 0, 1.0f);
    return input;
}

/** The file's channels, as the impulse reader gives them back. */
juce::AudioBuffer<float> readImpulse (const juce::File& file)
{
    juce::String error;
    auto content = VantLib::readImpulseContainerFile (file, error, true, false, nullptr);
    // EXPECT and not ASSERT, because ASSERT can't be used in a function that returns a value. On
    // failure the reader's error text is reported and an empty buffer comes back, which
    // expectWetFromFile treats as silence.
    EXPECT_TRUE (content != nullptr) << error;
    return content != nullptr ? content->audio->samples : juce::AudioBuffer<float>();
}

bool isFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (buffer.getSample (c, i)))
                return false;

    return true;
}

// Finds the sample with the largest magnitude from index `from` onwards. The comparison is strict,
// so the earliest of several equal peaks wins, and silence gives `from` itself. A NaN compares as
// false, which is why callers check isFinite first.
int peakIndex (const juce::AudioBuffer<float>& buffer, int channel, int from)
{
    int best = from;

    for (int i = from; i < buffer.getNumSamples(); ++i)
        if (std::abs (buffer.getSample (channel, i)) > std::abs (buffer.getSample (channel, best)))
            best = i;

    return best;
}
} // namespace

//==============================================================================
/*  The default impulse loads with "DirectImpulseMode" 1: the plug-in's dry signal is the direct
    sound, so the kernel removes each channel's strongest peak (within the 2 ms peak distance
    around it) and keeps the rest of the file as it is. */
namespace
{
constexpr int directSoundHalfWidth = 96 + 1; // 2 ms at 48 kHz, and the sample it ends on

/** Checks one output channel against dry + gain x the file's channel: exact outside the direct
    sound's neighbourhood, nothing at the direct sound, never more than the file inside. */
void expectWetFromFile (const juce::AudioBuffer<float>& output, int outputChannel,
                        const juce::AudioBuffer<float>& file, int fileChannel, float gain, float dry,
                        float tolerance)
{
    const int direct = tovi::test::directSoundIndex (fileChannel);
    // Collects the largest deviation outside the neighbourhood, so that a wrong kernel gives one
    // failure per channel and not one for each sample.
    float largest = 0.0f;

    for (int i = 0; i < output.getNumSamples(); ++i)
    {
        // Past the end of the file the expected value is 0, so a longer render also proves that
        // the tail is silent.
        const float expected = gain * (i < file.getNumSamples() ? file.getSample (fileChannel, i) : 0.0f);
        // The dry signal is a unit impulse at sample 0, so only that sample has a dry part to take
        // away.
        const float wet = output.getSample (outputChannel, i) - (i == 0 ? dry : 0.0f);

        // With the direct sound at index 1000, samples 903 to 1097 take the looser check, which
        // sets only an upper bound. The fade around the removed peak may therefore have any shape
        // that stays below the file.
        if (std::abs (i - direct) > directSoundHalfWidth)
            largest = std::max (largest, std::abs (wet - expected));
        else
            EXPECT_LE (std::abs (wet), std::abs (expected) + tolerance) << "sample " << i;
    }

    EXPECT_LE (largest, tolerance) << "output " << outputChannel;
    // Looks at the raw output without taking the dry part away, so with a dry value of 1 it needs
    // a direct sound that isn't at index 0.
    EXPECT_NEAR (output.getSample (outputChannel, direct), 0.0f, tolerance);
}
} // namespace

TEST (ProcessorAudio,
      unitImpulseOnTheLeftGivesTheDrySampleAndTheLeftSourceChannelsOfTheFileWithoutTheirDirectSound)
{
    PreparedReverb reverb;
    const auto file = readImpulse (reverb.installation.getDefaultImpulse());
    // Two blocks, or 1024 samples, more than the impulse, so that the silence after it is checked
    // too.
    const int length = tovi::test::defaultImpulseLength + 2 * processorAudioBlockSize;

    const auto output = reverb.processor->render (unitImpulseOnTheLeft (length), {processorAudioBlockSize});
    const auto* kernel = reverb.processor->getMainData().getTransitionProcessor().getCurrentKernel();
    ASSERT_NE (kernel, nullptr);
    const float gain = kernel->getAutoGainFactor();
    // Relative to the loudest sample of the file after gain: 1.0e-5 is 100 dB below it.
    const float tolerance = 1.0e-5f * gain * file.getMagnitude (0, file.getNumSamples());

    // A gain of 0 would make both the expected values and the tolerance 0, and a silent wet signal
    // would then pass.
    EXPECT_GT (gain, 0.0f);
    expectWetFromFile (output, 0, file, 0, gain, 1.0f, tolerance); // LL
    expectWetFromFile (output, 1, file, 1, gain, 0.0f, tolerance); // LR
}

TEST (ProcessorAudio, monoInputOnStereoOutputsGivesTheDryInputOnBothSidesWithTheStereoSibling)
{
    // PreparedReverb doesn't fit here: the sibling file has to exist before the processor is
    // built, and the mono input bus has to be set before it is prepared.
    Installation installation;
    installation.installLibrary();
    const auto sibling = installation.getLibraryFolder().getChildFile ("Church stereo.tovi3");
    tovi::test::writeImpulseFile (sibling, 2, tovi::test::defaultImpulseLength);

    ReverbUnderTest processor (installation.folders);
    ASSERT_TRUE (processor.setChannelLayoutOfBus (true, 0, juce::AudioChannelSet::mono()));
    processor.prepareLikeHost (processorAudioSampleRate, processorAudioBlockSize);

    // A fresh instance on a mono track takes the layout made for it (mono to stereo) and the
    // default impulse's sibling made for that.
    auto& mainData = processor.getMainData();
    EXPECT_EQ (mainData.getParameters().getChannelLayoutCode(), 2000);
    EXPECT_EQ (mainData.getArrangement().getDistinctFilePaths(),
               juce::StringArray (sibling.getFullPathName()));

    const auto file = readImpulse (sibling);
    // The buffer has two channels, but the input bus is mono, so the impulse on channel 0 is the
    // whole input. Both outputs below expect a dry value of 1, although channel 1 of the buffer
    // starts silent.
    const auto output =
        processor.render (unitImpulseOnTheLeft (tovi::test::defaultImpulseLength + processorAudioBlockSize),
                          {processorAudioBlockSize});
    const float gain = mainData.getTransitionProcessor().getCurrentKernel()->getAutoGainFactor();
    const float tolerance = 1.0e-5f * gain * file.getMagnitude (0, file.getNumSamples());

    expectWetFromFile (output, 0, file, 0, gain, 1.0f, tolerance);
    expectWetFromFile (output, 1, file, 1, gain, 1.0f, tolerance);
}

TEST (ProcessorAudio, blocksOfAnySizeUpToFourTimesThePreparedOneSoundAsOneLongRender)
{
    PreparedReverb fixed, random;
    const auto input =
        tovi::test::makeBurst (2, 12 * processorAudioBlockSize, 3 * processorAudioBlockSize, 7);

    // The fixed seed repeats the same sizes on each run. The standard leaves the distribution's
    // algorithm open, so another standard library may draw other sizes from the same seed.
    std::mt19937 generator (11);
    // From 1 to 2048 samples, while prepareLikeHost announced 512.
    std::uniform_int_distribution<int> sizes (1, 4 * processorAudioBlockSize);
    std::vector<int> randomSizes (64);

    for (auto& size : randomSizes)
        size = sizes (generator);

    const auto reference = fixed.processor->render (input, {processorAudioBlockSize});
    const auto pieces = random.processor->render (input, randomSizes);

    EXPECT_LE (tovi::test::largestDifference (reference, pieces),
               1.0e-5f * reference.getMagnitude (0, input.getNumSamples()));
}

TEST (ProcessorAudio, nonFiniteAndDenormalInputGivesFiniteOutputAndTheNextCleanInputSoundsNormal)
{
    struct Case
    {
        const char* what;
        float value;
    };

    const Case cases[] = {
        {"NaN", std::numeric_limits<float>::quiet_NaN()},
        {"infinity", std::numeric_limits<float>::infinity()},
        {"minus infinity", -std::numeric_limits<float>::infinity()},
        {"denormal", std::numeric_limits<float>::denorm_min() * 3.0f},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Both are new for each case, so that nothing left in a filter or delay line by one bad
        // value reaches the next case.
        PreparedReverb bad, clean;
        auto input = tovi::test::makeBurst (2, 8 * processorAudioBlockSize, 6 * processorAudioBlockSize, 3);
        auto cleaned = input;

        // Touches the second block only, samples 512 to 1023. The step of 3 is odd, so i % 2
        // alternates between the channels: 512 goes to the left, 515 to the right, 518 to the
        // left.
        for (int i = processorAudioBlockSize; i < 2 * processorAudioBlockSize; i += 3)
        {
            input.setSample (i % 2, i, c.value);
            cleaned.setSample (i % 2, i, 0.0f);
        }

        auto output = bad.processor->render (input, {processorAudioBlockSize});
        auto reference = clean.processor->render (cleaned, {processorAudioBlockSize});

        EXPECT_TRUE (isFinite (output));

        // From the next block on, the output is that of the same input with silence instead.
        juce::AudioBuffer<float> later (output.getArrayOfWritePointers(), 2, 2 * processorAudioBlockSize,
                                        6 * processorAudioBlockSize);
        // Like `later`, a view on samples 1024 to 4095 that copies nothing, so the rendered
        // buffers must stay alive while it is used.
        juce::AudioBuffer<float> laterReference (reference.getArrayOfWritePointers(), 2,
                                                 2 * processorAudioBlockSize, 6 * processorAudioBlockSize);
        EXPECT_LE (tovi::test::largestDifference (later, laterReference), 1.0e-6f);
    }
}

TEST (ProcessorAudio, preparingAgainAtAnotherRateRebuildsTheKernelForIt)
{
    PreparedReverb reverb;
    const int reflection = tovi::test::reflectionIndex (0); // in LL, at 48 kHz

    // Returns to 48000 at the end, to show that a kernel made for another rate isn't kept.
    for (const double rate : {48000.0, 44100.0, 96000.0, 48000.0})
    {
        SCOPED_TRACE (rate);
        reverb.processor->releaseResources();
        reverb.processor->prepareLikeHost (rate, processorAudioBlockSize);

        // A fifth of a second, 9600 samples at 48 kHz, which has to be long enough to hold the
        // reflection.
        const int length = (int) (rate * 0.2);
        const auto output =
            reverb.processor->render (unitImpulseOnTheLeft (length), {processorAudioBlockSize});

        EXPECT_TRUE (isFinite (output));
        // The search starts at 1 to skip the dry sample. The reflection keeps its time and so
        // moves in samples: an index of 1000 at 48 kHz becomes 2000 at 96 kHz and about 919 at
        // 44.1 kHz.
        EXPECT_NEAR (peakIndex (output, 0, 1), reflection * rate / 48000.0, 2.0);
    }
}

TEST (ProcessorAudio, blocksAfterTheFirstAllocateNothing)
{
    PreparedReverb reverb;
    auto input = tovi::test::makeBurst (2, 40 * processorAudioBlockSize, 20 * processorAudioBlockSize, 5);
    juce::AudioBuffer<float> block (2, processorAudioBlockSize);

    // The read position wraps at 19968, which is the input length less one block, so even a full
    // block that starts just below it ends inside the input. Block 39 is the first to start at 0
    // again.
    const auto runBlock = [&] (int index, int length)
    {
        for (int c = 0; c < 2; ++c)
            block.copyFrom (c, 0, input, c,
                            (index * processorAudioBlockSize) %
                                (input.getNumSamples() - processorAudioBlockSize),
                            length);

        // A view of two channels on existing memory: JUCE keeps so few channel pointers inside the
        // object, so the test itself adds no allocation to the count.
        juce::AudioBuffer<float> view (block.getArrayOfWritePointers(), 2, 0, length);
        reverb.processor->runBlock (view);
    };

    // Runs before the counter exists, so whatever the first block sets up isn't counted.
    runBlock (0, processorAudioBlockSize);

    tovi::test::AllocationCounter counter;

    // Lengths run from 1 to 512 and change with each block: 38 for i = 1, 75 for i = 2 and 7 for i
    // = 14.
    for (int i = 1; i < 200; ++i)
        runBlock (i, 1 + (i * 37) % processorAudioBlockSize);

    EXPECT_EQ (counter.getAllocations(), 0);
    EXPECT_EQ (counter.getDeallocations(), 0);
}

TEST (ProcessorAudio, theEqualiserShapesTheWetSignalUnlessItIsBypassed)
{
    const auto input =
        tovi::test::makeBurst (2, 24 * processorAudioBlockSize, 8 * processorAudioBlockSize, 5);
    // Builds a new processor for each render, so no filter state carries over. The parameters are
    // set after preparing, so the change must take effect without another prepare.
    const auto renderWith = [&input] (float bandTwoGain, bool bypassed)
    {
        PreparedReverb reverb;
        auto& parameters = reverb.processor->getParameters();
        // Index 29: ten parameters come before the bands, each band takes 16, and band two has
        // index 1. Values are normalised from 0 to 1, with 0.5 as the flat setting here.
        parameters[10 + 16 * 1 + 3]->setValueNotifyingHost (bandTwoGain);
        parameters[9]->setValueNotifyingHost (bypassed ? 1.0f : 0.0f);
        return reverb.processor->render (input, {processorAudioBlockSize});
    };

    const auto flat = renderWith (0.5f, false);
    const auto boosted = renderWith (0.625f, false); // +12 dB at 250 Hz
    const auto bypassed = renderWith (0.625f, true);

    EXPECT_GT (tovi::test::largestDifference (flat, boosted), 1.0e-2f);
    // The boost is still set here, so only the bypass can make this render match the flat one.
    EXPECT_LE (tovi::test::largestDifference (flat, bypassed), 1.0e-5f);
    EXPECT_TRUE (isFinite (boosted));
}
