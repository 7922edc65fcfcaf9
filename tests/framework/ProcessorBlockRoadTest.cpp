/*
 * Sends noise, constant levels, play head positions and note-ons through a TestProcessor block by
 * block and compares what comes out, or what the processor recorded, with values worked out
 * beforehand. A test sets latency, MIDI delay or a bypass parameter, prepares the processor at a
 * sample rate and block size, then runs blocks and looks at the result. Helpers join the output of
 * successive blocks, so block borders drop out of the comparison. The processor hands the product
 * stretches called pieces, which it counts in numPieces. Delay, ramp and waiting MIDI events live
 * on between blocks, so the order of blocks matters.
 */
#include "framework/FadeLevelJob.h"
#include "support/RealtimeGuard.h"
#include "support/TestProcessor.h"

#include <gtest/gtest.h>

#include <vector>

using tovi::test::TestProcessor;
using FadeLevelJob = VantLib::VantAudioProcessor::FadeLevelJob;

namespace
{
using BusesProperties = TestProcessor::BusesProperties;

// Gives the buffer one more output channel than there are inputs, so channel 1 arrives without
// host input and the processor has to decide what it holds.
BusesProperties monoToStereo()
{
    return BusesProperties()
        .withInput ("Input", juce::AudioChannelSet::mono(), true)
        .withOutput ("Output", juce::AudioChannelSet::stereo(), true);
}

/** Host input of one channel, deterministic noise. */
template <typename SampleType>
std::vector<SampleType> makeNoise (int numSamples, int seed)
{
    // The same seed gives the same sequence, so a test can rebuild the input of a finished run
    // instead of keeping it. The numbers are drawn as doubles and then cast, so the float noise is
    // the double noise rounded.
    juce::Random random (seed);
    std::vector<SampleType> samples;

    for (int i = 0; i < numSamples; ++i)
        samples.push_back (static_cast<SampleType> (random.nextDouble() * 2.0 - 1.0));

    return samples;
}

/** Feeds channel c of the host the noise of seed c + 1 in blocks of the given sizes (through
    processBlock, or processBlockBypassed when asked) and returns channel by channel what came
    out. Channels past numInputChannels start each block holding garbage (0.625). */
template <typename SampleType>
std::vector<std::vector<SampleType>> runThrough (TestProcessor& processor, int numChannels,
                                                 int numInputChannels, const std::vector<int>& blockSizes,
                                                 bool useBypassedCall = false)
{
    // The noise is made once for the whole run and then cut up, which keeps the input continuous
    // across block borders; a delay that reaches back into the previous block can then be checked.
    int total = 0;

    for (auto size : blockSizes)
        total += size;

    std::vector<std::vector<SampleType>> inputs, outputs ((size_t) numChannels);

    for (int c = 0; c < numInputChannels; ++c)
        inputs.push_back (makeNoise<SampleType> (total, c + 1));

    int position = 0;

    for (auto size : blockSizes)
    {
        juce::AudioBuffer<SampleType> buffer (numChannels, size);
        juce::MidiBuffer midi;

        // inputs has entries for the first numInputChannels channels alone, so the comparison with
        // c must come before the indexing.
        for (int c = 0; c < numChannels; ++c)
            for (int i = 0; i < size; ++i)
                buffer.setSample (c, i,
                                  c < numInputChannels ? inputs[(size_t) c][(size_t) (position + i)]
                                                       : static_cast<SampleType> (0.625));

        {
            // processBlock and processBlockBypassed are called directly here, so this code has to
            // take the callback lock itself. The lock is released before the output is copied.
            const juce::ScopedLock sl (processor.getCallbackLock());

            if (useBypassedCall)
                processor.processBlockBypassed (buffer, midi);
            else
                processor.processBlock (buffer, midi);
        }

        for (int c = 0; c < numChannels; ++c)
            for (int i = 0; i < size; ++i)
                outputs[(size_t) c].push_back (buffer.getSample (c, i));

        position += size;
    }

    return outputs;
}

/** out[t] == in[t - delay] (0 before), bit for bit. */
template <typename SampleType>
void expectDelayedCopy (const std::vector<SampleType>& out, const std::vector<SampleType>& in, int delay)
{
    // A failed ASSERT leaves this helper but not the test that called it. The size check also
    // keeps the index into in within range below.
    ASSERT_EQ (out.size(), in.size());

    for (size_t t = 0; t < out.size(); ++t)
    {
        // With a delay of 64, sample 63 is still 0 and sample 64 is in[0]. The comparison comes
        // first because t - delay would wrap around for smaller t.
        const auto expected = t < (size_t) delay ? SampleType (0) : in[t - (size_t) delay];
        ASSERT_EQ (out[t], expected) << "sample " << t;
    }
}

template <typename SampleType>
void prepareInPrecision (TestProcessor& processor, double sampleRate, int blockSize)
{
    // The precision is chosen before preparing, so that the preparation already knows which sample
    // type the blocks will have.
    processor.setProcessingPrecision (std::is_same_v<SampleType, double>
                                          ? juce::AudioProcessor::doublePrecision
                                          : juce::AudioProcessor::singlePrecision);
    processor.prepareLikeHost (sampleRate, blockSize);
}

// 1526 samples in total. The sizes reach the prepared maximum of 512 and also go below the 64
// samples of latency used with them: blocks of 37 and 1 can be filled from older input alone.
const std::vector<int> unevenBlocks{512, 100, 37, 512, 1, 300, 64};

template <typename SampleType>
class ProcessorBypass : public ::testing::Test
{
};

using Precisions = ::testing::Types<float, double>;
// The typed tests below run once with float and once with double, and TypeParam is the sample type
// of the run.
TYPED_TEST_SUITE (ProcessorBypass, Precisions);
} // namespace

