/*
 * Tests how a processor exchanges the kernel that sounds for a new one: build, hand-over,
 * pre-roll, cross-fade, and deletion of the old one on another thread. In most tests the test
 * thread plays the audio thread by calling process(), while starter and deletion threads run
 * beside it. Gates hold a build or a deletion at a chosen point, and waitUntil or processUntil
 * poll for what other threads do, so the checks do not depend on thread timing. The last two tests
 * use a kernel without a build, on a processor they set up themselves.
 */
#include "exchange_threading/KernelExchangeFixture.h"

#include "support/RealtimeGuard.h"

#include <algorithm>

using namespace tovi::test;

//==============================================================================
TEST_F (KernelExchange, aNewKernelPreRollsAfterItsBuildThenCrossFadesLinearly)
{
    struct Levels
    {
        float outgoing, incoming;
    };

    // From 1 to 0 the output is the outgoing gain itself; from 1 to 1 it is the sum of both.
    for (const auto levels : {Levels{1.0f, 0.0f}, Levels{1.0f, 1.0f}})
    {
        SCOPED_TRACE (testing::Message() << levels.outgoing << " to " << levels.incoming);
        // On the second pass b from the first is still current; the flush empties the processor so
        // that both passes start alike.
        processor->flushIncomingKernels();
        processor->startThread();

        auto* a = installBuiltKernel (1, levels.outgoing);
        // Manual reset keeps the gate open once signalled. It lives for one pass, so b has to
        // finish its build within that pass.
        juce::WaitableEvent gate (true);
        auto* b = new TestKernel (2, levels.incoming);
        b->setStartAsSoonAsReady (true);
        b->buildGate = &gate;
        processor->addKernel (b);

        // b becomes pending although its gate is shut: the hand-over does not wait for the build.
        ASSERT_TRUE (processUntil ([&] { return processor->getPendingKernel() == b; }));

        // Building: the current kernel alone sounds and the new one processes nothing.
        for (int block = 0; block < 5; ++block)
        {
            const float* out = process (50);

            // The comparison is exact, so even a trace of the new kernel or of a gain below 1
            // would fail.
            for (int s = 0; s < 50; ++s)
                ASSERT_EQ (out[s], levels.outgoing);
        }

        EXPECT_EQ (b->samplesProcessed, 0);

        gate.signal();
        // Waiting for the build makes the pre-roll start with the very next block, which the block
        // counts below rely on.
        ASSERT_TRUE (waitUntil ([&] { return b->isBuilt(); }));

        // Pre-roll: 250 samples into copies, still only the old kernel audible.
        for (int block = 0; block < preRollLength / 50; ++block)
        {
            const float* out = process (50);

            for (int s = 0; s < 50; ++s)
                ASSERT_EQ (out[s], levels.outgoing);
        }

        // The pre-roll is complete but b is still pending, because its promotion falls to the next
        // block.
        EXPECT_EQ (b->samplesProcessed, preRollLength);
        EXPECT_EQ (processor->getPendingKernel(), b);

        // Cross-fade: the outgoing gain falls from 1 by 1/1000 per sample.
        for (int block = 0; block < transitionLength / 50; ++block)
        {
            const float* out = process (50);

            for (int s = 0; s < 50; ++s)
            {
                // k counts from the start of the fade. At k = 0 the outgoing gain is 1, at k = 250
                // it is 0.75 and at k = 999 it is 0.001. The output is then 0.75 at k = 250 for
                // levels 1 to 0, and stays 1 throughout for 1 to 1.
                const int k = block * 50 + s;
                const double outgoingGain = (double) (transitionLength - k) / transitionLength;
                const double expected =
                    (double) levels.outgoing * outgoingGain + (double) levels.incoming * (1.0 - outgoingGain);
                ASSERT_NEAR (out[s], expected, 1e-6) << k;
            }
        }

        // The faded-out kernel is kept as the previous one, so a still exists here and can be
        // compared.
        EXPECT_EQ (processor->getCurrentKernel(), b);
        EXPECT_EQ (processor->getPreviousKernel(), a);
        EXPECT_EQ (processor->getTransitionCountdown(), 0);

        const float* out = process (50);

        for (int s = 0; s < 50; ++s)
            ASSERT_EQ (out[s], levels.incoming);

        // -1 waits without a time limit; the next pass starts the thread again.
        processor->stopThread (-1);
    }
}

