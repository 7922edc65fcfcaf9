/*
 * Checks how convolution kernels are built, swapped and stopped, with small builders taking the
 * model's place. The swap test installs one kernel, adds a second while audio runs, and compares
 * the whole output with a directly computed convolution. The other tests start a build on the
 * kernel's own thread and then delete the kernel, stop its thread or let the build throw. They
 * call setUp, startThreadInit and startThread in that order, and then wait for a sign from the
 * build thread.
 */
#include "kernel/CKernel.h"

#include "convolution/DirectConvolution.h"
#include "exchange_threading/KernelExchangeFixture.h"

#include <gtest/gtest.h>

using tovi::test::Channels;
using VantLib::AudioView;
using VantLib::CKernel;

namespace
{
constexpr double kernelExchangeSampleRate = 1000.0;

/** Prepares every kernel with the same stereo impulse, as the model does for an unchanged
    impulse; counts the builds. */
struct SameImpulseBuilder : VantLib::CKernelBuilder
{
    explicit SameImpulseBuilder (Channels impulseToUse)
        : impulse (std::move (impulseToUse))
    {
    }

    void buildKernel (CKernel& kernel) override
    {
        // The length comes from channel 0 and two channels are read, so the impulse needs a second
        // channel at least as long.
        auto buffer = std::make_unique<juce::AudioBuffer<float>> (2, (int) impulse[0].size());

        for (int c = 0; c < 2; ++c)
            for (int s = 0; s < buffer->getNumSamples(); ++s)
                buffer->setSample (c, s, impulse[(size_t) c][(size_t) s]);

        kernel.getRouting() = {{0, 0, 0}, {1, 1, 1}};
        const bool prepared = kernel.getConvolution().prepare (
            2, 2, std::move (buffer), std::make_unique<VantLib::ConvolutionRouting> (kernel.getRouting()),
            kernel.getSetUp().maxBlockSize);
        kernel.getModulationBuffer().ensureSize (2, kernel.getSetUp().maxBlockSize);
        // Valid follows the result of prepare, so a failed preparation leaves the kernel not
        // valid.
        kernel.setValid (prepared);
        ++builds;
    }

    Channels impulse;
    std::atomic<int> builds{0};
};

// Answers a request for a kernel with null, so the kernels in play are the ones the test installs
// or adds itself.
struct NoSync : VantLib::TransitionKernelProcessorCallback<CKernel>
{
    CKernel* kernelNeeded() override { return nullptr; }
    void syncKernel (CKernel*) override {}
};

// The set-up holds the builder's address, so the builder must outlive the kernel. The caller gets
// a raw pointer and has to hand it to the processor.
CKernel* makeKernel (SameImpulseBuilder& builder, int changeCount)
{
    auto* kernel = new CKernel();
    CKernel::SetUp setUp;
    setUp.mainData = &builder;
    setUp.sampleRate = kernelExchangeSampleRate;
    setUp.numInputs = setUp.numOutputs = 2;
    setUp.maxBlockSize = 64;
    setUp.parameterChangeCount = changeCount;
    kernel->setUp (setUp);
    return kernel;
}
} // namespace

TEST (CKernelExchange, swappingTwoKernelsBuiltFromTheSameImpulseSoundsLikeOneKernel)
{
    // The pre-roll (250 samples) covers the impulse (200), so the new kernel's history is full
    // when it fades in and the fade between equal outputs is inaudible.
    const Channels h = tovi::test::whiteNoise (2, 200, 21, 0.1f);
    const Channels x = tovi::test::whiteNoise (2, 64 * 100, 22, 0.5f);
    SameImpulseBuilder builder (h);
    NoSync callback;
    juce::CriticalSection lock;
    Channels y (2, std::vector<float> (x[0].size()));

    {
        VantLib::TransitionKernelProcessor<CKernel> processor (lock, 3, &callback);
        // At 1000 Hz the fade of 1 s, the pre-roll of 0.25 s and the start delay of 20 s become
        // 1000, 250 and 20000 samples.
        processor.setTransitionLength ((int) kernelExchangeSampleRate);
        processor.setPreRollLength ((int) (kernelExchangeSampleRate * 0.25));
        processor.setStartDelay ((int) (kernelExchangeSampleRate * 20.0));
        processor.prepareBackupBuffer (2, 64);
        processor.flushIncomingKernels();
        processor.startThread();

        auto* first = makeKernel (builder, 1);
        first->setOwner (&processor);
        first->startThreadInit (0, 0);
        processor.installKernel (first);

        CKernel* second = nullptr;

        for (int block = 0; block < 100; ++block)
        {
            // Block 10 starts at sample 640. Pre-roll and fade need 250 + 1000 samples, so the
            // swap can end near sample 1890, well inside the 6400 samples of signal.
            if (block == 10)
                processor.addKernel (second = makeKernel (builder, 2));

            // Give the build time to finish before the signal runs out.
            if (second != nullptr && ! second->isBuilt())
                tovi::test::waitUntil ([&] { return second->isBuilt(); });

            float* in[2] = {const_cast<float*> (x[0].data()) + block * 64,
                            const_cast<float*> (x[1].data()) + block * 64};
            float* out[2] = {y[0].data() + block * 64, y[1].data() + block * 64};
            const AudioView inView (in, 2, 64);
            // This is the lock the processor was constructed with. It is taken after the wait
            // above, so it is not held while the build finishes.
            const juce::ScopedLock sl (lock);
            processor.processBlock (AudioView (out, 2, 64), &inView);
        }

        EXPECT_EQ (processor.getCurrentKernel(), second);
        EXPECT_EQ (processor.getTransitionCountdown(), 0) << "the whole fade ran inside the signal";
    }

    EXPECT_EQ (builder.builds, 2);

    // Compares from the first sample to the last, so a click at the swap, a gap or a wrong fade
    // gain would show in either channel.
    for (int c = 0; c < 2; ++c)
        for (int n = 0; n < (int) x[0].size(); ++n)
            ASSERT_NEAR (y[(size_t) c][(size_t) n],
                         tovi::test::directOutputSample (x, h, {{0, 0, 0}, {1, 1, 1}}, c, n), 1e-5)
                << "channel " << c << " sample " << n;
}