TYPED_TEST (ProcessorBypass, bypassSwitchOutputsTheInputDelayedByTheLatencyBitExact)
{
    TestProcessor processor;
    processor.extraLatency = 64;
    // The wet value 0.7 is unlike the noise, so processed sound leaking into the bypassed output
    // would break the exact comparison.
    processor.writesWet = true;
    processor.wetValue = 0.7f;
    processor.doublePassesThrough = true;
    processor.addBypassParameter() = true;
    prepareInPrecision<TypeParam> (processor, 48000.0, 512);

    const auto outputs = runThrough<TypeParam> (processor, 2, 2, unevenBlocks);

    // outputs[0].size() is the 1526 samples of the run, and seed c + 1 is the one runThrough used
    // for channel c, so this is the input again.
    for (int c = 0; c < 2; ++c)
        expectDelayedCopy (outputs[(size_t) c], makeNoise<TypeParam> ((int) outputs[0].size(), c + 1), 64);

    EXPECT_GT (processor.numPieces, 0) << "the product keeps processing while bypassed";
}

TYPED_TEST (ProcessorBypass, hostBypassOutputsTheInputDelayedByTheLatencyBitExact)
{
    TestProcessor processor;
    processor.extraLatency = 64;
    prepareInPrecision<TypeParam> (processor, 48000.0, 512);

    // No bypass parameter is added in this test; the last argument asks for the bypass through
    // processBlockBypassed instead.
    const auto outputs = runThrough<TypeParam> (processor, 2, 2, unevenBlocks, true);

    for (int c = 0; c < 2; ++c)
        expectDelayedCopy (outputs[(size_t) c], makeNoise<TypeParam> ((int) outputs[0].size(), c + 1), 64);

    EXPECT_EQ (processor.numPieces, 0) << "no hook runs in the host's bypass";
}

