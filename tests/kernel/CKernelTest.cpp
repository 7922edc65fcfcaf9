/*
 * Builds convolution kernels from small specifications, runs signals through them block by block
 * and compares the result with a reference summed from direct convolutions. buildKernel takes a
 * kernel through the steps that processing needs: set-up, a build on the calling thread through a
 * callback, release of the builder and a first level sync. A table of insert cases lists where the
 * modulation may sit and which terms each position should give; the routing test and the
 * allocation test both walk through it. The other tests cover level glides, equivalence, failed
 * builds and the handover of the display impulse.
 */
#include "kernel/CKernel.h"
#include "modulation/ModulationOff.h"

#include "convolution/DirectConvolution.h"
#include "kernel/KernelRunner.h"
#include "support/RealtimeGuard.h"

#include <gtest/gtest.h>

#include <functional>

using tovi::test::Channels;
using tovi::test::FunctionBuilder;
using tovi::test::runKernel;
using VantLib::AudioView;
using VantLib::CKernel;
using VantLib::ConvolutionRoute;
using VantLib::ConvolutionRouting;

namespace
{
constexpr double kernelSampleRate = 1000.0;

/** Multiplies the block by a gain and counts its calls. */
struct ScalingModulation : VantLib::Modulation
{
    explicit ScalingModulation (float gainToUse)
        : gain (gainToUse)
    {
    }

    void prepare (int, int, int, double) override {}
    void reset() override { ++resets; }

    void process (juce::dsp::AudioBlock<float> block) override
    {
        ++processCalls;
        // A plain gain gives the same result before or after a convolution, so the reference only
        // has to scale the terms that pass through the modulation.
        block.multiplyBy (gain);
    }

    bool needsCompensationDelay() const override { return false; }

