/*
 * Checks how impulse samples are turned into a property tree and back, and how an impulse's
 * weighted gain is worked out. Reading is tested on trees built by hand, so that a mistake shared
 * by writer and reader can't cancel out; writing is tested word by word against the scrambling
 * rule. The samples lie in one block of little-endian 32-bit floats, channel after channel, and
 * channels × samples × 4 must equal the block's size. A mismatch gives a null buffer, or an
 * impulse without channels when the tree goes through the constructor.
 */
#include "impulse/ImpulseBufferTree.h"
#include "impulse/AudioSampleBufferVant.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace VantLib;

namespace
{
// Copies the bits with memcpy, which stays within the aliasing rules. Comparing bits also tells
// -0.0 from 0.0, which == on floats does not.
uint32_t bitsOf (float f)
{
    uint32_t w;
    std::memcpy (&w, &f, 4);
    return w;
}

/** The tree form written by hand, independent of the writer under test. */
juce::ValueTree handMadeTree (juce::var channels, juce::var samples, const std::vector<float>& values,
                              double rate = 44100.0)
{
    juce::MemoryBlock block;
    for (float f : values)
    {
        // Puts the low byte first on any host, so the block has the same bytes everywhere.
        const auto w = juce::ByteOrder::swapIfBigEndian (bitsOf (f));
        block.append (&w, 4);
    }

    juce::ValueTree tree ("XAudioData");
    tree.setProperty ("NumChannels", channels, nullptr);
    tree.setProperty ("NumSamples", samples, nullptr);
    tree.setProperty ("SampleData", block, nullptr);
    tree.setProperty ("SampleRate", rate, nullptr);
    return tree;
}
} // namespace

TEST (ImpulseBufferTree, twoChannelsOfThreeSamplesWithTwentyFourBytesGiveTheSamplesChannelAfterChannel)
{
    const auto tree = handMadeTree (2, 3, {0.5f, -0.25f, 1.0f, 2.0f, -3.0f, 0.125f});
    const auto buffer = audioBufferFromValueTree (tree, 0);

    ASSERT_NE (buffer, nullptr);
    ASSERT_EQ (buffer->getNumChannels(), 2);
    ASSERT_EQ (buffer->getNumSamples(), 3);
    // Sample (ch, i) is word ch × 3 + i, so (1, 2) is word 5, the last value, 0.125.
    EXPECT_EQ (buffer->getSample (0, 0), 0.5f);
    EXPECT_EQ (buffer->getSample (0, 2), 1.0f);
    EXPECT_EQ (buffer->getSample (1, 0), 2.0f);
    EXPECT_EQ (buffer->getSample (1, 2), 0.125f);
}

TEST (ImpulseBufferTree, aBlockOfTheWrongSizeGivesNoBufferAndAnImpulseWithoutChannelsButWithItsRate)
{
    const auto tree = handMadeTree (2, 3, {1, 2, 3, 4, 5}, 96000.0); // 20 bytes
    EXPECT_EQ (audioBufferFromValueTree (tree, 0), nullptr);

    // A constructor can't answer null, so the mismatch (20 bytes held, 24 needed) shows as zero
    // channels, while the rate is still taken.
    const AudioSampleBufferVant impulse (tree, 0);
    EXPECT_EQ (impulse.samples.getNumChannels(), 0);
    EXPECT_EQ (impulse.sampleRate, 96000.0);
}

TEST (ImpulseBufferTree, countsThatOnlyMatchTheBlockThroughOverflowOrSignGiveNoBuffer)
{
    struct Case
    {
        const char* what;
        juce::var channels, samples;
        size_t numFloats;
    };
    // Each block has the size that a check in narrow arithmetic would expect: 65536 × 65536 is
    // 2^32, which is 0 in 32 bits; 0x40000001 × 2 × 4 is 0x200000008, whose low 32 bits are 8, the
    // size of two floats; 0x100000002 cut to 32 bits is 2. The counts need checking on their own,
    // not just their product.
    const Case cases[] = {
        {"product wraps to 0 in 32 bits", 65536, 65536, 0},
        {"product times 4 wraps to 8 bytes", 0x40000001, 2, 2},
        {"both negative, product 6", -2, -3, 6},
        {"negative channels, no samples", -5, 0, 0},
        {"a huge channel count with no samples", 2000000000, 0, 0},
        {"a count beyond int range as int64", (juce::int64) 0x100000002LL, 1, 2},
        {"a count that is not a number", juce::var (juce::Array<juce::var>{1}), 1, 1},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto tree = handMadeTree (c.channels, c.samples, std::vector<float> (c.numFloats, 1.0f));
        EXPECT_EQ (audioBufferFromValueTree (tree, 0), nullptr);
    }
}