TYPED_TEST (ProcessorBypass, switchingBypassOnContinuesTheDelayedInputWithoutAGap)
{
    TestProcessor processor;
    processor.extraLatency = 64;
    processor.writesWet = true;
    processor.doublePassesThrough = true;
    // The reference is kept because the switch is thrown later, between two blocks, while the
    // delay is already filled.
    auto& bypass = processor.addBypassParameter();
    prepareInPrecision<TypeParam> (processor, 48000.0, 256);

    const auto* fifo = processor.getBypassDelay<TypeParam>();
    ASSERT_NE (fifo, nullptr);

    // Not bypassed: the delay keeps exactly the latency, block after block.
    const auto noise = makeNoise<TypeParam> (256 * 3, 1);
    // runBlock writes its result into this buffer, so both channels are filled anew before each
    // block.
    juce::AudioBuffer<TypeParam> buffer (2, 256);

    for (int block = 0; block < 3; ++block)
    {
        if (block == 2)
            bypass = true;

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 256; ++i)
                buffer.setSample (c, i, noise[(size_t) (block * 256 + i)]);

        processor.runBlock (buffer);
        // A block puts in as many samples as it takes out, so the fill stays at the latency. A
        // different count would shift the output at the moment the bypass goes on.
        EXPECT_EQ (fifo->getNumReady(), 64) << "block " << block;
    }

    // The buffer still holds the third block, the first bypassed one. Sample 0 must be noise[448]
    // and sample 63 noise[511], both fed while the bypass was off; from sample 64 on the block's
    // own input follows, starting at noise[512].
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ (buffer.getSample (0, i), noise[(size_t) (2 * 256 + i - 64)]) << i;
}

TYPED_TEST (ProcessorBypass, extraOutputBecomesACopyOfTheDelayedMonoInput)
{
    TestProcessor processor (monoToStereo());
    processor.extraLatency = 16;
    processor.writesWet = true;
    processor.doublePassesThrough = true;
    processor.addBypassParameter() = true;
    prepareInPrecision<TypeParam> (processor, 44100.0, 512);

    // One processor serves both passes and its bypass switch stays on, so the second pass tests
    // the host's call on top of the switch, with a delay that is no longer empty.
    for (const bool hostBypass : {false, true})
    {
        const auto outputs = runThrough<TypeParam> (processor, 2, 1, {512, 200}, hostBypass);
        const auto input = makeNoise<TypeParam> (712, 1);

        // The delay carries on from the previous run's input, so compare from the latency on.
        for (size_t t = 16; t < input.size(); ++t)
        {
            // Starting at t = 16 keeps the index at 0 or above: output sample 16 is input[0], and
            // the last one, 711, is input[695].
            ASSERT_EQ (outputs[0][t], input[t - 16]) << t;
            ASSERT_EQ (outputs[1][t], input[t - 16]) << "a copy, not a sum with the 0.625 held there: " << t;
        }
    }
}

TYPED_TEST (ProcessorBypass, extraOutputIsSilentWhenTheProductDoesNotDuplicateItsInput)
{
    TestProcessor processor (monoToStereo());
    processor.duplicatesInput = false;
    processor.writesWet = true;
    processor.doublePassesThrough = true;
    processor.addBypassParameter() = true;
    prepareInPrecision<TypeParam> (processor, 44100.0, 512);

    for (const bool hostBypass : {false, true})
    {
        // Channel 1 enters holding 0.625, so zeros there show that the processor cleared it rather
        // than left it alone.
        const auto outputs = runThrough<TypeParam> (processor, 2, 1, {512}, hostBypass);

        for (auto sample : outputs[1])
            ASSERT_EQ (sample, TypeParam (0));
    }
}

TEST (ProcessorBypassLimits, blockLargerThanTheDelayIsSilentAndKeepsTheLatency)
{
    TestProcessor processor;
    processor.extraLatency = 8;
    processor.writesWet = true;
    processor.wetValue = 0.7f;
    processor.addBypassParameter() = true;
    processor.prepareLikeHost (48000.0, 64);
    // The delay holds one prepared block, the latency and 10 more samples: 82 in all. The
    // 200-sample block below does not fit, while the 64-sample block does.
    ASSERT_EQ (processor.getBypassDelay<float>()->getCapacity(), 64 + 8 + 10);

    const auto outputs = runThrough<float> (processor, 2, 2, {200, 64});

    for (size_t t = 0; t < 200; ++t)
        ASSERT_EQ (outputs[0][t], 0.0f) << "skipped whole: silence, not the wet 0.7: " << t;

    // Read after both blocks: neither the skipped block nor the one that fitted has changed the 8
    // waiting samples.
    EXPECT_EQ (processor.getBypassDelay<float>()->getNumReady(), 8);

    // The next block comes out delayed by the latency again, after the 8 primed samples.
    const auto input = makeNoise<float> (264, 1);

    // Samples 200 to 207 are the primed zeros, and sample 208 is input[200], the first of the
    // second block. Nothing from the skipped block comes out late: input[192] to input[199] would
    // otherwise stand in place of the zeros.
    for (size_t t = 200; t < 264; ++t)
        ASSERT_EQ (outputs[0][t], t < 208 ? 0.0f : input[t - 8]) << t;
}