    float gain;
    int resets = 0;
    int processCalls = 0;
};

// The defaults describe a valid stereo kernel without modulation. The impulse has no usable
// default: it needs at least one channel, and its first channel sets the length that all the
// others must have. The owned modulation makes a spec movable but not copyable.
struct KernelSpec
{
    int numInputs = 2, numOutputs = 2;
    ConvolutionRouting routing;
    Channels impulse;
    int target = CKernel::noModulation;
    bool before = false;
    bool split = false;
    bool valid = true;
    std::unique_ptr<VantLib::Modulation> modulation;
};

/** A kernel built synchronously from a KernelSpec: its convolution prepared with the impulse and
    routing, the modulation set, the level at 0 dB. */
std::unique_ptr<CKernel> buildKernel (KernelSpec spec, int maxBlockSize = 512)
{
    FunctionBuilder builder;
    // The callback uses the spec by reference and moves the modulation out of it. That works
    // because it runs once, inside startThreadInit below, while the spec still exists.
    builder.build = [&] (CKernel& kernel)
    {
        auto impulse = std::make_unique<juce::AudioBuffer<float>> ((int) spec.impulse.size(),
                                                                   (int) spec.impulse.front().size());

        for (int c = 0; c < impulse->getNumChannels(); ++c)
            for (int s = 0; s < impulse->getNumSamples(); ++s)
                impulse->setSample (c, s, spec.impulse[(size_t) c][(size_t) s]);

        kernel.getRouting() = spec.routing;
        // A failed ASSERT_TRUE leaves only this callback, so the settings below, setValid among
        // them, are then skipped.
        ASSERT_TRUE (kernel.getConvolution().prepare (spec.numInputs, spec.numOutputs, std::move (impulse),
                                                      std::make_unique<ConvolutionRouting> (spec.routing),
                                                      maxBlockSize));
        // The modulation may work on the inputs or on the outputs, so the buffer takes the larger
        // count: 4 inputs and 2 outputs need 4 channels.
        kernel.getModulationBuffer().ensureSize (std::max (spec.numInputs, spec.numOutputs), maxBlockSize);
        kernel.setModulationTarget (spec.target);
        kernel.setModulationInsertedBefore (spec.before);
        kernel.setImpulseSplit (spec.split);
        kernel.setModulation (std::move (spec.modulation), nullptr, nullptr);
        kernel.setValid (spec.valid);
    };

    auto kernel = std::make_unique<CKernel>();
    CKernel::SetUp setUp;
    setUp.mainData = &builder;
    setUp.sampleRate = kernelSampleRate;
    setUp.numInputs = spec.numInputs;
    setUp.numOutputs = spec.numOutputs;
    setUp.maxBlockSize = maxBlockSize;
    kernel->setUp (setUp);
    EXPECT_FALSE (kernel->startThreadInit (0, 0)); // built here, at once
    EXPECT_TRUE (kernel->isBuilt());
    // The builder is local to this function, so the kernel's pointer to it must be cleared before
    // returning. What has been built stays usable: the tests process with it afterwards.
    kernel->setUp ({});
    // The first sync sets the level directly, so processing starts at a gain of 1 and not in the
    // middle of a glide.
    kernel->syncModulationLevel (0.0, kernelSampleRate);
    return kernel;
}

/** Reference: each term adds gain x (input channel * impulse channel) into an output channel. */
struct Term
{
    int input, impulseChannel, output;
    double gain;
};

// Each matching term is convolved as if it were a lone route into output 0, and its real output is
// matched here. Terms that share an output add up, and an output without terms is expected to be
// silent.
double expectedSample (const Channels& x, const Channels& h, const std::vector<Term>& terms, int output,
                       int n)
{
    double sum = 0.0;

    for (const auto& t : terms)
        if (t.output == output)
            sum += t.gain * tovi::test::directOutputSample (x, h, {{t.input, t.impulseChannel, 0}}, 0, n);

    return sum;
}

// Only the channels present in y are compared, so terms for outputs beyond them have no effect.
// The tolerance leaves room for float rounding in the kernel against the reference sum in double.
void expectMatches (const Channels& y, const Channels& x, const Channels& h, const std::vector<Term>& terms)
{
    for (size_t o = 0; o < y.size(); ++o)
        for (int n = 0; n < (int) y[o].size(); ++n)
            ASSERT_NEAR (y[o][(size_t) n], expectedSample (x, h, terms, (int) o, n), 1e-4)
                << "output " << o << " sample " << n;
}

ConvolutionRouting routesOf (std::initializer_list<ConvolutionRoute> routes)
{
    return ConvolutionRouting (routes);
}

// Four noise channels let every route of a split or true-stereo case use its own, so a route that
// reads the wrong channel shows up as a mismatch.
const Channels& impulses()
{
    static const Channels h = tovi::test::whiteNoise (4, 48, 11, 0.25f);
    return h;
}

// The 256 samples make four blocks of 64, so the 48-sample impulses ring on across block borders.
const Channels& signal()
{
    static const Channels x = tovi::test::whiteNoise (2, 256, 12, 0.5f);
    return x;
}
} // namespace

//==============================================================================
TEST (CKernel, aKernelThatIsNotValidClearsTheViewAndRunsNeitherModulationNorConvolution)
{
    KernelSpec spec;
    spec.routing = routesOf ({{0, 0, 0}, {1, 1, 1}});
    spec.impulse = impulses();
    spec.target = CKernel::wholeReverb;
    spec.valid = false;
    // The plain pointer is kept to read the counters after ownership has passed to the kernel, and
    // it is good for as long as the kernel lives.
    auto* modulation = new ScalingModulation (2.0f);
    spec.modulation.reset (modulation);
    auto kernel = buildKernel (std::move (spec));

    const auto out = runKernel (*kernel, tovi::test::whiteNoise (2, 32, 3), 4, 32);

    for (const auto& channel : out)
        for (float sample : channel)
            ASSERT_EQ (sample, 0.0f);

    EXPECT_EQ (modulation->processCalls, 0);
    EXPECT_EQ (modulation->resets, 0);

    // Had the convolution run, its tail would sound in a silent block now.
    kernel->setValid (true);
    // With an impulse of 48 samples, the last input sample of the first block, number 31, would
    // sound up to sample 31 + 47 = 78 and so reach into this block, which covers 32 to 63.
    const auto tail = runKernel (*kernel, Channels (2, std::vector<float> (32)), 2, 32);

    for (const auto& channel : tail)
        for (float sample : channel)
            ASSERT_EQ (sample, 0.0f);
}