TEST (ImpulseBufferTree, missingSampleDataOrCountsGiveNoBufferOrAnEmptyOne)
{
    juce::ValueTree noData ("XAudioData");
    noData.setProperty ("NumChannels", 1, nullptr);
    noData.setProperty ("NumSamples", 0, nullptr);
    // Zero samples need no bytes, yet a missing block is not taken for an empty one.
    EXPECT_EQ (audioBufferFromValueTree (noData, 0), nullptr);

    noData.setProperty ("SampleData", "not a block", nullptr);
    EXPECT_EQ (audioBufferFromValueTree (noData, 0), nullptr);

    juce::ValueTree noCounts ("XAudioData");
    noCounts.setProperty ("SampleData", juce::MemoryBlock(), nullptr);
    // Missing counts read as 0, and 0 × 0 × 4 matches the empty block, so the answer is a buffer
    // without channels and not null.
    const auto empty = audioBufferFromValueTree (noCounts, 0);
    ASSERT_NE (empty, nullptr);
    EXPECT_EQ (empty->getNumChannels(), 0);
}

TEST (ImpulseBufferTree, scrambledBlocksReadBackWhileTheStoredBlockStaysScrambled)
{
    constexpr uint64_t key = 0x9e3779b97f4a7c15ULL;
    // The key's low half is the first mask and its high half the step. The sum wraps in 32 bits:
    // word 1 is masked with 0x7f4a7c15 + 0x9e3779b9, which gives 0x1d81f5ce.
    const uint32_t start = 0x7f4a7c15u, step = 0x9e3779b9u;

    juce::AudioBuffer<float> source (2, 5);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 5; ++i)
            source.setSample (ch, i, (float) (ch * 10 + i) * 0.25f - 1.0f);

    juce::ValueTree tree ("XAudioData");
    audioBufferToValueTree (tree, source, 48000.0, key);

    // Word i of the stored block is the sample's bit pattern XOR (start + i × step).
    const auto* stored = tree.getProperty ("SampleData").getBinaryData();
    ASSERT_NE (stored, nullptr);
    ASSERT_EQ (stored->getSize(), 40u);
    // A copy of its own, since stored points into the tree's block and would show any change the
    // reader made there.
    const juce::MemoryBlock storedBefore (*stored);

    for (uint32_t i = 0; i < 10; ++i)
    {
        const auto word =
            juce::ByteOrder::littleEndianInt (static_cast<const char*> (stored->getData()) + i * 4);
        const auto plain = bitsOf (source.getSample ((int) i / 5, (int) i % 5));
        EXPECT_EQ (word, plain ^ (start + i * step)) << "word " << i;
    }

    const auto back = audioBufferFromValueTree (tree, key);
    ASSERT_NE (back, nullptr);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ (bitsOf (back->getSample (ch, i)), bitsOf (source.getSample (ch, i)));

    EXPECT_EQ (*tree.getProperty ("SampleData").getBinaryData(), storedBefore);
    EXPECT_EQ ((int) tree.getProperty ("NumChannels"), 2);
    EXPECT_EQ ((int) tree.getProperty ("NumSamples"), 5);
    EXPECT_EQ ((double) tree.getProperty ("SampleRate"), 48000.0);
}