//==============================================================================
TEST (ProcessorOutputRamp, followsTheRampFormulaAcrossBlocks)
{
    struct Precision
    {
        bool isDouble;
    };

    for (const Precision precision : {Precision{false}, Precision{true}})
    {
        TestProcessor processor;
        processor.doublePassesThrough = true;
        processor.setProcessingPrecision (precision.isDouble ? juce::AudioProcessor::doublePrecision
                                                             : juce::AudioProcessor::singlePrecision);
        processor.prepareLikeHost (48000.0, 256);

        // Five blocks of 256 make 1280 samples, so the ramp of 1000 crosses three block borders
        // and ends inside the fourth block, at 1000 - 768 = 232.
        constexpr double a = 0.9, b = 0.15;
        constexpr int length = 1000;
        // The values are start level, target level, samples remaining and full length; remaining
        // equal to length means the ramp has not begun.
        processor.setOutputRamp ({(float) a, (float) b, length, length});

        std::vector<double> gains;

        for (int block = 0; block < 5; ++block)
        {
            // Both buffers are filled with ones, but the one matching the precision is run. With
            // an input of 1 the output sample is the gain itself.
            juce::AudioBuffer<float> single (2, 256);
            juce::AudioBuffer<double> twice (2, 256);

            for (int c = 0; c < 2; ++c)
            {
                juce::FloatVectorOperations::fill (single.getWritePointer (c), 1.0f, 256);
                juce::FloatVectorOperations::fill (twice.getWritePointer (c), 1.0, 256);
            }

            if (precision.isDouble)
                processor.runBlock (twice);
            else
                processor.runBlock (single);

            for (int i = 0; i < 256; ++i)
                gains.push_back (precision.isDouble ? twice.getSample (1, i)
                                                    : (double) single.getSample (1, i));
        }

        // The levels as stored (floats), then a + (b - a) (L - r + j) / L per sample.
        const double start = (float) a, target = (float) b;

        for (size_t n = 0; n < gains.size(); ++n)
        {
            // Sample 0 gets the start level, sample 500 gets 0.9 - 0.75 * 0.5 = 0.525, and sample
            // 999 is still just above the target at 0.15075. The target itself first applies at
            // sample 1000.
            const double expected =
                n < (size_t) length ? start + (target - start) * (double) n / length : target;
            ASSERT_NEAR (gains[n], expected, 1.0e-7) << (precision.isDouble ? "double " : "float ") << n;
        }

        EXPECT_EQ (processor.getOutputRamp().remaining, 0);
        // Once the ramp has run out its start is the target as well, so the level reached can be
        // read from start.
        EXPECT_EQ (processor.getOutputRamp().start, (float) b)
            << "the target level is applied from sample 232 on";
    }
}

TEST (ProcessorOutputRamp, suspendedPiecesAreSilentAndTheRampWaits)
{
    TestProcessor processor;
    processor.prepareLikeHost (48000.0, 256);
    // Three blocks of 256 follow, 768 samples. Had the ramp moved on while suspended, 232 would
    // remain instead of 1000.
    processor.setOutputRamp ({1.0f, 0.0f, 1000, 1000});

    processor.suspendProcessing (true);
    juce::AudioBuffer<float> buffer (2, 256);

    for (int block = 0; block < 3; ++block)
    {
        // The processor silences the buffer in place, so without this refill the later blocks
        // would be silent already and prove nothing.
        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (c), 0.5f, 256);

        processor.runBlock (buffer);
        EXPECT_EQ (buffer.getMagnitude (0, 256), 0.0f);
    }

    EXPECT_EQ (processor.getOutputRamp().remaining, 1000);
    EXPECT_EQ (processor.numPieces, 0);
}