TEST_F (KernelExchange, aBlockWithAHundredSamplesOfFadeLeftIsProcessedAsAHundredThenTheRest)
{
    // With no start delay and no pre-roll, a built kernel is taken over, promoted and faded within
    // a single block.
    setTiming (0, 0);
    auto* a = installBuiltKernel (1, 1.0f);
    auto* b = addBuiltKernel (2, 0.0f);

    process (900); // takes b over, promotes it and runs 900 samples of the fade
    ASSERT_EQ (processor->getCurrentKernel(), b);
    ASSERT_EQ (processor->getTransitionCountdown(), 100);

    process (256);
    // The 256 samples are split where the fade ends: both kernels process the 100 that are left,
    // then b alone the other 156. Without the split, a would run on unheard or b would be faded
    // past its end.
    EXPECT_EQ (a->getCallSizes(), (std::vector<int>{900, 100}));
    EXPECT_EQ (b->getCallSizes(), (std::vector<int>{900, 100, 156}));
    EXPECT_EQ (processor->getTransitionCountdown(), 0);

    // The fade's last sample, then the new kernel alone.
    EXPECT_NEAR (outBuffer.getSample (0, 99), 1.0 / transitionLength, 1e-6);
    // Sample 99 still held 1/1000 of a's level 1; from sample 100 on there is b's exact 0.
    EXPECT_EQ (outBuffer.getSample (0, 100), 0.0f);
}

TEST_F (KernelExchange, ofTwoIncomingKernelsTheOlderIsRetiredAndTheNewerPending)
{
    installBuiltKernel (1, 1.0f);
    // The pre-roll keeps a kernel pending after the hand-over, so the test can see which of the
    // two was chosen.
    setTiming (0, preRollLength);
    addBuiltKernel (2, 0.0f);
    auto* newer = addBuiltKernel (3, 0.0f);

    process (50);
    EXPECT_EQ (processor->getPendingKernel(), newer);
    // Deletion happens on another thread, so it is polled for; the check on kernel 3 follows once
    // kernel 2 is known to be gone.
    ASSERT_TRUE (waitUntil ([] { return KernelLog::wasDeleted (2); }));
    EXPECT_FALSE (KernelLog::wasDeleted (3));
}

TEST_F (KernelExchange, aKernelEquivalentToTheCurrentOneIsRetired)
{
    auto* a = installBuiltKernel (1, 1.0f);
    setTiming (0, preRollLength);
    // Same key but another level: equivalence goes by the key, so this one is dropped although it
    // would sound different.
    addBuiltKernel (1, 0.0f);

    process (50);
    EXPECT_EQ (processor->getPendingKernel(), nullptr);
    EXPECT_EQ (processor->getCurrentKernel(), a);
    // One deletion in all, the duplicate's, as a is still current.
    EXPECT_TRUE (waitUntil ([] { return KernelLog::getDeletions().size() == 1; }));
}

TEST_F (KernelExchange, afterAFlushTheOutputIsSilentUntilANewKernelIsCurrent)
{
    installBuiltKernel (1, 1.0f);
    EXPECT_EQ (process (50)[0], 1.0f);

    processor->flushIncomingKernels();
    EXPECT_EQ (processor->getCurrentKernel(), nullptr);

    for (int block = 0; block < 3; ++block)
    {
        process (50);

        for (int c = 0; c < 2; ++c)
            for (int s = 0; s < 50; ++s)
                ASSERT_EQ (outBuffer.getSample (c, s), 0.0f);
    }

    // With nothing sounding, the next kernel takes over in its first block, without a fade.
    setTiming (0, preRollLength);
    auto* next = addBuiltKernel (2, 0.25f);
    const float* out = process (50);
    EXPECT_EQ (processor->getCurrentKernel(), next);

    for (int s = 0; s < 50; ++s)
        ASSERT_EQ (out[s], 0.25f);
}

TEST_F (KernelExchange, aFlushDropsIncomingStartingAndRequestedKernels)
{
    installBuiltKernel (1, 1.0f);
    // Without the starter thread nothing moves this kernel on, so the flush finds one kernel in
    // each ring.
    processor->addKernel (new TestKernel (2)); // waits in the startup ring (no starter thread)
    addBuiltKernel (3, 1.0f);                  // waits in the incoming ring
    ASSERT_TRUE (processor->armFollowUpRequest());

    processor->flushIncomingKernels();

    EXPECT_EQ (processor->getNumStartupKernels(), 0);
    EXPECT_EQ (processor->getNumIncomingKernels(), 0);
    // -1 means that no request period is running.
    EXPECT_EQ (processor->getRequestCountdown(), -1);
    // The three are the current kernel, the one in the startup ring and the one in the incoming
    // ring.
    EXPECT_TRUE (waitUntil ([] { return KernelLog::deleted == 3; }));
}

