/*
 * Tests a ring buffer for multi-channel samples, with its optional routing of source channels, and
 * three functions that fold all channels to one. The ring tests write blocks of known values, read
 * them back and compare, with small capacities so that full, empty and wrapped states come up
 * after a few samples. Slots and targets are first filled with marker values, which tells a
 * channel that was left alone from one that was set to silence. Most values are exact in binary,
 * so most comparisons ask for equality.
 */
#include "framework/AudioSampleFIFO.h"
#include "framework/ChannelDownMix.h"

#include <gtest/gtest.h>

#include <vector>

using Fifo = VantLib::AudioSampleFIFO<float>;
using Routing = Fifo::ChannelRouting;

namespace
{
/** numChannels x numSamples; channel c, sample i holds first + i + 1000 c. */
juce::AudioBuffer<float> makeRamp (int numChannels, int numSamples, float first)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);

    // For first = 50, sample 2 of channel 1 is 1052. Whole numbers of this size are exact in
    // float, and the offset of 1000 exposes swapped channels.
    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (c, i, first + static_cast<float> (i) + 1000.0f * static_cast<float> (c));

    return buffer;
}

juce::AudioBuffer<float> makeFilled (int numChannels, int numSamples, float value)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);

    for (int c = 0; c < numChannels; ++c)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (c), value, numSamples);

    return buffer;
}

// Without a routing, source channels go to the same channel of the FIFO; -1 sets no channel limit.
bool write (Fifo& fifo, const juce::AudioBuffer<float>& source, const Routing* routing = nullptr,
            int maxChannels = -1)
{
    return fifo.write (Fifo::SourceBlock (source), routing, maxChannels);
}

int read (Fifo& fifo, juce::AudioBuffer<float>& destination)
{
    return fifo.read (Fifo::DestinationBlock (destination));
}

/** Writes value into every slot of every channel and reads it back, leaving both indices at 0. */
void fillEverySlot (Fifo& fifo, float value)
{
    const int channels = fifo.getNumChannels();
    auto filler = makeFilled (channels, fifo.getCapacity() - 1, value);
    auto sink = makeFilled (channels, fifo.getCapacity(), 0.0f);

    // ASSERT macros return from the function they stand in, so this helper has to be void.
    ASSERT_TRUE (write (fifo, filler));
    ASSERT_EQ (read (fifo, sink), fifo.getCapacity() - 1);
    // A write can take at most capacity - 1 samples, so one slot is left over. On a fresh FIFO of
    // capacity 8 the first write fills slots 0 to 6 and this one slot 7, after which both indices
    // wrap to 0.
    ASSERT_TRUE (write (fifo, makeFilled (channels, 1, value)));
    ASSERT_EQ (read (fifo, sink), 1);
}

/** Writes a stereo block with L = left and R = right through the routing into a fresh FIFO of
    numChannels and returns what channel 0 to numChannels - 1 hold. */
std::vector<float> routeStereo (float left, float right, const Routing& routing, int numChannels = 1,
                                int maxChannels = -1)
{
    juce::AudioBuffer<float> source (2, 4);
    juce::FloatVectorOperations::fill (source.getWritePointer (0), left, 4);
    juce::FloatVectorOperations::fill (source.getWritePointer (1), right, 4);

    Fifo fifo (numChannels, 8);
    // A channel that the write skips reads back as 9, while one it silences reads back as 0.
    fillEverySlot (fifo, 9.0f);

    EXPECT_TRUE (write (fifo, source, &routing, maxChannels));
    // Another marker, which would remain in a channel that read() did not deliver.
    auto out = makeFilled (numChannels, 4, -7.0f);
    EXPECT_EQ (read (fifo, out), 4);

    std::vector<float> values;

    for (int c = 0; c < numChannels; ++c)
    {
        // The source is constant over time, so one sample can stand for the channel once the
        // others are shown to match.
        for (int i = 1; i < 4; ++i)
            EXPECT_EQ (out.getSample (c, i), out.getSample (c, 0)) << "channel " << c << " sample " << i;

        values.push_back (out.getSample (c, 0));
    }

    return values;
}
} // namespace