TEST (ProcessorBlockRoad, blockWithoutSamplesDoesNothing)
{
    TestProcessor processor;
    processor.prepareLikeHost (48000.0, 256);
    juce::AudioBuffer<float> empty (2, 0);

    processor.runBlock (empty);

    EXPECT_EQ (processor.numPieces, 0);
    // An empty block also does not count as audio having run.
    EXPECT_FALSE (processor.hasAudioRun());
}

//==============================================================================
namespace
{
// Stands in for the host's transport. The position is empty until a test sets it, and a test may
// change it between blocks because runBlock is called on the same thread.
class FakePlayHead : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override { return position; }

    juce::Optional<PositionInfo> position;
};

juce::AudioPlayHead::PositionInfo hostPosition (double bpm, double ppq)
{
    juce::AudioPlayHead::PositionInfo info;
    // PositionInfo keeps its values as optionals, so a tempo of 0 passed here is a tempo the host
    // did report, not a missing one.
    info.setBpm (bpm);
    info.setPpqPosition (ppq);
    info.setIsPlaying (true);
    return info;
}

// The input is cleared because these tests look at the position the processor reports, not at the
// sound.
void runSilentBlocks (TestProcessor& processor, int numBlocks, int blockSize)
{
    juce::AudioBuffer<float> buffer (2, blockSize);

    for (int block = 0; block < numBlocks; ++block)
    {
        buffer.clear();
        processor.runBlock (buffer);
    }
}
} // namespace

TEST (ProcessorPlayHead, withoutAPlayHeadThePositionRunsOnEveryBlockAt120Bpm)
{
    TestProcessor processor;
    processor.prepareLikeHost (48000.0, 480);
    processor.setReadsPlayHead (true);

    // 480 samples at 120 beats per minute and 48 kHz are 0.02 quarter notes.
    const double perBlock = 480.0 * 120.0 / (60.0 * 48000.0);

    for (int block = 1; block <= 5; ++block)
    {
        runSilentBlocks (processor, 1, 480);
        EXPECT_EQ (processor.getPositionInfo().bpm, 120.0);
        // The position already includes the block just run: 0.02 after the first and 0.1 after the
        // fifth. The small tolerance allows for rounding in repeated additions.
        EXPECT_NEAR (processor.getPositionInfo().ppqPosition, block * perBlock, 1.0e-12) << "block " << block;
    }
}

TEST (ProcessorPlayHead, stoppedHostPositionRunsOnEveryBlockAtTheHostTempo)
{
    TestProcessor processor;
    FakePlayHead head;
    head.position = hostPosition (90.0, 16.0);
    processor.setPlayHead (&head);
    processor.prepareLikeHost (44100.0, 441);
    processor.setReadsPlayHead (true);

    // 441 samples at 90 beats per minute and 44.1 kHz are 0.015 quarter notes.
    const double perBlock = 441.0 * 90.0 / (60.0 * 44100.0);

    runSilentBlocks (processor, 1, 441);
    EXPECT_EQ (processor.getPositionInfo().ppqPosition, 16.0) << "the host moved from nowhere to 16";

    // The host keeps reporting 16, which counts as standing still although its playing flag is
    // set. The position then runs from 0 and not from 16: 0.015 after the first of these blocks,
    // 0.06 after the fourth.
    for (int block = 1; block <= 4; ++block)
    {
        runSilentBlocks (processor, 1, 441);
        EXPECT_EQ (processor.getPositionInfo().bpm, 90.0);
        EXPECT_NEAR (processor.getPositionInfo().ppqPosition, block * perBlock, 1.0e-12) << "block " << block;
    }

    EXPECT_EQ (processor.getLastHostPpqPosition(), 16.0);
    // head is declared after processor and so is destroyed before it; the pointer is taken back
    // while head still exists.
    processor.setPlayHead (nullptr);
}

