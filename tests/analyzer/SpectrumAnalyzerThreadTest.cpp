// The analyser thread's building and one pass of its loop, run here on the test thread; the
// running thread is tested in analyzer_threading.

#include "analyzer/SpectrumAnalyzerThread.h"
#include "analyzer/AnalyzerTestSupport.h"
#include "analyzer/SpectrumAnalyzerFFT.h"

#include <gtest/gtest.h>

#include <limits>

using VantLib::SpectrumAnalyzerThread;
using ThreadOutput = SpectrumAnalyzerThread::Output;

namespace
{
// A configuration and a thread object on a FIFO of four channels. Nothing is built or started
// here: a test calls buildAnalyzer() itself and then drives the loop with write() and runPass(),
// which keeps each step in a known order.
struct ThreadFixture
{
    explicit ThreadFixture (const std::vector<tovi::test::Setting>& settings, double sampleRate = 48000.0,
                            int fifoLength = 131072)
        : configuration (tovi::test::makeConfiguration (settings))
        , thread (*configuration, 4, fifoLength)
    {
        // Has to come before buildAnalyzer(), which refuses to build without a usable rate.
        thread.setAnalysisSampleRate (sampleRate);
    }

    // Writes two channels of noise as the audio thread would. Another seed gives other noise, so
    // that successive passes can be fed different blocks.
    void write (int numSamples, int seed = 1)
    {
        const auto block = tovi::test::makeNoise (2, numSamples, seed, 0.5f);
        thread.writeInput (VantLib::AudioSampleFIFO<float>::SourceBlock (block));
    }

    // Declared before the thread, which is constructed from it: members are initialised in this
    // order and destroyed in the reverse one.
    std::unique_ptr<VantLib::SpectrumAnalyzerConfiguration> configuration;
    SpectrumAnalyzerThread thread;
};

/** Pops everything waiting for a receiver. */
std::vector<std::unique_ptr<ThreadOutput>> takeResults (VantLib::SpectrumReciever& receiver)
{
    std::vector<std::unique_ptr<ThreadOutput>> results;
    ThreadOutput* output = nullptr;

    // The queue hands out raw pointers, and whoever pops one owns it. Wrapping them here frees the
    // results when the caller's vector goes.
    while (receiver.outputQueue.pop (output))
        results.emplace_back (output);

    return results;
}
} // namespace

TEST (SpectrumAnalyzerThread, theBlockLengthFollowsTheSettingsWithinTheFifo)
{
    const auto nan = std::numeric_limits<double>::quiet_NaN();

    struct Case
    {
        std::vector<tovi::test::Setting> settings;
        int blockLength;
        const char* what;
    };

    // 40 ms at 48 kHz are 1920 samples, and 16384 / 3 loses its fraction. 0.1 ms would be 4.8
    // samples and is raised to 16. 5000 ms would be 240000 and is cut to 131072 / 2 - 1 = 65535.
    // The 1.0e300 row is far beyond the range of int, so the limit must take effect before the
    // conversion. A power of 40 is cut to 16, and 65536 / 3 gives 21845.
    const Case cases[] = {
        {{}, 1920, "40 ms at 48 kHz"},
        {{{"IsTimeBufferDefinedInMS", false}}, 5461, "16384 / 3"},
        {{{"IsTimeBufferDefinedInMS", false}, {"TimeBufferDivisor", 1000000}}, 16, "at least 16"},
        {{{"TimeBufferInMS", 0.1}}, 16, "at least 16"},
        {{{"TimeBufferInMS", 5000.0}}, 65535, "at most half the FIFO"},
        {{{"TimeBufferInMS", 1.0e300}}, 65535, "at most half the FIFO"},
        {{{"TimeBufferInMS", nan}}, 1920, "no time reads 40 ms"},
        {{{"TimeBufferInMS", -5.0}}, 1920, "no time reads 40 ms"},
        {{{"IsTimeBufferDefinedInMS", false}, {"FFTSizePowerOfTwo", 40}}, 21845, "2^16 / 3"},
    };

    for (const auto& c : cases)
    {
        ThreadFixture f (c.settings);
        ASSERT_TRUE (f.thread.buildAnalyzer()) << c.what;
        EXPECT_EQ (f.thread.getTargetBlockSize(), c.blockLength) << c.what;
        // A build starts at the target length; only later passes may move the current length away
        // from it.
        EXPECT_EQ (f.thread.getCurrentBlockSize(), c.blockLength) << c.what;
        EXPECT_EQ (f.thread.getMaxBlockSize(), 65535);
        EXPECT_FLOAT_EQ (f.thread.getAnalysisLoad(), 0.9f);
    }
}