TEST (CKernel, withoutModulationTwoOutputsOnAFourChannelViewClearChannelsTwoAndThree)
{
    KernelSpec spec;
    spec.routing = routesOf ({{0, 0, 0}, {1, 1, 1}});
    spec.impulse = impulses();
    auto kernel = buildKernel (std::move (spec));

    // The view has two channels more than the kernel has outputs. These must be cleared, not left
    // with whatever they held.
    const auto y = runKernel (*kernel, signal(), 4, 64);

    expectMatches ({y[0], y[1]}, signal(), impulses(), {{0, 0, 0, 1.0}, {1, 1, 1, 1.0}});

    for (size_t c : {2u, 3u})
        for (float sample : y[c])
            ASSERT_EQ (sample, 0.0f);
}

TEST (CKernel, aViewWithFewerChannelsThanTheConvolutionGetsItsOwnChannelsRight)
{
    KernelSpec spec;
    spec.routing = routesOf ({{0, 0, 0}, {1, 1, 1}});
    spec.impulse = impulses();
    auto kernel = buildKernel (std::move (spec));

    // The kernel still has two outputs here; the one without a view channel is dropped and must
    // not disturb output 0.
    const auto y = runKernel (*kernel, signal(), 1, 64);
    expectMatches (y, signal(), impulses(), {{0, 0, 0, 1.0}});
}

TEST (CKernel, anInputViewWithTooFewChannelsGivesSilence)
{
    KernelSpec spec;
    spec.routing = routesOf ({{0, 0, 0}, {1, 1, 1}});
    spec.impulse = impulses();
    auto kernel = buildKernel (std::move (spec));

    // Only input 1 is missing, yet output 0, whose input is present, must be silent too: the block
    // is dropped as a whole.
    const auto y = runKernel (*kernel, tovi::test::whiteNoise (1, 64, 5), 2, 64);

    for (const auto& channel : y)
        for (float sample : channel)
            ASSERT_EQ (sample, 0.0f);
}

