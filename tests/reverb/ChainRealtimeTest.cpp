/*
 * Plays the reverb the way hosts do, including awkward ones, and checks that the audio callback
 * makes no forbidden calls and gives finite output. A RealtimeGuard or an AllocationCounter
 * watches the stretches that count, while buffers, signals and the host's own locking are kept
 * outside them or under a pause. One test hands blocks back and forth between two audio threads
 * while the message thread loads states, another follows a kernel replacement with a mono output.
 * The rest feed bad samples, odd block sizes, odd tempos and an early reset.
 */
#include "reverb/ChainTestSupport.h"

#include "support/AllocationCounter.h"
#include "support/MessageLoop.h"
#include "support/RealtimeGuard.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <random>
#include <thread>

using tovi::test::AllocationCounter;
using tovi::test::IdentityReverb;
using tovi::test::isRealtimeSafe;
using tovi::test::RealtimeGuard;
using tovi::test::ReverbUnderTest;
using tovi::test::setPlain;

namespace
{
constexpr double chainRealtimeSampleRate = 48000.0;
// The block size announced at preparation; several tests deliberately play larger blocks than
// this.
constexpr int preparedSize = 64;

// Rejects NaN and both infinities within the first numSamples of each channel. The audio threads
// call it while their guard is armed, so it must not allocate or lock.
bool isFinite (const juce::AudioBuffer<float>& buffer, int numSamples)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < numSamples; ++i)
            if (! std::isfinite (buffer.getSample (c, i)))
                return false;

    return true;
}

/** A kernel with the modulation of the given kind on the whole reverb. */
IdentityReverb::SetUp withModulation (int effect)
{
    return [=] (ReverbUnderTest& p)
    {
        auto& parameters = p.getMainData().getParameters();
        // Effect 2 is the tremolo and 3 the random modulation; target 4 is the whole reverb.
        parameters.setIntProperty ("ModulationEffect", effect);
        parameters.setIntProperty ("ModulationTarget", 4);
    };
}

/** Sets every parameter to a value of the generator, as a host automating all of them does. */
void automateEveryParameter (ReverbUnderTest& processor, std::mt19937& random)
{
    // Hosts set parameters in normalised form, from 0 to 1. One value is drawn per parameter in
    // list order, so the generator's seed fixes the whole sequence of settings.
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);

    for (auto* parameter : processor.getParameters())
        parameter->setValue (unit (random));
}
} // namespace