TEST (SpectrumAnalyzerThread, nothingIsBuiltWithoutARateChannelsOrADivisor)
{
    struct Case
    {
        std::vector<tovi::test::Setting> settings;
        double sampleRate;
        const char* what;
    };

    // Infinity is greater than 0, and a comparison with NaN is false, so a plain test for a rate
    // of 0 or less would let both through. The channel rows lie on either side of the permitted
    // range, 6 being more than the FIFO's four.
    const Case cases[] = {
        {{}, 0.0, "no sample rate"},
        {{}, -44100.0, "a negative rate"},
        {{}, std::numeric_limits<double>::quiet_NaN(), "a rate that is not a number"},
        {{}, std::numeric_limits<double>::infinity(), "an infinite rate"},
        {{{"NumInputChannels", 6}}, 48000.0, "six channels on a FIFO of four"},
        {{{"NumInputChannels", 0}}, 48000.0, "no channels"},
        {{{"TimeBufferDivisor", 0}}, 48000.0, "a divisor of 0"},
    };

    for (const auto& c : cases)
    {
        ThreadFixture f (c.settings, c.sampleRate);
        EXPECT_FALSE (f.thread.buildAnalyzer()) << c.what;
        // A failed build leaves no analyser behind and no thread running, so callers have to
        // expect a null pointer from getAnalyzer().
        EXPECT_EQ (f.thread.getAnalyzer(), nullptr) << c.what;
        EXPECT_FALSE (f.thread.isThreadRunning()) << c.what;

        // The audio thread's writes go nowhere.
        f.write (512);
        EXPECT_EQ (f.thread.getNumWaitingSamples(), 0) << c.what;
        // Input refused because nothing is built is not a loss; the counter is for blocks that
        // found the FIFO too full.
        EXPECT_EQ (f.thread.getLostBlockCount(), 0) << c.what;
    }
}

TEST (SpectrumAnalyzerThread, theModeChoosesTheAnalyserAndTheChannelMapIsCutToTheChannels)
{
    // Four entries for two active channels: the map keeps the first two, 1 and 0, and drops the
    // rest. Channels beyond the list read the default of -1.
    ThreadFixture fft ({{"WhichInputChannelsToUse", juce::Array<juce::var>{1, 0, 2, 3}}});
    ASSERT_TRUE (fft.thread.buildAnalyzer());
    EXPECT_NE (dynamic_cast<VantLib::SpectrumAnalyzerFFT*> (fft.thread.getAnalyzer()), nullptr);
    EXPECT_EQ (fft.thread.getActiveChannelCount(), 2);

    const auto& map = fft.thread.getChannelMap();
    EXPECT_EQ (map.sourceChannel.values, (std::vector<int>{1, 0}));
    EXPECT_EQ (map.sourceChannel.defaultValue, -1);
    EXPECT_TRUE (map.mode.values.empty());
    EXPECT_EQ (map.mode.defaultValue, 1);
    EXPECT_EQ (map.secondChannel.defaultValue, -1);

    ThreadFixture bank ({{"AnalzerMode", 2}});
    ASSERT_TRUE (bank.thread.buildAnalyzer());
    // The filter bank is recognised by not being the FFT class and by its single bin for one
    // analysis.
    EXPECT_EQ (dynamic_cast<VantLib::SpectrumAnalyzerFFT*> (bank.thread.getAnalyzer()), nullptr);
    EXPECT_EQ (bank.thread.getAnalyzer()->getBinCountForOneAnalysis(), 1);
}