TEST (CKernelExchange, deletingAKernelStopsItsBuildAndLeavesItNotValid)
{
    struct EndlessBuilder : VantLib::CKernelBuilder
    {
        void buildKernel (CKernel& kernel) override
        {
            started = true;

            while (! kernel.threadShouldExit())
                juce::Thread::sleep (1);

            // Reached only after the loop has seen the exit request, so this flag proves that the
            // build was left in the regular way.
            stopped = true;
        }

        std::atomic<bool> started{false}, stopped{false};
    } builder;

    auto* kernel = new CKernel();
    CKernel::SetUp setUp;
    setUp.mainData = &builder;
    kernel->setUp (setUp);
    ASSERT_TRUE (kernel->startThreadInit (1, 0)) << "a start delay asks for the kernel's own thread";
    kernel->startThread();
    // Without this wait the kernel could be deleted before the build had begun, and the test would
    // not cover a running build.
    ASSERT_TRUE (tovi::test::waitUntil ([&] { return builder.started.load(); }));

    // The flag is read straight after the delete, so the destructor has to wait for the build to
    // return and not merely signal it.
    delete kernel;
    EXPECT_TRUE (builder.stopped);
}

TEST (CKernelExchange, aBuildStoppedAfterItCalledItselfValidEndsNotValid)
{
    struct ValidThenEndlessBuilder : VantLib::CKernelBuilder
    {
        void buildKernel (CKernel& kernel) override
        {
            // Valid is set before started, so the stop below is certain to meet a kernel that
            // already calls itself valid.
            kernel.setValid (true);
            started = true;

            while (! kernel.threadShouldExit())
                juce::Thread::sleep (1);
        }

        std::atomic<bool> started{false};
    } builder;

    CKernel kernel;
    CKernel::SetUp setUp;
    setUp.mainData = &builder;
    kernel.setUp (setUp);
    ASSERT_TRUE (kernel.startThreadInit (1, 0));
    kernel.startThread();
    ASSERT_TRUE (tovi::test::waitUntil ([&] { return builder.started.load(); }));

    // A timeout of -1 waits for as long as the thread needs and never kills it.
    ASSERT_TRUE (kernel.stopThread (-1));
    // Built means that the build has ended, valid that its result can be used; a stopped build is
    // the first without the second.
    EXPECT_TRUE (kernel.isBuilt());
    EXPECT_FALSE (kernel.isValid());
}

TEST (CKernelExchange, aBuildOnItsOwnThreadThatThrowsLeavesTheKernelBuiltAndNotValid)
{
    struct ThrowingBuilder : VantLib::CKernelBuilder
    {
        void buildKernel (CKernel& kernel) override
        {
            kernel.setValid (true);
            // An exception that left the thread function would end the whole program, so it has to
            // be caught around the build.
            throw std::runtime_error ("out of everything");
        }
    } builder;

    CKernel kernel;
    CKernel::SetUp setUp;
    setUp.mainData = &builder;
    kernel.setUp (setUp);
    kernel.startThreadInit (1, 0);
    kernel.startThread();

    ASSERT_TRUE (tovi::test::waitUntil ([&] { return kernel.isBuilt(); }));
    // Read as soon as built turns true, so valid has to be withdrawn before the kernel reports
    // itself built.
    EXPECT_FALSE (kernel.isValid());
}
