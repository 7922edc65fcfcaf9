/*
 * Checks a reusable store that copies audio channels and hands back block views onto its own
 * memory. The tests fill sources with a ramp that makes misplaced samples visible, back them up
 * and read the view. The views share the storage, so a later request can reach the same samples.
 * Calling ensureSize first fixes the capacity, which keeps later calls within it free of
 * allocation and earlier views in place.
 */
#include "core/AudioBufferBackup.h"

#include "support/RealtimeGuard.h"

#include <gtest/gtest.h>

using VantLib::AudioBufferBackup;

namespace
{
// Each value names its place: channel 2, sample 5 holds 20005. Values stay unique up to 10000
// samples per channel, and the largest used here, 634095, is still exact in float.
juce::AudioBuffer<float> rampBuffer (int channels, int samples)
{
    juce::AudioBuffer<float> buffer (channels, samples);

    for (int c = 0; c < channels; ++c)
        for (int s = 0; s < samples; ++s)
            buffer.setSample (c, s, (float) (c * 10000 + s));

    return buffer;
}
} // namespace

TEST (AudioBufferBackup, copiesTheChannelsIntoAViewOfExactlyTheirSize)
{
    AudioBufferBackup<float> backup;
    auto source = rampBuffer (3, 100);

    auto copy = backup.backup (source.getArrayOfReadPointers(), 3, 100);
    ASSERT_EQ (copy.getNumChannels(), 3u);
    ASSERT_EQ (copy.getNumSamples(), 100u);

    // The copy stays when the source changes.
    source.clear();

    for (int c = 0; c < 3; ++c)
        for (int s = 0; s < 100; ++s)
            ASSERT_EQ (copy.getSample (c, s), (float) (c * 10000 + s));
}

TEST (AudioBufferBackup, storageGrowsPerDimensionAndNeverShrinks)
{
    AudioBufferBackup<double> backup;
    juce::AudioBuffer<double> source (4, 512);
    source.clear();

    backup.backup (source.getArrayOfReadPointers(), 2, 512);
    EXPECT_EQ (backup.getCapacityChannels(), 2);
    EXPECT_EQ (backup.getCapacitySamples(), 512);

    // More channels but fewer samples than before: the capacity becomes the larger of each
    // dimension, 4 x 512, while the view has just the 16 samples asked for.
    auto smaller = backup.backup (source.getArrayOfReadPointers(), 4, 16);
    EXPECT_EQ (smaller.getNumSamples(), 16u);
    EXPECT_EQ (backup.getCapacityChannels(), 4);
    EXPECT_EQ (backup.getCapacitySamples(), 512);

    backup.ensureSize (1, 1);
    EXPECT_EQ (backup.getCapacityChannels(), 4);
    EXPECT_EQ (backup.getCapacitySamples(), 512);
}

TEST (AudioBufferBackup, blockFormCopiesFromTheBlocksOwnStart)
{
    AudioBufferBackup<float> backup;
    auto source = rampBuffer (2, 64);
    const juce::dsp::AudioBlock<const float> whole (source);

    // The sub-block starts at sample 10, so sample 0 of the copy's channel 1 must be 10010. A copy
    // from the start of the parent buffer would give 10000.
    auto copy = backup.backup (whole.getSubBlock (10, 20));
    ASSERT_EQ (copy.getNumSamples(), 20u);

    for (int c = 0; c < 2; ++c)
        for (int s = 0; s < 20; ++s)
            ASSERT_EQ (copy.getSample (c, s), (float) (c * 10000 + s + 10));
}

TEST (AudioBufferBackup, backingUpWithinTheCapacityDoesNotAllocateEvenForManyChannels)
{
    AudioBufferBackup<float> backup;
    auto source = rampBuffer (64, 4096);
    // Growth happens here, ahead of the guard, so the backups below have room for their largest
    // request.
    backup.ensureSize (64, 4096);

    tovi::test::RealtimeGuard guard;

    for (int samples : {1, 100, 4096})
    {
        backup.backup (source.getArrayOfReadPointers(), 64, samples);
        backup.backup (juce::dsp::AudioBlock<const float> (source).getSubBlock (0, (size_t) samples));
    }

    // The measured work ends here; the pause keeps the assertion itself out of the guarded
    // section.
    const tovi::test::RealtimeGuard::ScopedPause pause;
    EXPECT_TRUE (tovi::test::isRealtimeSafe (guard));
}

TEST (AudioBufferBackup, scratchChannelsBesideABackupLeaveTheCopyIntact)
{
    AudioBufferBackup<float> backup;
    auto source = rampBuffer (2, 32);

    // Sized for both first, the scratch view over the same storage does not move the copy.
    backup.ensureSize (3, 32);
    auto copy = backup.backup (source.getArrayOfReadPointers(), 2, 32);
    auto scratch = backup.getBlock (3, 32);

    ASSERT_EQ (scratch.getNumChannels(), 3u);
    ASSERT_EQ (scratch.getNumSamples(), 32u);
    EXPECT_EQ (scratch.getChannelPointer (0), copy.getChannelPointer (0));

    // Channels 0 and 1 of the scratch view are the copy itself, so just the third channel is free
    // to write. Filling the whole view would destroy the backup.
    scratch.getSingleChannelBlock (2).fill (-1.0f);

    for (int c = 0; c < 2; ++c)
        for (int s = 0; s < 32; ++s)
            ASSERT_EQ (copy.getSample (c, s), (float) (c * 10000 + s));

    {
        tovi::test::RealtimeGuard guard;
        backup.getBlock (3, 16);

        const tovi::test::RealtimeGuard::ScopedPause pause;
        EXPECT_TRUE (tovi::test::isRealtimeSafe (guard));
    }
}