TEST_F (KernelExchange, jumpToPendingKernelPromotesItAtOnceAndResetsIt)
{
    installBuiltKernel (1, 1.0f);
    setTiming (0, preRollLength);
    auto* b = addBuiltKernel (2, 0.25f);
    process (50);
    ASSERT_EQ (processor->getPendingKernel(), b);
    // Part of the pre-roll is still to come, so the jump below really cuts it short.
    ASSERT_GT (b->getRemainingSamples(), 0);

    {
        // The caller holds the callback lock around the jump; the scope lets go of it before the
        // next process().
        const juce::ScopedLock sl (callbackLock);
        processor->jumpToPendingKernel();
    }

    EXPECT_EQ (processor->getCurrentKernel(), b);
    EXPECT_EQ (processor->getPendingKernel(), nullptr);
    EXPECT_EQ (processor->getTransitionCountdown(), 0);
    // The pre-roll had already run samples through b, so the jump resets it once before it is
    // heard.
    EXPECT_EQ (b->resets, 1);

    const float* out = process (50);

    for (int s = 0; s < 50; ++s)
        ASSERT_EQ (out[s], 0.25f);

    // After a jump the old kernel goes at once, whereas an ordinary promotion keeps it as the
    // previous kernel.
    EXPECT_TRUE (waitUntil ([] { return KernelLog::wasDeleted (1); }));
}

TEST_F (KernelExchange, retiredKernelsAreDeletedOnTheDeletionThreadNeverOnTheAudioThread)
{
    setTiming (0, 0);
    installBuiltKernel (1, 1.0f);
    process (50);
    // This thread calls process(), so its ID stands for the audio thread in the checks below.
    const auto audioThread = juce::Thread::getCurrentThreadId();

    // Each swap retires the kernel two promotions back; duplicates are retired at once.
    for (int key = 2; key < 8; ++key)
    {
        addBuiltKernel (key, 0.0f);
        addBuiltKernel (key, 0.0f);
        // Kernel 1 was installed above, so the current kernel can be read without a null check.
        // Waiting for the countdown to reach 0 ends each fade before the next pair arrives.
        processUntil (
            [&]
            { return processor->getCurrentKernel()->key == key && processor->getTransitionCountdown() == 0; },
            200);
    }

    // Thirteen kernels are made. The last current one and the one before it are still held, which
    // leaves at most eleven to delete; ten are enough to judge the thread by.
    ASSERT_TRUE (waitUntil ([] { return KernelLog::deleted >= 10; }));

    for (const auto& deletion : KernelLog::getDeletions())
    {
        EXPECT_EQ (deletion.threadName, "BackgroundDeleteQueue") << deletion.key;
        EXPECT_NE (deletion.threadId, audioThread);
    }
}

TEST_F (KernelExchange, aFollowUpRequestAsksForOneKernelOnceATransitionLengthHasBeenProcessed)
{
    KernelStock stock;

    for (int i = 0; i < 3; ++i)
        stock.push (new TestKernel());

    callback.stock = &stock;
    installBuiltKernel (1, 1.0f);

    ASSERT_TRUE (processor->armFollowUpRequest());
    // Arming again is refused and does not restart the running period, so the countdown below is
    // still the full length.
    EXPECT_FALSE (processor->armFollowUpRequest()) << "a request period is running";
    EXPECT_EQ (processor->getRequestCountdown(), transitionLength);

    // 19 blocks of 50 are 950 of the 1000 samples, one block short of the request.
    for (int block = 0; block < transitionLength / 50 - 1; ++block)
        process (50);

    EXPECT_EQ (callback.requests, 0);
    EXPECT_EQ (processor->getRequestCountdown(), 50);

    process (50);
    // The last 50 samples end the period: the countdown goes back to its idle value and a flag
    // takes over.
    EXPECT_EQ (processor->getRequestCountdown(), -1);
    EXPECT_EQ (callback.requests, 0) << "the audio thread only flags the request";
    EXPECT_TRUE (processor->isFollowUpRequested());

    // "ThreadStarter" asks for the kernel, starts its build and hands it on.
    processor->startThread();
    // The starter thread was left off until here, so that the flag could be seen before anything
    // acted on it.
    ASSERT_TRUE (waitUntil ([&] { return processor->getNumIncomingKernels() == 1; }));
    EXPECT_EQ (callback.requests, 1);
    EXPECT_FALSE (processor->isFollowUpRequested());

    // A kernel that would change nothing is dropped at the request.
    callback.nextKey = 1;
    // The flush removes the kernel of the first request and the current one, so a fresh kernel 1
    // is the one to compare the next request with.
    processor->flushIncomingKernels();
    installBuiltKernel (1, 1.0f);
    ASSERT_TRUE (processor->armFollowUpRequest());

    for (int block = 0; block < transitionLength / 50; ++block)
        process (50);

    // Counts the entries for key 1, as wasDeleted() cannot tell one deletion from two.
    const auto deletionsOfKey1 = []
    {
        int count = 0;

        for (const auto& deletion : KernelLog::getDeletions())
            count += deletion.key == 1 ? 1 : 0;

        return count;
    };

    // The flush deleted the first kernel 1; the duplicate follows it.
    ASSERT_TRUE (waitUntil ([&] { return deletionsOfKey1() == 2; }));
    // The callback was asked a second time, yet its kernel shows up in neither ring and not as
    // pending: it was dropped before it was queued.
    EXPECT_EQ (callback.requests, 2);
    EXPECT_EQ (processor->getNumStartupKernels(), 0);
    EXPECT_EQ (processor->getNumIncomingKernels(), 0);
    EXPECT_EQ (processor->getPendingKernel(), nullptr);
}