TEST (AudioSampleFIFO, capacityEightHoldsSevenAndRefusesEight)
{
    Fifo fifo (1, 8);

    EXPECT_FALSE (write (fifo, makeRamp (1, 8, 0.0f)));
    EXPECT_EQ (fifo.getNumReady(), 0) << "a refused write writes nothing";

    // One slot stays free, so capacity 8 means seven samples.
    EXPECT_TRUE (write (fifo, makeRamp (1, 7, 0.0f)));
    EXPECT_EQ (fifo.getNumReady(), 7);
    EXPECT_EQ (fifo.getFreeSpace(), 0);
    EXPECT_FALSE (write (fifo, makeRamp (1, 1, 0.0f)));

    juce::AudioBuffer<float> three (1, 3);
    EXPECT_EQ (read (fifo, three), 3);

    // The three samples read made room for exactly three, so this write succeeds and the next
    // single sample is refused.
    EXPECT_TRUE (write (fifo, makeRamp (1, 3, 100.0f)));
    EXPECT_FALSE (write (fifo, makeRamp (1, 1, 0.0f)));
}

TEST (AudioSampleFIFO, writeAcrossTheEndOfTheStorageReadsBackInOrder)
{
    Fifo fifo (2, 8);
    juce::AudioBuffer<float> out (2, 8);

    // Moves both indices to slot 5, so that the next six samples have to cross the end.
    ASSERT_TRUE (write (fifo, makeRamp (2, 5, 0.0f)));
    ASSERT_EQ (read (fifo, out), 5);

    // Slots 5, 6, 7 and then 0, 1, 2 of the storage.
    ASSERT_TRUE (write (fifo, makeRamp (2, 6, 50.0f)));
    out.clear();
    ASSERT_EQ (read (fifo, out), 6);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ (out.getSample (c, i),
                       50.0f + static_cast<float> (i) + 1000.0f * static_cast<float> (c))
                << "channel " << c << " sample " << i;
}

TEST (AudioSampleFIFO, readOfMoreThanWaitsDeliversWhatThereIsAndLeavesTheRest)
{
    Fifo fifo (1, 16);
    ASSERT_TRUE (write (fifo, makeRamp (1, 3, 1.0f)));

    // The destination is larger than what waits in both directions, six samples against three and
    // two channels against one; -1 marks what was not written.
    auto out = makeFilled (2, 6, -1.0f);
    EXPECT_EQ (read (fifo, out), 3);

    const float expectedFirstChannel[] = {1.0f, 2.0f, 3.0f, -1.0f, -1.0f, -1.0f};

    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ (out.getSample (0, i), expectedFirstChannel[i]) << i;
        EXPECT_EQ (out.getSample (1, i), -1.0f) << "a channel the FIFO does not have stays untouched";
    }

    EXPECT_EQ (read (fifo, out), 0);
}

TEST (AudioSampleFIFO, emptyBlocksChangeNothing)
{
    Fifo fifo (1, 4);
    juce::AudioBuffer<float> empty (1, 0);

    // Writing nothing counts as success and not as a refusal.
    EXPECT_TRUE (write (fifo, empty));
    EXPECT_EQ (read (fifo, empty), 0);
    fifo.discard (0);
    EXPECT_EQ (fifo.getNumReady(), 0);
}

TEST (AudioSampleFIFO, discardDropsTheOldestWithoutReading)
{
    Fifo fifo (1, 8);
    ASSERT_TRUE (write (fifo, makeRamp (1, 6, 0.0f)));

    // Drops 0, 1, 2 and 3, so the next read starts at 4.
    fifo.discard (4);
    EXPECT_EQ (fifo.getNumReady(), 2);

    juce::AudioBuffer<float> out (1, 2);
    ASSERT_EQ (read (fifo, out), 2);
    EXPECT_EQ (out.getSample (0, 0), 4.0f);
    EXPECT_EQ (out.getSample (0, 1), 5.0f);

    // Both samples have been read by now, so this asks an empty FIFO to drop ten.
    fifo.discard (10);
    EXPECT_EQ (fifo.getNumReady(), 0) << "never more than what waits";
}