TEST (ImpulseBufferTree, keyZeroStoresAndReadsTheBlockPlainly)
{
    const auto tree = handMadeTree (1, 2, {0.75f, -0.5f});
    const auto buffer = audioBufferFromValueTree (tree, 0);
    ASSERT_NE (buffer, nullptr);
    EXPECT_EQ (buffer->getSample (0, 0), 0.75f);
    EXPECT_EQ (buffer->getSample (0, 1), -0.5f);

    juce::AudioBuffer<float> source (1, 2);
    source.setSample (0, 0, 0.75f);
    source.setSample (0, 1, -0.5f);
    juce::ValueTree written ("AudioData");
    audioBufferToValueTree (written, source, 44100.0, 0);
    EXPECT_EQ (*written.getProperty ("SampleData").getBinaryData(),
               *tree.getProperty ("SampleData").getBinaryData());
}

TEST (ImpulseBufferTree, treeConstructorTakesTheRateAndZeroWhenItIsMissing)
{
    const AudioSampleBufferVant withRate (handMadeTree (1, 1, {0.5f}, 88200.0), 0);
    EXPECT_EQ (withRate.sampleRate, 88200.0);
    EXPECT_EQ (withRate.samples.getNumChannels(), 1);

    auto noRate = handMadeTree (1, 1, {0.5f});
    // Without the property the rate is 0 and not some usual default, so users of the impulse can
    // tell that it is unknown.
    noRate.removeProperty ("SampleRate", nullptr);
    EXPECT_EQ (AudioSampleBufferVant (noRate, 0).sampleRate, 0.0);
}

TEST (AudioSampleBufferVant, weightedGainFollowsTheChannelsPeakToAverageRatio)
{
    AudioSampleBufferVant single (1, 1, 44100.0);
    single.samples.setSample (0, 0, 1.0f);
    EXPECT_FLOAT_EQ (single.getWeightedGain(), 1.7f);

    AudioSampleBufferVant quiet (2, 100, 44100.0);
    quiet.samples.clear();
    quiet.samples.setSample (0, 10, 0.0009f);
    quiet.samples.setSample (1, 20, -0.0005f);
    // Both channels count as silent: the formula alone would give 1.7 / 0.0009, about 1889, for
    // the first. With no audible channel the gain is 1.
    EXPECT_EQ (quiet.getWeightedGain(), 1.0f);

    EXPECT_EQ (AudioSampleBufferVant (0, 0, 44100.0).getWeightedGain(), 1.0f);

    // sum 1.25, peak 0.5: (1 / 2.5)^(5/12) × 1.7 / 0.5
    AudioSampleBufferVant shaped (2, 3, 44100.0);
    shaped.samples.clear();
    shaped.samples.setSample (0, 0, 0.5f);
    // Adds 0.5 to the sum, which is of magnitudes: 0.5 + 0.5 + 0.25 = 1.25.
    shaped.samples.setSample (0, 1, -0.5f);
    shaped.samples.setSample (0, 2, 0.25f);
    const double expected = std::pow (1.0 / 2.5, 5.0 / 12.0) * 1.7 / 0.5;
    EXPECT_NEAR (shaped.getWeightedGain(), expected, 1.0e-5);

    // The second channel is silent: it is skipped, not averaged in.
    shaped.samples.setSample (1, 1, 0.0f);
    EXPECT_NEAR (shaped.getWeightedGain(), expected, 1.0e-5);

    // A second audible channel is averaged in.
    shaped.samples.setSample (1, 1, 1.0f);
    // The new channel has sum and peak 1, so its own gain is 1.7 and the mean is (2.321 + 1.7) /
    // 2, about 2.01.
    EXPECT_NEAR (shaped.getWeightedGain(), (expected + 1.7) / 2.0, 1.0e-5);
}

TEST (AudioSampleBufferVant, sizedConstructorAllocatesAndKeepsTheRate)
{
    AudioSampleBufferVant impulse (3, 1000, 96000.0);
    EXPECT_EQ (impulse.samples.getNumChannels(), 3);
    EXPECT_EQ (impulse.samples.getNumSamples(), 1000);
    EXPECT_EQ (impulse.sampleRate, 96000.0);
    EXPECT_TRUE (impulse.formatName.isEmpty());
}