//==============================================================================
TEST_F (KernelExchange, theAudioThreadNeverWaitsForAKernelStillBuilding)
{
    processor->startThread();
    juce::WaitableEvent gate (true);
    auto* kernel = new TestKernel (1, 0.5f);
    kernel->buildGate = &gate;
    processor->addKernel (kernel);
    // The kernel reaches the incoming ring with its gate still shut, so the starter thread passes
    // it on while it builds.
    ASSERT_TRUE (waitUntil ([&] { return processor->getNumIncomingKernels() == 1; }));

    // Nothing current: the kernel stays pending and the blocks are silent, at once. A lone switch
    // can come from outside the code under test (a page brought back in, the sanitizer's runtime).
    bool silent = true;
    // Returns the blocks in which this thread gave up the processor of its own accord; a call that
    // waited for the build would show up here.
    const auto callsThatSwitched = playWhileBuildIsHeld (20, gate,
                                                         [&] (const float* out)
                                                         {
                                                             // The result is gathered in a flag and checked
                                                             // afterwards, which keeps test reporting out of the
                                                             // measured run.
                                                             for (int s = 0; s < 50; ++s)
                                                                 silent = silent && out[s] == 0.0f;
                                                         });

    EXPECT_TRUE (silent);
    EXPECT_LE (callsThatSwitched.size(), 1u);
    EXPECT_EQ (processor->getPendingKernel(), kernel);
    EXPECT_EQ (processor->getCurrentKernel(), nullptr);

    gate.signal();
    ASSERT_TRUE (waitUntil ([&] { return kernel->isBuilt(); }));
    // With nothing current there is nothing to fade from, so the first block after the build has
    // the full level.
    EXPECT_EQ (process (50)[0], 0.5f);
    EXPECT_EQ (processor->getCurrentKernel(), kernel);
}

TEST_F (KernelExchange, aKernelWhoseStartDelayRanOutBeforeItsBuildWaitsPendingWhileTheCurrentOneSounds)
{
    processor->startThread();
    setTiming (100, preRollLength);
    installBuiltKernel (1, 1.0f);

    juce::WaitableEvent gate (true);
    // setStartAsSoonAsReady() is not called, so the start delay of 100 samples applies to this
    // kernel.
    auto* late = new TestKernel (2, 0.0f);
    late->buildGate = &gate;
    processor->addKernel (late);
    ASSERT_TRUE (processUntil ([&] { return processor->getPendingKernel() == late; }));

    // Ten blocks are 500 samples, more than the delay of 100 and the pre-roll of 250 together. If
    // the pre-roll counted down without a finished build, late would be current by the end of this
    // loop.
    for (int block = 0; block < 10; ++block)
        ASSERT_EQ (process (50)[49], 1.0f);

    EXPECT_EQ (processor->getPendingKernel(), late);
    EXPECT_EQ (late->getRemainingSamples(), preRollLength)
        << "the start delay is used up, the pre-roll not begun";

    gate.signal();
    ASSERT_TRUE (waitUntil ([&] { return late->isBuilt(); }));
    // Checked block by block, so the loop stops as the pre-roll ends, with exactly 250 samples
    // processed and the promotion one block away.
    ASSERT_TRUE (processUntil ([&] { return late->getRemainingSamples() == 0; }));
    EXPECT_EQ (late->samplesProcessed, preRollLength);
    EXPECT_EQ (processor->getPendingKernel(), late);

    process (50);
    EXPECT_EQ (processor->getCurrentKernel(), late);
}