TEST (AudioSampleFIFO, unroutedWriteLeavesChannelsTheSourceLacksAsTheyWere)
{
    Fifo fifo (2, 8);
    juce::AudioBuffer<float> out (2, 8);
    fillEverySlot (fifo, 3.0f);

    ASSERT_TRUE (write (fifo, makeFilled (1, 3, 8.0f)));

    out.clear();
    // The indices are shared by all channels, so channel 1 delivers three samples as well: the old
    // contents of its slots.
    ASSERT_EQ (read (fifo, out), 3);

    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ (out.getSample (0, i), 8.0f);
        EXPECT_EQ (out.getSample (1, i), 3.0f) << i;
    }
}

TEST (AudioSampleFIFO, routingModesCopyMidAndSide)
{
    Routing copyRight;
    copyRight.sourceChannel.values = {1};
    // No mode was set, so this also shows that copying is the default.
    EXPECT_EQ (routeStereo (1.0f, 0.5f, copyRight), std::vector<float> ({0.5f}));

    Routing mid;
    mid.mode.values = {Routing::mid};
    // (1 + 0.5) x 0.5 = 0.75, with the default pair of left and right.
    EXPECT_EQ (routeStereo (1.0f, 0.5f, mid), std::vector<float> ({0.75f}));

    Routing side;
    side.mode.values = {Routing::side};
    // (1 - 0.5) x 0.5 = 0.25; the order of the two channels sets the sign.
    EXPECT_EQ (routeStereo (1.0f, 0.5f, side), std::vector<float> ({0.25f}));
}

TEST (AudioSampleFIFO, routingToMissingChannelsOrUnknownModesGivesSilence)
{
    Routing noSource;
    noSource.sourceChannel.values = {-1};
    // 0 and not the earlier 9: a channel without a source is overwritten with silence.
    EXPECT_EQ (routeStereo (1.0f, 0.5f, noSource), std::vector<float> ({0.0f}));

    Routing sourceOutOfRange;
    sourceOutOfRange.sourceChannel.values = {2};
    EXPECT_EQ (routeStereo (1.0f, 0.5f, sourceOutOfRange), std::vector<float> ({0.0f}));

    Routing secondOutOfRange;
    secondOutOfRange.mode.values = {Routing::mid};
    secondOutOfRange.secondChannel.values = {5};
    // Mid needs both channels, so one missing partner silences the result instead of leaving half
    // of the left channel, 0.5.
    EXPECT_EQ (routeStereo (1.0f, 0.5f, secondOutOfRange), std::vector<float> ({0.0f}));

    Routing copyIgnoresSecond;
    copyIgnoresSecond.secondChannel.values = {5};
    // Copy does not use the second channel, so its invalid index does no harm.
    EXPECT_EQ (routeStereo (1.0f, 0.5f, copyIgnoresSecond), std::vector<float> ({1.0f}));

    Routing unknownMode;
    unknownMode.mode.values = {7};
    EXPECT_EQ (routeStereo (1.0f, 0.5f, unknownMode), std::vector<float> ({0.0f}));
}

TEST (AudioSampleFIFO, routingListsPastTheirEndReadAsTheirDefaults)
{
    Routing defaults;
    defaults.sourceChannel.defaultValue = 1;
    defaults.mode.defaultValue = Routing::side;
    defaults.secondChannel.defaultValue = 0;

    // Every channel: (R - L) x 0.5.
    EXPECT_EQ (routeStereo (1.0f, 0.5f, defaults, 3), std::vector<float> ({-0.25f, -0.25f, -0.25f}));

    Routing partly;
    partly.sourceChannel.values = {0};
    partly.sourceChannel.defaultValue = 1;
    // The list covers channel 0, which copies left. Channels 1 and 2 lie past its end and take
    // source 1, the right channel at 0.5.
    EXPECT_EQ (routeStereo (1.0f, 0.5f, partly, 3), std::vector<float> ({1.0f, 0.5f, 0.5f}));
}

TEST (AudioSampleFIFO, channelLimitWritesOnlyTheFirstChannels)
{
    Routing copyEach;
    copyEach.sourceChannel.values = {0, 1};

    // Channel 1 keeps the 9.0 that routeStereo put in every slot before.
    EXPECT_EQ (routeStereo (1.0f, 0.5f, copyEach, 2, 1), std::vector<float> ({1.0f, 9.0f}));
    EXPECT_EQ (routeStereo (1.0f, 0.5f, copyEach, 2, -1), std::vector<float> ({1.0f, 0.5f}));
}