TEST (ReverbRealtime, tenThousandFullyAutomatedBlocksOnTwoAudioThreadsWithLoadsMidStreamUnderTheGuard)
{
    for (const int effect : {2, 3})
    {
        SCOPED_TRACE (effect == 2 ? "tremolo" : "random modulation");
        IdentityReverb reverb (chainRealtimeSampleRate, preparedSize,
                               [&] (ReverbUnderTest& p)
                               {
                                   withModulation (effect) (p);
                                   setPlain (p, "DYNBYPASS", 0.0f);
                                   setPlain (p, "AMSYNCTOBEAT", 1.0f);
                               });
        auto& processor = *reverb;
        // Makes sure the automation reaches the full set of parameters rather than a shorter list.
        ASSERT_EQ (processor.getParameters().size(), Tovi3AudioProcessor::numParameters);

        // The analyser and the meters are fed: an editor is open.
        ASSERT_TRUE (processor.getAnalyzerThread().buildAnalyzer());
        processor.editorOpened();

        // A preset and a chunk to load while the host plays.
        std::mt19937 setUpRandom (9);
        // A generator of its own keeps the saved settings independent of the sequence that the
        // audio threads draw later.
        automateEveryParameter (processor, setUpRandom);
        juce::MemoryBlock chunk;
        processor.getStateInformation (chunk);
        const auto preset =
            tovi::test::makeTemporaryFolder ("presets").getChildFile ("Automated.Tovi3Preset");
        // The same chunk serves both loads: as a file for the preset and from memory for the
        // host's state.
        ASSERT_TRUE (preset.replaceWithData (chunk.getData(), chunk.getSize()));
        processor.render (tovi::test::makeBurst (2, 16 * preparedSize, 16 * preparedSize, 3), {preparedSize});

        // Eight slices of 256 samples, the largest block, so that each block can read its input
        // from a fixed place without generating anything on the audio thread.
        const auto input = tovi::test::makeBurst (2, 8 * 4 * preparedSize, 8 * 4 * preparedSize, 31);
        constexpr int numBlocks = 10000, blocksPerThread = 100;
        // Besides counting, this passes the turn between the threads: blocks 0 to 99 belong to
        // turn 0, 100 to 199 to turn 1, and so on. The shared generator and the processor are
        // touched by the thread whose turn it is, so the generator needs no lock of its own.
        std::atomic<int> blocksDone{0};
        std::atomic<bool> finite{true};
        std::mt19937 random (5);
        RealtimeGuard guard;
        // Pauses the guard for the test's own side, which allocates and locks freely while it
        // loads states; the audio threads arm the guard for themselves.
        const RealtimeGuard::ScopedPause testSide;

        // The host moves its audio work between two threads every hundred blocks; each block
        // it sets every parameter, then runs a block of any size up to four times the prepared
        // one under the callback lock.
        const auto audioThread = [&] (int turn)
        {
            juce::AudioBuffer<float> block (2, 4 * preparedSize);
            juce::MidiBuffer midi;
            std::uniform_int_distribution<int> sizes (1, 4 * preparedSize);
            // Declared after the buffers on purpose: their allocation happens before the guard is
            // armed, and their release, in reverse order, after it is disarmed.
            const RealtimeGuard::ScopedArm arm (guard);

            for (;;)
            {
                int index = 0;

                {
                    // Yielding until the other thread has done its hundred blocks is the test's
                    // scheduling, not the processor's work, so it is paused. The wait also ends
                    // once all blocks are done, which lets both threads leave.
                    const RealtimeGuard::ScopedPause waitingForItsTurn;

                    while ((index = blocksDone.load()) < numBlocks && (index / blocksPerThread) % 2 != turn)
                        std::this_thread::yield();
                }

                if (index >= numBlocks)
                    return;

                automateEveryParameter (processor, random);
                // Sizes run from 1 to 256 samples against a prepared size of 64, so many blocks
                // are larger than announced.
                const int n = sizes (random);

                // The slice index goes up to 7, so the furthest read ends at 7 * 256 + 256 = 2048,
                // the length of the input.
                for (int c = 0; c < 2; ++c)
                    block.copyFrom (c, 0, input, c, (index % 8) * 4 * preparedSize, n);

                // Refers to the first n samples of the block without copying them, so the
                // processor works in place and sees a block of exactly that size.
                juce::AudioBuffer<float> view (block.getArrayOfWritePointers(), 2, 0, n);

                {
                    // Taking the callback lock is the host's job and may block while a load holds
                    // it. The pause ends before processBlock, which has to run with the guard
                    // armed.
                    const RealtimeGuard::ScopedPause hostSide;
                    processor.getCallbackLock().enter();
                }

                processor.processBlock (view, midi);

                {
                    const RealtimeGuard::ScopedPause hostSide;
                    processor.getCallbackLock().exit();
                }

                // The flag goes from true to false and is not set back, so one bad block anywhere
                // fails the test at the end.
                if (! isFinite (view, n))
                    finite = false;

                // Must stay the last step of the block: at a multiple of 100 it hands the turn,
                // and with it the shared generator, to the other thread.
                ++blocksDone;
            }
        };

        // The thread function refers to this scope's variables, so both threads have to be joined
        // before the scope ends.
        std::thread first (audioThread, 0), second (audioThread, 1);

        // A preset load a third of the way in, a chunk load at two thirds, from the message thread.
        EXPECT_TRUE (
            tovi::test::pumpMessagesUntil ([&] { return blocksDone.load() >= numBlocks / 3; }, 600000));
        // Called while the audio threads keep playing, from block 3333 on, so the load overlaps
        // blocks that are being processed. The chunk follows from block 6666.
        processor.loadStateFile (preset, true);
        EXPECT_TRUE (
            tovi::test::pumpMessagesUntil ([&] { return blocksDone.load() >= 2 * numBlocks / 3; }, 600000));
        processor.setStateInformation (chunk.getData(), (int) chunk.getSize());
        EXPECT_TRUE (tovi::test::pumpMessagesUntil ([&] { return blocksDone.load() >= numBlocks; }, 600000));

        first.join();
        second.join();
        // Comes after the joins, so the analyser and the meters stay fed up to the last block.
        processor.editorClosed();

        EXPECT_TRUE (isRealtimeSafe (guard));
        EXPECT_TRUE (finite.load());
    }
}