TEST_F (KernelExchange, anOfflineRenderWaitsForTheBuildOfTheKernelItNeeds)
{
    processor->startThread();
    processor->setNonRealtime (true);
    juce::WaitableEvent gate (true);
    auto* kernel = new TestKernel (1, 0.5f);
    kernel->buildGate = &gate;
    processor->addKernel (kernel);
    ASSERT_TRUE (waitUntil ([&] { return processor->getNumIncomingKernels() == 1; }));

    // process() below blocks this thread until the build is done, so another thread has to open
    // the gate. The 100 ms give the call time to begin waiting first.
    std::thread opener (
        [&]
        {
            std::this_thread::sleep_for (std::chrono::milliseconds (100));
            gate.signal();
        });

    const float* out = process (50);
    // A std::thread must be joined before it is destroyed, and this one uses the local gate.
    opener.join();

    EXPECT_EQ (processor->getCurrentKernel(), kernel);

    for (int s = 0; s < 50; ++s)
        ASSERT_EQ (out[s], 0.5f);
}

TEST_F (KernelExchange, aLongBuildNeverMakesAnAudioCallSleepOrWaitForIt)
{
    // The start delay runs out long before the build ends, so the new kernel sits pending,
    // unbuilt, for most of the swap, and the old kernel goes on sounding.
    processor->startThread();
    setTiming (100, preRollLength);
    installBuiltKernel (1, 1.0f);

    juce::WaitableEvent gate (true);
    auto* b = new TestKernel (2, 0.0f);
    b->buildGate = &gate;
    // Once built, b need not sit out a start delay.
    b->setStartAsSoonAsReady (true);
    processor->addKernel (b);
    ASSERT_TRUE (processUntil ([&] { return processor->getPendingKernel() == b; }));

    bool heldPending = true, oldKernelSounded = true;
    auto callsThatSwitched = playWhileBuildIsHeld (200, gate,
                                                   [&] (const float* out)
                                                   {
                                                       heldPending = heldPending && ! b->isBuilt() &&
                                                                     processor->getPendingKernel() == b;
                                                       oldKernelSounded = oldKernelSounded && out[49] == 1.0f;
                                                   });

    EXPECT_TRUE (heldPending);
    EXPECT_TRUE (oldKernelSounded);

    // Built: pre-roll and cross-fade follow, without waiting either.
    gate.signal();
    ASSERT_TRUE (waitUntil ([&] { return b->isBuilt(); }));

    // Numbering goes on from the 200 calls above, so a reported number points to one call in the
    // whole test. Pre-roll and fade take 1250 samples or 25 blocks, far below the limit of 1000.
    for (int call = 200; ! (processor->getCurrentKernel() == b && processor->getTransitionCountdown() == 0);
         ++call)
    {
        ASSERT_LT (call, 1000) << "the swap never ended";
        // Read directly before and after process(), so that switches made between calls do not
        // count.
        const long before = voluntaryContextSwitches();
        process (50);

        if (voluntaryContextSwitches() != before)
            callsThatSwitched.push_back (call);
    }

    // A waiting or polling audio thread would switch in call after call; a lone switch can come
    // from outside the code under test (a page brought back in, the sanitizer's runtime).
    juce::StringArray calls;

    for (const int call : callsThatSwitched)
        calls.add (juce::String (call));

    EXPECT_LE (calls.size(), 1) << "calls that slept or waited: " << calls.joinIntoString (", ");
}