TEST (SpectrumAnalyzerThread, theBlockGrowsWhileTwoBlocksWaitAndShrinksBackWhenTheAnalysisIsQuick)
{
    struct Case
    {
        int waiting, length, target;
        float load;
        int next;
    };

    // Growth is by a tenth: 2000 becomes 2200 when 5000 samples wait, but exactly 4000 is not more
    // than two blocks. Shrinking is by a tenth too: 3000 becomes 2700, while 2200 would become
    // 1980 and stops at the target of 2000. At a load of 0.6 the length stays. 65000 would grow to
    // 71500 and is cut to 65535.
    const Case cases[] = {
        {5000, 2000, 2000, 0.9f, 2200},                              // more than two blocks wait
        {3000, 2000, 2000, 0.1f, 2000},                              // not more than two
        {4000, 2000, 2000, 0.1f, 2000}, {0, 2200, 2000, 0.3f, 2000}, // 10 % shorter, but not below the target
        {0, 2200, 2000, 0.6f, 2200},                                 // busy: stays
        {0, 3000, 2000, 0.3f, 2700},    {200000, 65000, 2000, 0.9f, 65535} // at most the longest block
    };

    for (const auto& c : cases)
        EXPECT_EQ (SpectrumAnalyzerThread::adaptedBlockLength (c.waiting, c.length, c.target, 65535, c.load),
                   c.next)
            << c.waiting << " waiting, length " << c.length;
}

TEST (SpectrumAnalyzerThread, theFirstReceiverGetsTheResultItselfAndTheOthersCopies)
{
    ThreadFixture f ({});
    tovi::test::CountingReceiver first, second;
    f.thread.addReceiver (first);
    f.thread.addReceiver (second);
    // Added a second time on purpose: the receiver must still be called once for the pass, as
    // first.calls shows below.
    f.thread.addReceiver (first);
    ASSERT_TRUE (f.thread.buildAnalyzer());

    // Ownership travels from here to the thread, from there into the first receiver's queue, and
    // ends in the unique_ptr made by takeResults(). The test must not delete it itself.
    auto* recycled = new ThreadOutput();
    f.thread.recycleOutput (recycled);
    // Exactly one block at the default settings, so the single pass makes one result and leaves
    // nothing waiting.
    f.write (1920);
    f.thread.runPass();

    const auto firstResults = takeResults (first);
    const auto secondResults = takeResults (second);
    ASSERT_EQ (firstResults.size(), 1u);
    ASSERT_EQ (secondResults.size(), 1u);
    // Compares addresses, not contents: equal pointers prove that the object was reused and not
    // copied.
    EXPECT_EQ (firstResults[0].get(), recycled) << "the recycled result was refilled and handed on";
    EXPECT_NE (secondResults[0].get(), recycled);
    EXPECT_EQ (secondResults[0]->segments.size(), firstResults[0]->segments.size());
    EXPECT_EQ (secondResults[0]->inputPeakDb, firstResults[0]->inputPeakDb);
    EXPECT_EQ (first.calls, 1);
    EXPECT_EQ (second.calls, 1);
    EXPECT_EQ (f.thread.getNumWaitingSamples(), 0);

    // The receivers are declared after the fixture and so destroyed before its thread. They have
    // to be taken off the list while they still exist.
    f.thread.removeReceiver (first);
    f.thread.removeReceiver (second);
}

TEST (SpectrumAnalyzerThread, aReceiverWithAFullQueueIsSkippedAndOnlyLosesResults)
{
    ThreadFixture f ({});
    tovi::test::CountingReceiver first, second;
    f.thread.addReceiver (first);
    f.thread.addReceiver (second);
    ASSERT_TRUE (f.thread.buildAnalyzer());

    // Nobody empties the queues between the passes, so the third and fourth results find no room.
    for (int pass = 0; pass < 4; ++pass)
    {
        f.write (1920, pass);
        f.thread.runPass();
    }

    // At most two results wait in a queue of three slots.
    EXPECT_EQ (takeResults (first).size(), 2u);
    EXPECT_EQ (takeResults (second).size(), 2u);
    // The receiver is called on all four passes, although only two results fitted its queue. A
    // call is therefore no promise of a new result.
    EXPECT_EQ (first.calls, 4);

    f.thread.removeReceiver (first);
    f.thread.removeReceiver (second);
}