// Checks the two moments at which a kernel meets its first blocks: right after preparation, and
// after an edit has replaced it during play.
TEST (ReverbRealtime, aMonoOutputHostPlaysTheFirstBlocksOfEveryNewKernelWithoutAHeapCall)
{
    // The split for the early or the late part doubles the convolution's outputs: with a mono
    // output the kernel writes the second one into its spare channels.
    const struct
    {
        const char* what;
        // Target 1 modulates nothing, 2 the early part, 3 the late part and 4 the whole reverb.
        // Insert position 0 puts the modulation before the convolution and 1 after it.
        int target, insertPosition;
    } routings[] = {
        {"no modulation", 1, 1},     {"early part after", 2, 1}, {"late part after", 3, 1},
        {"early part before", 2, 0}, {"late part before", 3, 0}, {"whole reverb after", 4, 1},
    };

    for (const auto& routing : routings)
    {
        SCOPED_TRACE (routing.what);
        IdentityReverb reverb (chainRealtimeSampleRate, preparedSize,
                               [&] (ReverbUnderTest& p)
                               {
                                   auto layout = p.getBusesLayout();
                                   layout.inputBuses.getReference (0) = juce::AudioChannelSet::mono();
                                   layout.outputBuses.getReference (0) = juce::AudioChannelSet::mono();
                                   ASSERT_TRUE (p.setBusesLayout (layout));

                                   auto& parameters = p.getMainData().getParameters();
                                   parameters.setIntProperty ("ModulationEffect", 2);
                                   parameters.setIntProperty ("ModulationTarget", routing.target);
                                   parameters.setIntProperty ("ModulationInsertPosition",
                                                              routing.insertPosition);
                               });
        // A failed ASSERT inside the set-up function leaves that function alone, so the test has
        // to stop here itself. Otherwise one-channel blocks would go to a processor with another
        // layout.
        ASSERT_FALSE (HasFatalFailure()) << "the mono layout, which the blocks below have";
        auto& processor = *reverb;
        auto& exchange = processor.getMainData().getTransitionProcessor();
        const auto signal = tovi::test::makeBurst (1, 64 * preparedSize, 64 * preparedSize, 8);
        juce::AudioBuffer<float> block (1, preparedSize);
        juce::MidiBuffer midi;
        // Counts on across calls of playBlocks, so the second run continues the signal at block 8
        // instead of jumping back to its start.
        int played = 0;

        const auto playBlocks = [&] (int count, RealtimeGuard& guard)
        {
            const RealtimeGuard::ScopedArm arm (guard);

            for (int i = 0; i < count; ++i, ++played)
            {
                block.copyFrom (0, 0, signal, 0, (played % 64) * preparedSize, preparedSize);

                {
                    const RealtimeGuard::ScopedPause hostSide;
                    processor.getCallbackLock().enter();
                }

                processor.processBlock (block, midi);
                // Lasts until the end of the iteration, so the unlock is not counted; the next
                // block begins with the guard armed again.
                const RealtimeGuard::ScopedPause hostSide;
                processor.getCallbackLock().exit();
            }
        };

        // The kernel made by the preparation, then one made by an edit, warmed up and faded in.
        RealtimeGuard firstKernel, newKernel;
        {
            const RealtimeGuard::ScopedPause testSide;
            playBlocks (8, firstKernel);
            EXPECT_TRUE (isRealtimeSafe (firstKernel));

            processor.getMainData().getParameters().setDouble ("DampingLow", -3.0);
            ASSERT_TRUE (tovi::test::pumpMessagesUntil (
                [&]
                {
                    // Both questions are asked under one hold of the lock, so the exchange cannot
                    // change between them for anyone who takes that lock. The wait ends when a
                    // kernel is queued or the pending one is built; the armed blocks below then
                    // cover its takeover rather than the wait for it.
                    const juce::ScopedLock sl (processor.getCallbackLock());
                    const auto* pending = exchange.getPendingKernel();
                    return exchange.getNumIncomingKernels() > 0 || (pending != nullptr && pending->isBuilt());
                },
                60000));

            // Two seconds of audio, 2 * 48000 / 64 = 1500 blocks, to cover the warm-up and the
            // fade of the new kernel.
            const int transitionBlocks = 2 * (int) chainRealtimeSampleRate / preparedSize;
            playBlocks (transitionBlocks, newKernel);
            EXPECT_TRUE (isRealtimeSafe (newKernel));
        }
    }
}

//==============================================================================
namespace
{
/** A host's play head with a tempo of its own choosing, or none. */
class FixedPlayHead : public juce::AudioPlayHead
{
public:
    // Takes an optional so that a tempo of zero and a missing tempo stay two different cases.
    explicit FixedPlayHead (std::optional<double> bpmToGive)
        : bpm (bpmToGive)
    {
    }

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;

        // A tempo of 0 is a value and is passed on; without a value the field stays empty, as from
        // a host that reports no tempo.
        if (bpm.has_value())
            info.setBpm (*bpm);

        // The position stays at 2.5 quarter notes on each call although the transport claims to
        // play, so tempo-synced modulation gets a song position that does not advance.
        info.setPpqPosition (2.5);
        info.setIsPlaying (true);
        return info;
    }

private:
    std::optional<double> bpm;
};
} // namespace