//==============================================================================
namespace
{
constexpr double g = 2.0; // the test modulation's gain

// One position of the modulation, with the result it should give. The kernel's channel counts and
// the view's are separate, because a split impulse gives the kernel twice as many inputs or
// outputs as the caller sees.
struct InsertCase
{
    const char* name;
    int target;
    bool before;
    bool split;
    int numInputs, numOutputs;
    std::vector<ConvolutionRoute> routing;
    int viewInputs, viewOutputs;
    std::vector<Term> expected; // in view channels
    // Tells a modulation that was skipped from one that ran on the wrong channels.
    bool modulationRuns;
};

// Routes read as input, impulse channel, output. Impulse channels 0 and 1 hold the early part and
// 2 and 3 the late part, which here gets outputs of its own.
const std::vector<ConvolutionRoute> splitOutputs{{0, 0, 0}, {1, 1, 1}, {0, 2, 2}, {1, 3, 3}};
// The split lies on the input side here: inputs 2 and 3 feed the late part, and both parts meet in
// outputs 0 and 1.
const std::vector<ConvolutionRoute> splitInputs{{0, 0, 0}, {1, 1, 1}, {2, 2, 0}, {3, 3, 1}};
const std::vector<ConvolutionRoute> stereoRoutes{{0, 0, 0}, {1, 1, 1}};

// Targets 2, 3 and 4 stand for the early part, the late part and the whole reverb. In the first
// case output 0 is 2 x (input 0 * impulse 0) + 1 x (input 0 * impulse 2): the modulation doubles
// the early part and leaves the late part as it was.
const InsertCase insertCases[] = {
    // After: outputs 2 and 3 (the late part) go to spare channels and are added to 0 and 1.
    {"early part, after",
     2,
     false,
     true,
     2,
     4,
     splitOutputs,
     2,
     2,
     {{0, 0, 0, g}, {1, 1, 1, g}, {0, 2, 0, 1}, {1, 3, 1, 1}},
     true},
    {"late part, after",
     3,
     false,
     true,
     2,
     4,
     splitOutputs,
     2,
     2,
     {{0, 0, 0, 1}, {1, 1, 1, 1}, {0, 2, 0, g}, {1, 3, 1, g}},
     true},
    // A view with all four outputs keeps the late part in channels 2 and 3 as well.
    {"early part, after, four-channel view",
     2,
     false,
     true,
     2,
     4,
     splitOutputs,
     2,
     4,
     {{0, 0, 0, g}, {1, 1, 1, g}, {0, 2, 0, 1}, {1, 3, 1, 1}, {0, 2, 2, 1}, {1, 3, 3, 1}},
     true},
    // Before: inputs 0 and 1 feed the early part, inputs 2 and 3 the late part.
    {"early part, before",
     2,
     true,
     true,
     4,
     2,
     splitInputs,
     2,
     2,
     {{0, 0, 0, g}, {1, 1, 1, g}, {0, 2, 0, 1}, {1, 3, 1, 1}},
     true},
    {"late part, before",
     3,
     true,
     true,
     4,
     2,
     splitInputs,
     2,
     2,
     {{0, 0, 0, 1}, {1, 1, 1, 1}, {0, 2, 0, g}, {1, 3, 1, g}},
     true},
    {"whole reverb, after", 4, false, false, 2, 2, stereoRoutes, 2, 2, {{0, 0, 0, g}, {1, 1, 1, g}}, true},
    {"whole reverb, before", 4, true, false, 2, 2, stereoRoutes, 2, 2, {{0, 0, 0, g}, {1, 1, 1, g}}, true},
    // Targets 2 and 3 without a split impulse, or with no half to split, run unmodulated.
    {"early part, not split",
     2,
     false,
     false,
     2,
     4,
     splitOutputs,
     2,
     4,
     {{0, 0, 0, 1}, {1, 1, 1, 1}, {0, 2, 2, 1}, {1, 3, 3, 1}},
     false},
    {"late part, single output", 3, false, true, 1, 1, {{0, 0, 0}}, 1, 2, {{0, 0, 0, 1}}, false},
    {"late part, before, single input", 3, true, true, 1, 1, {{0, 0, 0}}, 1, 1, {{0, 0, 0, 1}}, false},
};

/** The kernel of a case, over the shared impulses, with the given modulation. */
KernelSpec specOf (const InsertCase& c, std::unique_ptr<VantLib::Modulation> modulation)
{
    KernelSpec spec;
    spec.numInputs = c.numInputs;
    spec.numOutputs = c.numOutputs;
    spec.routing = c.routing;
    spec.impulse = impulses();
    spec.target = c.target;
    spec.before = c.before;
    spec.split = c.split;
    spec.modulation = std::move (modulation);
    return spec;
}
} // namespace

TEST (CKernel, modulationSitsWhereTargetAndInsertPositionPutIt)
{
    for (const auto& c : insertCases)
    {
        SCOPED_TRACE (c.name);
        auto* modulation = new ScalingModulation ((float) g);
        auto kernel = buildKernel (specOf (c, std::unique_ptr<VantLib::Modulation> (modulation)));

        // The caller passes only the view's channels. In the "before" cases the kernel has 4
        // inputs but gets 2, and has to feed the late part's inputs from them itself.
        const Channels x (signal().begin(), signal().begin() + c.viewInputs);
        const Channels original = x;
        const auto y = runKernel (*kernel, x, c.viewOutputs, 64);

        expectMatches (y, x, impulses(), c.expected);
        EXPECT_EQ (x, original) << "the input view is never written";
        EXPECT_EQ (modulation->processCalls > 0, c.modulationRuns);
    }
}

