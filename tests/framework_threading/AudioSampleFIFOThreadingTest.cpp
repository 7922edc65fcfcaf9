/*
 * Streams a numbered ramp through the FIFO from a writer thread to the test's own thread, both
 * using random block sizes, and checks every sample on arrival; readerFailed is the writer's
 * signal to give up early.
 */
#include "framework/AudioSampleFIFO.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

TEST (AudioSampleFIFOThreading, tenMillionSamplesPassOneWriterToOneReaderInOrder)
{
    using Fifo = VantLib::AudioSampleFIFO<float>;

    // Sample values are their own index (exact in a float below 2^24); channel 1 is negated.
    constexpr int totalSamples = 10'000'000;
    Fifo fifo (2, 1031);
    std::atomic<bool> readerFailed{false};

    std::thread writer (
        [&]
        {
            juce::AudioBuffer<float> block (2, 300);
            juce::Random sizes (1);
            int next = 0;

            while (next < totalSamples && ! readerFailed)
            {
                // Sizes run from 1 to 300, which fits the block; the last is cut so that exactly
                // totalSamples are sent.
                const int size = juce::jmin (1 + sizes.nextInt (300), totalSamples - next);

                for (int i = 0; i < size; ++i)
                {
                    block.setSample (0, i, static_cast<float> (next + i));
                    block.setSample (1, i, -static_cast<float> (next + i));
                }

                const auto source = Fifo::SourceBlock (block).getSubBlock (0, (size_t) size);

                // A refused block is offered again whole, since next moves on only after a
                // successful write.
                while (! fifo.write (source) && ! readerFailed)
                    std::this_thread::yield();

                next += size;
            }
        });

    juce::AudioBuffer<float> block (2, 257);
    juce::Random sizes (2);
    int expected = 0;

    while (expected < totalSamples)
    {
        const int size = 1 + sizes.nextInt (257);
        const int got = fifo.read (Fifo::DestinationBlock (block).getSubBlock (0, (size_t) size));

        if (got == 0)
        {
            std::this_thread::yield();
            continue;
        }

        // expected carries over between reads, so a lost, repeated or swapped sample shows as a
        // mismatch.
        for (int i = 0; i < got; ++i, ++expected)
        {
            if (block.getSample (0, i) != static_cast<float> (expected) ||
                block.getSample (1, i) != -static_cast<float> (expected))
            {
                // Set before the join, or the writer could retry forever on a FIFO that nobody
                // empties.
                readerFailed = true;
                writer.join();
                FAIL() << "sample " << expected << " read as " << block.getSample (0, i) << ", "
                       << block.getSample (1, i);
            }
        }
    }

    writer.join();
    EXPECT_EQ (fifo.getNumReady(), 0);
}