TEST (ProcessorPlayHead, movingHostPositionIsTakenAsItIs)
{
    TestProcessor processor;
    FakePlayHead head;
    processor.setPlayHead (&head);
    processor.prepareLikeHost (48000.0, 512);
    processor.setReadsPlayHead (true);

    // A block of 512 samples at this tempo lasts about 0.025 quarter notes, so these steps do not
    // match the block length. The host's value must come through exactly, even over the jump to 8.
    for (const double ppq : {1.0, 1.25, 1.5, 8.0})
    {
        head.position = hostPosition (140.0, ppq);
        runSilentBlocks (processor, 1, 512);
        EXPECT_EQ (processor.getPositionInfo().ppqPosition, ppq);
        EXPECT_EQ (processor.getPositionInfo().bpm, 140.0);
        EXPECT_TRUE (processor.getPositionInfo().isPlaying);
    }

    // The processor's own running position is not advanced while the host moves.
    EXPECT_EQ (processor.getFreeRunningPpqPosition(), 0.0);
    processor.setPlayHead (nullptr);
}

TEST (ProcessorPlayHead, hostTempoOfZeroBecomes120AndUnreadPositionStaysAtItsDefaults)
{
    TestProcessor processor;
    FakePlayHead head;
    head.position = hostPosition (0.0, 3.0);
    processor.setPlayHead (&head);
    processor.prepareLikeHost (48000.0, 512);

    // This block runs before the play head is asked for. Since 3.0 was not read here, it still
    // counts as a new host position in the next block and is taken as it is.
    runSilentBlocks (processor, 1, 512);
    EXPECT_EQ (processor.getPositionInfo().ppqPosition, 0.0) << "the product did not ask for the play head";

    processor.setReadsPlayHead (true);
    runSilentBlocks (processor, 1, 512);
    EXPECT_EQ (processor.getPositionInfo().bpm, 120.0);
    EXPECT_EQ (processor.getPositionInfo().ppqPosition, 3.0);
    processor.setPlayHead (nullptr);
}

//==============================================================================
namespace
{
using RecordedEvent = TestProcessor::RecordedEvent;

// Positions are samples from the start of this block, not from the start of the run.
struct MidiBlock
{
    int numSamples;
    std::vector<std::pair<int, int>> events; // position, note
};

/** Runs the blocks with their note-on events; returns, per piece the product saw, the events as
    (position, note). */
std::vector<std::vector<std::pair<int, int>>> runMidi (TestProcessor& processor,
                                                       const std::vector<MidiBlock>& blocks)
{
    for (const auto& block : blocks)
    {
        juce::AudioBuffer<float> buffer (2, block.numSamples);
        buffer.clear();
        juce::MidiBuffer midi;

        for (const auto& [position, note] : block.events)
            midi.addEvent (juce::MidiMessage::noteOn (1, note, 0.5f), position);

        // Must be read before runBlock, which may change the buffer. If the host sent nothing,
        // delayed events that reach the product in this block must not show up in the host's
        // buffer.
        const bool hostSentNothing = midi.isEmpty();
        processor.runBlock (buffer, midi);

        if (hostSentNothing)
        {
            EXPECT_TRUE (midi.isEmpty()) << "the host's buffer comes back empty";
        }
    }

    // Counts from the first piece the processor ever recorded, so a processor should go through
    // runMidi once.
    std::vector<std::vector<std::pair<int, int>>> pieces;

    for (int p = 0; p < processor.numPieces; ++p)
    {
        // A piece without events still gets an entry, so the index in the result is the number of
        // the piece.
        pieces.emplace_back();

        for (int e = 0; e < processor.pieceMidiEvents[(size_t) p]; ++e)
        {
            const auto& event = processor.pieceMidi[(size_t) p][(size_t) e];
            pieces.back().emplace_back (event.position, event.note);
        }
    }

    return pieces;
}

using Pieces = std::vector<std::vector<std::pair<int, int>>>;

struct MidiDelayCase
{
    const char* name;
    int delay;
    std::vector<MidiBlock> blocks;
    Pieces expected;
};

// Lets a failure message show the case's name instead of its raw bytes.
void PrintTo (const MidiDelayCase& c, std::ostream* os)
{
    *os << c.name;
}

class ProcessorMidiDelay : public ::testing::TestWithParam<MidiDelayCase>
{
};
} // namespace

TEST_P (ProcessorMidiDelay, eventsReachTheProductLaterByTheDelay)
{
    const auto& c = GetParam();
    TestProcessor processor;
    processor.midiDelay = c.delay;
    processor.prepareLikeHost (48000.0, 512);

    EXPECT_EQ (runMidi (processor, c.blocks), c.expected);
}