TEST (SpectrumAnalyzerThread, blocksThatDoNotFitTheFifoAreCountedAsLost)
{
    ThreadFixture f ({}, 48000.0, 4096);
    ASSERT_TRUE (f.thread.buildAnalyzer());
    // 4096 / 2 - 1, still above the 1920 samples the settings ask for, so the target is not
    // shortened.
    EXPECT_EQ (f.thread.getMaxBlockSize(), 2047);

    f.write (1920);
    f.write (1920);
    // 3840 samples wait already and 1920 more would make 5760, above the 4096 the FIFO was made
    // for. The block is dropped whole, not in part, and counted once.
    f.write (1920);
    EXPECT_EQ (f.thread.getNumWaitingSamples(), 3840);
    EXPECT_EQ (f.thread.getLostBlockCount(), 1);

    // Stopping closes the input but keeps what already waits. The write after it leaves both the
    // FIFO and the loss counter as they were.
    f.thread.stopAnalysis();
    f.write (512);
    EXPECT_EQ (f.thread.getNumWaitingSamples(), 3840) << "a stopped analysis takes no input";
    EXPECT_EQ (f.thread.getLostBlockCount(), 1);
}

TEST (SpectrumAnalyzerThread, aPassGrowsTheBlockWhenMoreThanTwoBlocksWait)
{
    ThreadFixture f ({});
    ASSERT_TRUE (f.thread.buildAnalyzer());

    // More than 2 * 1920 = 3840, so the pass lengthens the block to 1920 * 1.1 = 2112 before it
    // reads. It takes that new length at once, leaving 2888. The target stays at 1920, so the
    // block can shrink back later.
    f.write (5000);
    f.thread.runPass();
    EXPECT_EQ (f.thread.getCurrentBlockSize(), 2112);
    EXPECT_EQ (f.thread.getNumWaitingSamples(), 5000 - 2112);
    EXPECT_EQ (f.thread.getTargetBlockSize(), 1920);
}

TEST (SpectrumAnalyzerThread, theSelectionIsAtLeastTwentyPixelsWide)
{
    ThreadFixture f ({});
    // The limit is in pixels while a selection is given as fractions of the width, so the width
    // must be known first. At 1000 pixels, 0.2 to 0.221 is 21 pixels and passes, 0.2 to 0.215 is
    // 15 and does not.
    f.thread.setDisplayTransformer ({1000, 250, 3.0f, 10.0f});

    struct Case
    {
        float a, b, from, to;
    };

    const Case cases[] = {
        {0.5f, 0.2f, 0.2f, 0.5f},
        {0.2f, 0.215f, -1.0f, -1.0f}, // 15 pixels
        {0.2f, 0.221f, 0.2f, 0.221f},
        {std::numeric_limits<float>::quiet_NaN(), 0.5f, -1.0f, -1.0f},
    };

    for (const auto& c : cases)
    {
        // The rows share one thread, and both refused ones follow a valid selection. Reading -1 at
        // both ends therefore shows that a refused selection clears the old one instead of leaving
        // it in place.
        f.thread.setSelection (c.a, c.b);
        EXPECT_EQ (f.thread.getSelectionFrom(), c.from) << c.a << ", " << c.b;
        EXPECT_EQ (f.thread.getSelectionTo(), c.to) << c.a << ", " << c.b;
    }
}

TEST (SpectrumAnalyzerThread, theDisplayGeometryReachesTheAnalyser)
{
    ThreadFixture f ({});
    ASSERT_TRUE (f.thread.buildAnalyzer());
    EXPECT_EQ (f.thread.getAnalyzer()->getDisplayTransformer().width, 10)
        << "until a display reports its size";

    const VantLib::DisplayTransformer geometry{800, 200, std::log (20.0f), std::log (20000.0f)};
    // Set after the build and checked before a pass, so the geometry must reach the existing
    // analyser directly, without a rebuild or a turn of the loop.
    f.thread.setDisplayTransformer (geometry);
    EXPECT_TRUE (f.thread.getAnalyzer()->getDisplayTransformer() == geometry);
    EXPECT_TRUE (f.thread.getDisplayTransformer() == geometry);

    // A pass must also run through with the new size; nothing is checked after it.
    f.write (1920);
    f.thread.runPass();
}