TEST (CKernel, theModulationIsResetOnceBeforeItsFirstBlockAndAgainOnlyByReset)
{
    KernelSpec spec;
    spec.routing = routesOf ({{0, 0, 0}, {1, 1, 1}});
    spec.impulse = impulses();
    spec.target = CKernel::wholeReverb;
    auto* modulation = new ScalingModulation (1.0f);
    spec.modulation.reset (modulation);
    auto kernel = buildKernel (std::move (spec));

    // Building the kernel and setting the modulation must not reset it; that waits for the first
    // block.
    EXPECT_EQ (modulation->resets, 0);
    runKernel (*kernel, signal(), 2, 64);
    // 256 samples in blocks of 64 make 4 calls, and the single reset shows that later blocks keep
    // the modulation's state.
    EXPECT_EQ (modulation->processCalls, 4);
    EXPECT_EQ (modulation->resets, 1);

    kernel->reset();
    EXPECT_EQ (modulation->resets, 2);
}

TEST (CKernel, aModulatedKernelWithoutItsModulationObjectIsSilent)
{
    KernelSpec spec;
    spec.routing = routesOf ({{0, 0, 0}, {1, 1, 1}});
    spec.impulse = impulses();
    // The spec names a target but leaves the modulation null. The kernel must then give silence
    // and not the unmodulated reverb.
    spec.target = CKernel::wholeReverb;
    auto kernel = buildKernel (std::move (spec));

    const auto y = runKernel (*kernel, signal(), 2, 64);

    for (const auto& channel : y)
        for (float sample : channel)
            ASSERT_EQ (sample, 0.0f);
}

TEST (CKernel, aModulationGainChangeGlidesWithAConstantRatioAndTheFirstBlockRunsAtItsTarget)
{
    KernelSpec spec;
    spec.numInputs = spec.numOutputs = 1;
    spec.routing = routesOf ({{0, 0, 0}});
    // An impulse of one sample with the value 1 passes the signal through unchanged, so with an
    // input of ones the output is the level itself.
    spec.impulse = {{1.0f}};
    spec.target = CKernel::wholeReverb;
    spec.modulation = std::make_unique<VantLib::ModulationOff>();
    auto kernel = buildKernel (std::move (spec));

    // buildKernel synced 0 dB; the first sync of a kernel sets its level without a glide.
    const Channels ones (1, std::vector<float> (64, 1.0f));
    EXPECT_TRUE (kernel->isModulationLevelPrepared());

    const auto first = runKernel (*kernel, ones, 1, 64);

    for (float sample : first[0])
        ASSERT_NEAR (sample, 1.0f, 1e-6);

    // -20 dB: floor (0.1 x 1000) = 100 samples with a constant ratio, then the target.
    const int steps = 100;
    // -20 dB is a gain of 0.1, so each step multiplies the level by 0.1^(1/100), about 0.977.
    const double ratio = std::pow (0.1, 1.0 / steps);
    std::vector<float> y;

    for (int block = 0; block < 3; ++block)
    {
        // The same target is synced before every block, as in continuous processing, and must not
        // restart a glide under way. The three blocks make 192 samples, so the glide ends inside
        // the second one.
        kernel->syncModulationLevel (-20.0, kernelSampleRate);
        const auto part = runKernel (*kernel, ones, 1, 64)[0];
        y.insert (y.end(), part.begin(), part.end());
    }

    // The first sample has already taken one step, so sample k holds ratio^(k + 1) and sample 99
    // reaches 0.1.
    EXPECT_NEAR (y[0], ratio, 1e-6);

    for (int k = 0; k + 1 < steps; ++k)
        ASSERT_NEAR (y[(size_t) k + 1] / y[(size_t) k], ratio, 1e-5) << k;

    EXPECT_NEAR (y[steps - 1], 0.1, 1e-5);

    for (size_t k = steps; k < y.size(); ++k)
        ASSERT_NEAR (y[k], 0.1f, 1e-6) << k;
}