//==============================================================================
TEST_F (KernelExchange, swapsWithAStockedCreationQueueAllocateNothingOnTheAudioThread)
{
    // Requests keep coming while builds run; on a busy machine several incoming kernels are
    // retired unheard before one becomes current, so the stock holds plenty.
    KernelStock stock (65);

    // The kernels are made before the guard exists, so their own allocations are not charged to
    // the audio thread.
    for (int i = 0; i < 64; ++i)
    {
        auto* kernel = new TestKernel();
        kernel->setStartAsSoonAsReady (true);
        stock.push (kernel);
    }

    callback.stock = &stock;
    processor->startThread();
    installBuiltKernel (1, 1.0f);
    int swaps = 0;
    TestKernel* lastCurrent = processor->getCurrentKernel();

    {
        RealtimeGuard guard;

        // Builds run on other threads; a busy machine may take long to finish them.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds (60);

        while (swaps < 4 && std::chrono::steady_clock::now() < giveUp)
        {
            // While a period runs this returns false and changes nothing; ignoring the result
            // starts a new period soon after the last one ends.
            processor->armFollowUpRequest();
            process (50);

            // A swap counts when its fade is over, so each one counted covers hand-over, pre-roll
            // and cross-fade under the guard.
            if (processor->getCurrentKernel() != lastCurrent && processor->getTransitionCountdown() == 0)
            {
                lastCurrent = processor->getCurrentKernel();
                ++swaps;
            }

            // The sleep belongs to the test and not to the audio path, so the guard is paused for
            // it. It gives the other threads time to build.
            const RealtimeGuard::ScopedPause betweenBlocks;
            std::this_thread::sleep_for (std::chrono::microseconds (100));
        }

        // Paused again, because reporting a result may allocate.
        const RealtimeGuard::ScopedPause pause;
        EXPECT_TRUE (isRealtimeSafe (guard));
    }

    EXPECT_EQ (swaps, 4);
    // The callback points at the local stock, so the processor goes first, while the stock still
    // exists.
    processor.reset();
}

//==============================================================================
TEST_F (KernelExchange, addingNullDoesNothing)
{
    processor->addKernel (nullptr);
    EXPECT_EQ (processor->getNumIncomingKernels(), 0);
    EXPECT_EQ (processor->getNumStartupKernels(), 0);
}

TEST_F (KernelExchange, aFullIncomingRingRetiresItsKernelsAndTheNewestWins)
{
    setTiming (0, 0);

    // A full ring gives up what it holds and takes the new kernel, rather than refusing it. Of the
    // three, key 3 is left and the next block makes it current.
    for (int key = 1; key <= 3; ++key)
        addBuiltKernel (key, 1.0f);

    EXPECT_EQ (processor->getNumIncomingKernels(), 1);
    process (50);
    EXPECT_EQ (processor->getCurrentKernel()->key, 3);
    EXPECT_TRUE (waitUntil ([] { return KernelLog::wasDeleted (1) && KernelLog::wasDeleted (2); }));
}

TEST_F (KernelExchange, aFullStartupRingRetiresItsKernelsAndTheNewestWins)
{
    // No starter thread runs yet, so nothing drains the startup ring between the calls.
    for (int key = 1; key <= 3; ++key)
        processor->addKernel (new TestKernel (key));

    EXPECT_EQ (processor->getNumStartupKernels(), 1);
    EXPECT_TRUE (waitUntil ([] { return KernelLog::wasDeleted (1) && KernelLog::wasDeleted (2); }));

    // The survivor now takes the normal route: its build is started, it enters the incoming ring,
    // and process() makes it current.
    processor->startThread();
    ASSERT_TRUE (waitUntil ([&] { return processor->getNumIncomingKernels() == 1; }));
    ASSERT_TRUE (processUntil ([&] { return processor->getCurrentKernel() != nullptr; }));
    EXPECT_EQ (processor->getCurrentKernel()->key, 3);
}