// The expected position is event position plus delay, less the samples of the blocks before. In
// intoTheNextBlock, 10 + 100 = 110 lies 46 samples into the second block of 64. In
// waitingSeveralBlocks, 0 + 150 passes two blocks and arrives at 22 in the third. In
// carriedAndNewInOnePiece, the carried event lands at 20 + 20 - 32 = 8, ahead of the new one at 5
// + 20 = 25.
INSTANTIATE_TEST_SUITE_P (
    Cases, ProcessorMidiDelay,
    ::testing::Values (
        MidiDelayCase{"withinTheBlock", 5, {{64, {{10, 60}}}}, {{{15, 60}}}},
        MidiDelayCase{"intoTheNextBlock", 100, {{64, {{10, 60}}}, {64, {}}, {64, {}}}, {{}, {{46, 60}}, {}}},
        MidiDelayCase{"pastTheEndOfALongerBlock", 100, {{128, {{70, 61}}}, {128, {}}}, {{}, {{42, 61}}}},
        MidiDelayCase{
            "waitingSeveralBlocks", 150, {{64, {{0, 62}}}, {64, {}}, {64, {}}}, {{}, {}, {{22, 62}}}},
        MidiDelayCase{"carriedOnePieceAtATime",
                      40,
                      {{32, {{20, 60}}}, {32, {{1, 61}}}, {32, {}}},
                      {{}, {{28, 60}}, {{9, 61}}}},
        MidiDelayCase{
            "carriedAndNewInOnePiece", 20, {{32, {{20, 60}}}, {32, {{5, 61}}}}, {{}, {{8, 60}, {25, 61}}}},
        MidiDelayCase{"noDelayPassesEventsAsTheyAre", 0, {{64, {{3, 60}, {40, 61}}}}, {{{3, 60}, {40, 61}}}}),
    [] (const ::testing::TestParamInfo<MidiDelayCase>& item) { return std::string (item.param.name); });

TEST (ProcessorMidiDelayPieces, eventsWaitAcrossPiecesCutByAJob)
{
    // Does nothing when run; its due count alone makes the processor cut the block.
    struct NothingJob : public VantLib::VantAudioProcessor::Job
    {
        void execute() override {}
    };

    TestProcessor processor;
    processor.midiDelay = 40;
    processor.prepareLikeHost (48000.0, 512);

    auto* job = new NothingJob();
    // The due count is set before queueing, since the test does not touch the job again once it is
    // handed over.
    job->dueSamples = 32;
    processor.queueJob (job);

    // The job cuts 64 samples into 32 and 32. The event is due at 0 + 40 = 40, which is 8 samples
    // into the second piece, so the delay has to count across pieces and not just across blocks.
    EXPECT_EQ (runMidi (processor, {{64, {{0, 60}}}}), (Pieces{{}, {{8, 60}}}));
}

//==============================================================================
namespace
{
// The block's fields side by side: GCC 12 at -O3 sees an uninitialised vector in a MidiBlock
// nested in the case list's temporaries.
struct MidiSplitCase
{
    const char* name;
    int numSamples;
    std::vector<std::pair<int, int>> events;
    std::vector<int> expectedLengths;
    Pieces expected;
};

void PrintTo (const MidiSplitCase& c, std::ostream* os)
{
    *os << c.name;
}

class ProcessorMidiSplit : public ::testing::TestWithParam<MidiSplitCase>
{
};
} // namespace

TEST_P (ProcessorMidiSplit, pieceIsCutAtEventPositions)
{
    const auto& c = GetParam();
    TestProcessor processor;
    processor.splitsAtMidi = true;
    processor.prepareLikeHost (48000.0, 512);

    const auto pieces = runMidi (processor, {{c.numSamples, c.events}});

    // Entries past numPieces are not part of the run, so the range stops there.
    EXPECT_EQ (std::vector<int> (processor.pieceLengths.begin(),
                                 processor.pieceLengths.begin() + processor.numPieces),
               c.expectedLengths);
    EXPECT_EQ (pieces, c.expected);
}