TEST (CKernel, processingAllocatesNothing)
{
    for (const auto& c : insertCases)
    {
        SCOPED_TRACE (c.name);
        auto kernel = buildKernel (specOf (c, std::make_unique<ScalingModulation> (1.0f)));

        juce::AudioBuffer<float> in (c.viewInputs, 512), out (c.viewOutputs, 512);
        in.clear();
        const AudioView inView (in);

        // The kernel and the buffers are made before the guard, so their allocations do not count
        // against processBlock.
        tovi::test::RealtimeGuard guard;
        kernel->processBlock (AudioView (out), &inView);

        // The test framework may allocate while it evaluates and reports, so the guard is paused
        // for the check.
        const tovi::test::RealtimeGuard::ScopedPause pause;
        EXPECT_TRUE (tovi::test::isRealtimeSafe (guard));
    }
}

//==============================================================================
TEST (CKernel, kernelsWithTheSameChangeCountAndFingerprintAreEquivalentWhateverTheirFormat)
{
    CKernel a, b, c, d;
    CKernel::SetUp setUp;
    setUp.parameterChangeCount = 5;
    setUp.arrangementFingerprint = 0x123456789LL;
    setUp.sampleRate = 44100.0;
    setUp.numInputs = 2;
    a.setUp (setUp);

    // The same set-up object is changed step by step. b differs from a only in its format, c also
    // in the change count, and d has the count of a again but another fingerprint.
    setUp.sampleRate = 96000.0;
    setUp.numInputs = 6;
    setUp.numOutputs = 8;
    b.setUp (setUp);

    setUp.parameterChangeCount = 6;
    c.setUp (setUp);

    setUp.parameterChangeCount = 5;
    setUp.arrangementFingerprint = 1;
    d.setUp (setUp);

    EXPECT_TRUE (a.isEquivalentTo (&b));
    EXPECT_TRUE (b.isEquivalentTo (&a));
    EXPECT_FALSE (a.isEquivalentTo (&c));
    EXPECT_FALSE (a.isEquivalentTo (&d));
    EXPECT_FALSE (a.isEquivalentTo (nullptr));
    EXPECT_FALSE (a.isEmpty());
}

TEST (CKernel, aBuildThatThrowsLeavesTheKernelBuiltButNotValid)
{
    FunctionBuilder builder;
    builder.build = [] (CKernel& kernel)
    {
        // The kernel is marked valid before the exception, so the test shows that a failed build
        // takes the mark back.
        kernel.setValid (true);
        throw std::bad_alloc();
    };

    CKernel kernel;
    CKernel::SetUp setUp;
    setUp.mainData = &builder;
    kernel.setUp (setUp);

    EXPECT_NO_THROW (kernel.startThreadInit (0, 0));
    // Built means that the attempt has ended, not that it succeeded; isValid tells the two apart.
    EXPECT_TRUE (kernel.isBuilt());
    EXPECT_FALSE (kernel.isValid());
}

TEST (CKernel, withoutMainDataTheBuildFails)
{
    CKernel kernel;
    kernel.startThreadInit (0, 0);
    EXPECT_TRUE (kernel.isBuilt());
    EXPECT_FALSE (kernel.isValid());
}

TEST (CKernel, theDisplayTakesTheEditedImpulseOver)
{
    FunctionBuilder builder;
    builder.build = [] (CKernel& kernel)
    {
        EXPECT_TRUE (kernel.getSetUp().renderOnly);
        kernel.setDisplayImpulse (std::make_unique<juce::AudioBuffer<float>> (2, 10));
        kernel.setValid (true);
    };

    CKernel kernel;
    CKernel::SetUp setUp;
    setUp.mainData = &builder;
    setUp.renderOnly = true;
    kernel.setUp (setUp);
    kernel.threadInit();

    // Taking moves the impulse out of the kernel, so the caller owns it and a second call gets
    // null.
    auto impulse = kernel.takeDisplayImpulse();
    ASSERT_NE (impulse, nullptr);
    EXPECT_EQ (impulse->getNumChannels(), 2);
    EXPECT_EQ (kernel.takeDisplayImpulse(), nullptr);
}