TEST_F (KernelExchange, withTheDeletionRingFullTheAudioThreadKeepsARetiredKernelAndOtherThreadsDeleteIt)
{
    auto& deletionQueue = processor->getDeletionQueue();

    // Hold the deletion thread inside one deletion, then fill its ring.
    juce::WaitableEvent release (true);
    auto* blocker = new TestKernel (-1);
    blocker->destructorGate = &release;
    ASSERT_TRUE (deletionQueue.add (blocker));
    // Once the deletion thread is inside this destructor it cannot empty the ring while the loop
    // below fills it.
    ASSERT_TRUE (waitUntil ([&] { return blocker->destructorEntered.load(); }));

    // The queue owns a filler once add() returns true, hence the release() after it. The one that
    // is refused still belongs to the unique_ptr and is deleted on this thread when the loop ends.
    for (auto filler = std::make_unique<TestKernel> (-2); deletionQueue.add (filler.get());)
    {
        filler.release();
        filler = std::make_unique<TestKernel> (-2);
    }

    // On the audio thread: the retired kernel is kept, not deleted.
    setTiming (0, 0);
    installBuiltKernel (1, 1.0f);
    process (50);
    addBuiltKernel (2, 1.0f);
    addBuiltKernel (3, 1.0f);
    // Of the two incoming kernels the older has to go, but the deletion queue cannot take it.
    process (50); // retires kernel 2
    EXPECT_FALSE (KernelLog::wasDeleted (2));

    // Elsewhere: deleted on the calling thread.
    juce::Thread::ThreadID helperThread = nullptr;
    // Stands for a thread other than the audio thread, where deleting a kernel directly is
    // allowed.
    std::thread helper (
        [&]
        {
            helperThread = juce::Thread::getCurrentThreadId();
            processor->setStartDelay (startDelay);
            processor->addKernel (new TestKernel (4));
            // Retires kernel 4 from the startup ring; with the deletion ring full, the helper has
            // to delete it itself.
            processor->discardStartupKernels();
        });
    // After the join, helperThread and the log entry for key 4 can be read.
    helper.join();

    // Stays false if kernel 4 has no entry at all, so a lost kernel fails the test too.
    bool deletedByHelper = false;

    for (const auto& deletion : KernelLog::getDeletions())
        if (deletion.key == 4)
            deletedByHelper = deletion.threadId == helperThread;

    EXPECT_TRUE (deletedByHelper);

    // Once the ring has room, the next block passes the kept kernel on.
    release.signal();
    // The fillers have left the ring, so the next block finds room for kernel 2.
    ASSERT_TRUE (waitUntil ([&] { return deletionQueue.getNumReady() == 0; }));
    process (50);
    ASSERT_TRUE (waitUntil ([] { return KernelLog::wasDeleted (2); }));

    for (const auto& deletion : KernelLog::getDeletions())
        if (deletion.key == 2)
        {
            // Although kernel 2 was held back, it is the deletion thread that deletes it in the
            // end.
            EXPECT_EQ (deletion.threadName, "BackgroundDeleteQueue");
        }
}

//==============================================================================
TEST_F (KernelExchange, aBuildThatThrowsEndsBuiltAndFailedAndTheExchangeGoesOn)
{
    processor->startThread();
    auto* kernel = new TestKernel (1, 0.5f);
    kernel->throwOnBuild = true;
    processor->addKernel (kernel);

    // The kernel becomes current even though its build threw: isBuilt() says that the build has
    // ended, not that it worked.
    ASSERT_TRUE (processUntil ([&] { return processor->getCurrentKernel() == kernel; }));
    EXPECT_TRUE (kernel->isBuilt());
    EXPECT_TRUE (kernel->failed);
    EXPECT_FALSE (kernel->succeeded);
    // The exception must not skip the count of running builds, or the count would never fall back
    // to 0.
    EXPECT_TRUE (waitUntil ([&] { return processor->getNumBuildsRunning() == 0; }));
}

TEST_F (KernelExchange, destroyingTheProcessorStopsARunningBuildAndWaitsForIt)
{
    processor->startThread();
    installBuiltKernel (1, 1.0f);

    // The gate stays shut while the processor lives: the build ends only when it is told to stop.
    juce::WaitableEvent gate (true);
    auto* endless = new TestKernel (2);
    endless->buildGate = &gate;
    processor->addKernel (endless);
    ASSERT_TRUE (processUntil ([&] { return processor->getPendingKernel() == endless; }));
    // Pending does not prove that the build has begun; this makes sure one is running when the
    // processor goes.
    ASSERT_TRUE (waitUntil ([&] { return processor->getNumBuildsRunning() == 1; }));

    juce::WaitableEvent destroyed (true);
    // Destruction runs on its own thread, so a hang shows up as a timed-out wait rather than a
    // stuck test.
    std::thread owner (
        [&]
        {
            processor.reset();
            destroyed.signal();
        });

    const bool stoppedTheBuild = destroyed.wait (60000);

    // If the build was not stopped, opening the gate lets it end, so that join() can return.
    if (! stoppedTheBuild)
        gate.signal();

    owner.join();
    EXPECT_TRUE (stoppedTheBuild) << "the processor waited for a build it did not stop";
    // Equal counts right after the destruction show that no kernel leaked and that no deletion is
    // still under way.
    EXPECT_EQ (KernelLog::constructed.load(), KernelLog::deleted.load());
}

TEST_F (KernelExchange, kernelsRetiredWhileBuildingAreStoppedBeforeTheProcessorGoes)
{
    processor->startThread();
    installBuiltKernel (1, 1.0f);

    // Two endless builds: the older is retired from the incoming ring while it runs.
    for (int key = 2; key <= 3; ++key)
    {
        auto* kernel = new TestKernel (key);
        // Ten minutes at 1 ms a step, so the build can end in time only through an exit request.
        kernel->buildMilliseconds = 600000;
        processor->addKernel (kernel);
        // Waits for one running build after kernel 2 and two after kernel 3, so both are under way
        // before the block.
        ASSERT_TRUE (waitUntil ([&] { return processor->getNumBuildsRunning() == key - 1; }));
    }

    // Takes kernel 3 over and retires kernel 2 in the middle of its build.
    process (50);
    processor.reset();
    EXPECT_EQ (KernelLog::constructed.load(), KernelLog::deleted.load());
}