// A cut falls at the position of an event, which puts that event at 0 of the next piece: events at
// 10 and 20 in 64 samples give lengths 10, 10 and 44. An event at 0 makes no empty piece before
// it, two events at one position make one cut, and an event at 63 leaves a piece of one sample.
INSTANTIATE_TEST_SUITE_P (
    Cases, ProcessorMidiSplit,
    ::testing::Values (
        MidiSplitCase{"twoEvents", 64, {{10, 60}, {20, 62}}, {10, 10, 44}, {{}, {{0, 60}}, {{0, 62}}}},
        MidiSplitCase{"eventAtTheStart", 64, {{0, 60}, {5, 62}}, {5, 59}, {{{0, 60}}, {{0, 62}}}},
        MidiSplitCase{
            "eventsAtOnePositionStayTogether", 64, {{10, 60}, {10, 62}}, {10, 54}, {{}, {{0, 60}, {0, 62}}}},
        MidiSplitCase{"eventOnTheLastSample", 64, {{63, 60}}, {63, 1}, {{}, {{0, 60}}}}),
    [] (const ::testing::TestParamInfo<MidiSplitCase>& item) { return std::string (item.param.name); });

TEST (ProcessorMidiSplitOff, pieceWithEventsIsOneCallWhenTheProductDoesNotSplit)
{
    TestProcessor processor;
    processor.prepareLikeHost (48000.0, 512);

    EXPECT_EQ (runMidi (processor, {{64, {{10, 60}, {20, 62}}}}), (Pieces{{{10, 60}, {20, 62}}}));
}

//==============================================================================
TEST (ProcessorBlockRoadAllocations, tenThousandBlocksWithJobsFadesMidiAndBypassAllocateNothing)
{
    TestProcessor processor;
    processor.extraLatency = 32;
    processor.midiDelay = 100;
    processor.splitsAtMidi = true;
    auto& bypass = processor.addBypassParameter();
    processor.setReadsPlayHead (true);
    processor.prepareLikeHost (48000.0, 64);

    // The first fade jobs of the process come from the heap; later ones from their pool.
    {
        // The four jobs exist at the same time, so four separate ones go back to the pool. Made
        // and deleted one by one, the same memory could serve for all of them.
        std::vector<FadeLevelJob*> warm;

        for (int i = 0; i < 4; ++i)
            warm.push_back (new FadeLevelJob (processor, 0.0f, 0.0f));

        for (auto* job : warm)
            delete job;
    }

    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;
    // Room for the events is reserved before the guard starts. clear() keeps that room, so the
    // addEvent calls in the loop need no new memory.
    midi.ensureSize (1024);
    bool bypassed = false;

    tovi::test::RealtimeGuard guard;

    for (int block = 0; block < 10000; ++block)
    {
        if (block % 50 == 0)
        {
            // The producer's side: it may lock and allocate.
            const tovi::test::RealtimeGuard::ScopedPause producerSide;
            // The 200 fades alternate between silence and full level and last 48 samples each. A
            // due count below 37 is less than a block, so a fade can start in the middle of one;
            // for block 50 it is 13.
            auto* fade = new FadeLevelJob (processor, (block / 50) % 2 == 0 ? 0.0f : 1.0f, 0.001f);
            fade->dueSamples = block % 37;
            processor.queueJob (fade);
        }

        if (block % 1000 == 999)
        {
            const tovi::test::RealtimeGuard::ScopedPause hostSide;
            bypassed = ! bypassed;
            // Telling the host about the change calls its listeners, which is outside the block
            // processing being measured.
            bypass.setValueNotifyingHost (bypassed ? 1.0f : 0.0f);
        }

        midi.clear();
        // The note-on moves through the 64 positions of a block, so the cuts keep changing place.
        // At position 63 it shares the sample with the note-off.
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.5f), block % 64);
        midi.addEvent (juce::MidiMessage::noteOff (1, 60), 63);

        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (c), 0.25f, 64);

        processor.runBlock (buffer, midi);
    }

    // The checks themselves may allocate, so the guard is paused before they run.
    const tovi::test::RealtimeGuard::ScopedPause pause;
    EXPECT_TRUE (tovi::test::isRealtimeSafe (guard));
    EXPECT_GT (processor.numPieces, 10000) << "jobs and events cut the blocks";
}