// Runs each case on a fresh reverb: apply the odd condition, warm up with ordinary noise, then
// count allocations while the case's own signal plays.
TEST (ReverbRealtime, badInputAndOddHostsGiveFiniteOutputWithoutHeapCalls)
{
    struct Case
    {
        const char* what;
        // May be empty, which means that the case needs no preparation; the loop tests it before
        // calling.
        std::function<void (ReverbUnderTest&)> beforeCounting;
        std::function<float (int)> input;
        // Repeated in a cycle until the signal is used up. At least one size must be positive, or
        // the render loop would not advance.
        std::vector<int> blockSizes;
    };

    // Declared before the loop, so the play heads outlive each processor that is given a pointer
    // to them.
    FixedPlayHead tempoZero (0.0), noTempo (std::nullopt);
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const auto noise = [] (int i)
    { return 0.3f * std::sin (0.37f * (float) i) * std::sin (0.011f * (float) i); };

    // NaN replaces every seventh sample. Infinity replaces every fifth with alternating sign:
    // sample 0 is positive, 5 negative, 10 positive. The ordinary noise between them keeps the
    // signal path busy.
    const Case cases[] = {
        {"NaN input", {}, [&] (int i) { return i % 7 == 0 ? nan : noise (i); }, {preparedSize}},
        {"infinite input",
         {},
         [&] (int i) { return i % 5 == 0 ? (i % 2 == 0 ? inf : -inf) : noise (i); },
         {preparedSize}},
        {"denormal input",
         {},
         [] (int) { return std::numeric_limits<float>::denorm_min() * 7.0f; },
         {preparedSize}},
        {"tempo 0", [&] (ReverbUnderTest& p) { p.setPlayHead (&tempoZero); }, noise, {preparedSize}},
        {"no tempo", [&] (ReverbUnderTest& p) { p.setPlayHead (&noTempo); }, noise, {preparedSize}},
        {"zero-length blocks", {}, noise, {0, preparedSize, 0, 0, 3}},
        {"blocks forty times the prepared size", {}, noise, {40 * preparedSize, 1, 17 * preparedSize + 5}},
        {"another rate",
         [] (ReverbUnderTest& p) { p.prepareLikeHost (96000.0, preparedSize); },
         noise,
         {preparedSize}},
        {"a lower rate",
         [] (ReverbUnderTest& p) { p.prepareLikeHost (22050.0, preparedSize); },
         noise,
         {preparedSize}},
        {"a reset", [] (ReverbUnderTest& p) { p.reset(); }, noise, {preparedSize}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        IdentityReverb reverb (chainRealtimeSampleRate, preparedSize,
                               [] (ReverbUnderTest& p)
                               {
                                   withModulation (2) (p);
                                   setPlain (p, "AMSYNCTOBEAT", 1.0f);
                                   // Modulation, dynamics and pre-delay are all on, so bad samples
                                   // pass through the stages that carry state from block to block.
                                   setPlain (p, "DYNBYPASS", 0.0f);
                                   setPlain (p, "PREDELAY", 5.0f);
                               });

        // Runs before the warm-up and the counter, so the allocations of a new preparation are not
        // held against the audio callback.
        if (c.beforeCounting)
            c.beforeCounting (*reverb);

        const auto warmUp = tovi::test::makeSignal (2, 4 * preparedSize, noise);
        reverb->render (warmUp, {preparedSize});

        // Filled with the input and then processed in place; 200 * 64 = 12800 samples. It is
        // created before the counter starts, so its memory is not counted.
        auto output = tovi::test::makeSignal (2, 200 * preparedSize, c.input);
        AllocationCounter counter;

        for (int start = 0, k = 0; start < output.getNumSamples(); ++k)
        {
            // The last block is cut to what remains. A size of 0 leaves start where it is while k
            // moves on, so the five sizes of the zero-length case advance 64 + 3 = 67 samples per
            // round.
            const int n =
                juce::jmin (c.blockSizes[(size_t) k % c.blockSizes.size()], output.getNumSamples() - start);
            juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), 2, start, n);
            reverb->runBlock (block);
            start += n;
        }

        EXPECT_EQ (counter.getAllocations(), 0);
        EXPECT_TRUE (isFinite (output, output.getNumSamples()));

        // Detaches the play head again, so the processor does not keep a pointer to an object of
        // the test.
        reverb->setPlayHead (nullptr);
    }
}

TEST (ReverbRealtime, resetBeforeAnyPreparationLeavesAProcessorThatPlaysNormally)
{
    // Builds the processor by hand, since the reset has to reach it before the first preparation.
    tovi::test::Installation installation;
    installation.installLibrary();
    ReverbUnderTest processor (installation.folders);

    processor.reset();
    processor.prepareLikeHost (chainRealtimeSampleRate, preparedSize);

    const auto output = processor.render (tovi::test::makeBurst (2, 4096, 1024, 4), {preparedSize});
    EXPECT_TRUE (isFinite (output, 4096));
    // The burst ends at sample 1024, so sound after that point shows that the reverb itself is
    // working, not just the dry path.
    EXPECT_GT (output.getMagnitude (1024, 3072), 0.0f);
}