//==============================================================================
namespace
{
/** A kernel without a build of its own, as the equaliser's filter kernels are. */
struct PlainKernel : VantLib::TransitionKernelProcessor<PlainKernel>::Kernel
{
    explicit PlainKernel (float levelToUse)
        : level (levelToUse)
    {
    }

    void processBlock (VantLib::AudioView out, const VantLib::AudioView*) override
    {
        out.fill (level);
        processed += (int) out.getNumSamples();
    }

    void reset() override {}
    void updateParameters() override {}
    // Kernels of equal level are not treated as duplicates, so one can leave the ring unheard only
    // by being older.
    bool isEquivalentTo (PlainKernel*) override { return false; }
    bool isEmpty() override { return false; }

    float level;
    int processed = 0;
};
} // namespace

TEST (PlainKernelExchange, aKernelWithoutABuildGoesStraightInPreRollsAndFades)
{
    juce::CriticalSection lock;
    VantLib::TransitionKernelProcessor<PlainKernel> processor (lock, 3, nullptr);
    processor.setTransitionLength (100);
    processor.setPreRollLength (40);
    processor.prepareBackupBuffer (1, 64);

    auto* a = new PlainKernel (1.0f);
    processor.installKernel (a);
    auto* b = new PlainKernel (0.0f);
    processor.addKernel (b);
    // No thread was started, yet the kernel is already in the incoming ring, as it has no build to
    // wait for.
    EXPECT_EQ (processor.getNumIncomingKernels(), 1);

    juce::AudioBuffer<float> in (1, 20), out (1, 20);
    in.clear();
    const VantLib::AudioView inView (in);
    // The caller holds the lock while it processes. Declared after the processor, it is released
    // before the processor is destroyed.
    const juce::ScopedLock sl (lock);

    for (int block = 0; block < 2; ++block)
        processor.processBlock (VantLib::AudioView (out), &inView);

    // Two blocks of 20 make up the pre-roll of 40; the promotion comes with the third block.
    EXPECT_EQ (b->processed, 40);
    EXPECT_EQ (processor.getPendingKernel(), b);

    processor.processBlock (VantLib::AudioView (out), &inView);
    EXPECT_EQ (processor.getCurrentKernel(), b);
    // Ten samples into a fade of 100 the outgoing gain is 90/100, so 1 x 0.9 + 0 x 0.1 = 0.9.
    EXPECT_FLOAT_EQ (out.getSample (0, 10), 0.9f);
}

TEST (PlainKernelExchange, aRingLargerThanTheHoldingListStillHandsItsNewestKernelOver)
{
    // The equaliser's bands queue up to 99 kernels; the audio thread holds at most 16 that the
    // deletion queue refuses.
    constexpr int ringCapacity = 100, queued = 40;
    // Keeps the test meaningful: with a limit of 40 or more, the ring would no longer hold more
    // than the list can.
    static_assert (queued > VantLib::TransitionKernelProcessor<PlainKernel>::maxHeldKernels);

    juce::CriticalSection lock;
    VantLib::TransitionKernelProcessor<PlainKernel> processor (lock, ringCapacity, nullptr);
    processor.setTransitionLength (100);
    processor.setPreRollLength (40);
    processor.prepareBackupBuffer (1, 64);
    processor.installKernel (new PlainKernel (1.0f));

    PlainKernel* newest = nullptr;

    // The assignment inside the call leaves newest at the last kernel added.
    for (int i = 0; i < queued; ++i)
        processor.addKernel (newest = new PlainKernel (0.0f));

    ASSERT_EQ (processor.getNumIncomingKernels(), queued);

    juce::AudioBuffer<float> in (1, 20), out (1, 20);
    in.clear();
    const VantLib::AudioView inView (in);
    const juce::ScopedLock sl (lock);
    // This one block empties the ring: 39 kernels are retired and the 40th starts its pre-roll
    // with these 20 samples.
    processor.processBlock (VantLib::AudioView (out), &inView);

    EXPECT_EQ (processor.getPendingKernel(), newest);
    EXPECT_EQ (processor.getNumIncomingKernels(), 0);
    EXPECT_EQ (newest->processed, 20);
}