TEST (AudioSampleFIFO, doublePrecisionRingKeepsEveryBit)
{
    VantLib::AudioSampleFIFO<double> fifo (1, 8);
    juce::AudioBuffer<double> source (1, 5);

    // Steps of 1e-12 are far below the resolution of a float near 1/3, so a ring that stored
    // floats would fail the exact comparison at the end.
    for (int i = 0; i < 5; ++i)
        source.setSample (0, i, 1.0 / 3.0 + i * 1.0e-12);

    ASSERT_TRUE (fifo.write (VantLib::AudioSampleFIFO<double>::SourceBlock (source)));
    EXPECT_FALSE (fifo.write (VantLib::AudioSampleFIFO<double>::SourceBlock (source))) << "5 + 5 > 7";

    juce::AudioBuffer<double> out (1, 5);
    ASSERT_EQ (fifo.read (VantLib::AudioSampleFIFO<double>::DestinationBlock (out)), 5);

    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (out.getSample (0, i), source.getSample (0, i));
}

//==============================================================================
namespace
{
juce::AudioBuffer<float> twoChannels (float first, float second)
{
    juce::AudioBuffer<float> buffer (2, 3);
    juce::FloatVectorOperations::fill (buffer.getWritePointer (0), first, 3);
    juce::FloatVectorOperations::fill (buffer.getWritePointer (1), second, 3);
    return buffer;
}

template <typename Fold>
float foldOf (const juce::AudioBuffer<float>& source, Fold fold)
{
    // 42 is a value no fold of these sources gives, so it shows when a fold leaves the target
    // alone.
    auto target = makeFilled (1, 3, 42.0f);
    fold (source, target);

    for (int i = 1; i < 3; ++i)
        EXPECT_EQ (target.getSample (0, i), target.getSample (0, 0));

    return target.getSample (0, 0);
}
} // namespace

TEST (ChannelDownMix, negativeChannelsFoldToZeroMinimumAndMean)
{
    const auto source = twoChannels (-0.5f, -0.2f);

    EXPECT_EQ (foldOf (source, VantLib::channelMaximumToMono), 0.0f) << "the maximum is floored at 0";
    EXPECT_EQ (foldOf (source, VantLib::channelMinimumToMono), -0.5f);
    // (-0.5 - 0.2) / 2 = -0.35 is not exact in binary, hence the tolerant comparison. Despite its
    // name, the function gives the mean.
    EXPECT_FLOAT_EQ (foldOf (source, VantLib::channelSumToMono), -0.35f);
}

TEST (ChannelDownMix, mixedChannelsFoldToLargestSmallestAndMean)
{
    const auto source = twoChannels (0.25f, -0.75f);

    EXPECT_EQ (foldOf (source, VantLib::channelMaximumToMono), 0.25f);
    EXPECT_EQ (foldOf (source, VantLib::channelMinimumToMono), -0.75f);
    // (0.25 - 0.75) / 2 = -0.25 is exact, so equality can be asked for here.
    EXPECT_EQ (foldOf (source, VantLib::channelSumToMono), -0.25f);
}

TEST (ChannelDownMix, oneChannelIsCopiedByMinimumAndMean)
{
    auto source = makeFilled (1, 3, -0.3f);

    // The maximum is left out of this test because its floor at 0 would turn -0.3 into 0.
    EXPECT_EQ (foldOf (source, VantLib::channelMinimumToMono), -0.3f);
    EXPECT_EQ (foldOf (source, VantLib::channelSumToMono), -0.3f);
}

TEST (ChannelDownMix, clearedSourceGivesSilenceAndNoChannelsChangeNothing)
{
    auto cleared = twoChannels (0.5f, 0.5f);
    // clear() also sets the buffer's cleared flag in JUCE; the fold must still overwrite the 42 in
    // the target.
    cleared.clear();
    EXPECT_EQ (foldOf (cleared, VantLib::channelSumToMono), 0.0f);

    // With no channels there is nothing to start from, so the target keeps its old contents and is
    // not silenced.
    juce::AudioBuffer<float> none (0, 3);
    EXPECT_EQ (foldOf (none, VantLib::channelMaximumToMono), 42.0f);
    EXPECT_EQ (foldOf (none, VantLib::channelMinimumToMono), 42.0f);
    EXPECT_EQ (foldOf (none, VantLib::channelSumToMono), 42.0f);
}
