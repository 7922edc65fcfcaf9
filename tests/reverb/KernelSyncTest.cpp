/*
 * Checks what kernelSync carries over from the processor's parameters and the host position to a
 * kernel: the tremolo's rate and phase, the two feedback amounts of the random modulation, and the
 * output level with its glide. Each test sets plain parameter values, calls kernelSync on a kernel
 * built by hand and reads the result from that kernel. No audio is processed, so only these calls
 * move the state. Some results depend on an earlier call, which is why kernels are kept between
 * calls and renewed for each case.
 */
#include "reverb/ChainTestSupport.h"

#include "modulation/AmplitudeModulation.h"
#include "modulation/RandomModulation.h"

#include <gtest/gtest.h>

#include <cmath>

using tovi::test::setPlain;

namespace
{
constexpr double kernelSyncSampleRate = 48000.0;
constexpr double pi = 3.141592653589793;

/** The processor with the host tempo and position in the test's hands. */
class HostedReverb : public tovi::test::ReverbUnderTest
{
public:
    using ReverbUnderTest::ReverbUnderTest;

    // Writes the position straight into the processor's member, with the position in quarter
    // notes; it stays in force until the next call.
    void setHostPosition (double bpm, double quarterNotes)
    {
        positionInfo.bpm = bpm;
        positionInfo.ppqPosition = quarterNotes;
    }
};

struct SyncFixture
{
    SyncFixture() { processor.setRateAndBufferSizeDetails (kernelSyncSampleRate, 512); }

    // Has to be declared before the processor, which is constructed from its folders; members are
    // built in this order and destroyed in reverse.
    tovi::test::Installation installation;
    HostedReverb processor{installation.folders};
};

/** A kernel as a build leaves it with the tremolo, or with the random modulation. */
std::unique_ptr<VantLib::CKernel> makeTremoloKernel()
{
    auto kernel = std::make_unique<VantLib::CKernel>();
    auto modulation = std::make_unique<VantLib::AmplitudeModulation>();
    modulation->prepare (512, 2, 0, kernelSyncSampleRate);
    // The plain pointer must be taken before the move, which leaves the unique_ptr empty. The
    // kernel gets the object once as owner and once as a typed view, here in the tremolo's place,
    // with null for the other kind.
    auto* view = modulation.get();
    kernel->setModulation (std::move (modulation), view, nullptr);
    return kernel;
}

std::unique_ptr<VantLib::CKernel> makeRandomKernel()
{
    auto kernel = std::make_unique<VantLib::CKernel>();
    auto modulation = std::make_unique<VantLib::RandomModulation>();
    modulation->prepare (512, 2, 0, kernelSyncSampleRate);
    // Taken before the move for the same reason as in the tremolo kernel, but passed as the last
    // argument.
    auto* view = modulation.get();
    kernel->setModulation (std::move (modulation), nullptr, view);
    return kernel;
}
} // namespace

TEST (KernelSync, syncedTremoloTakesItsRateAndPhaseFromTheHostTempoAndPosition)
{
    struct Case
    {
        double bpm;
        int note;
        double wholeNotes; // the note's length
        double position;
    };

    // "1/4", "1/8" and "1/1"; a host without a tempo counts as 120 BPM.
    const Case cases[] = {
        {120.0, 9, 0.25, 3.0}, {90.0, 12, 0.125, 1.25}, {0.0, 9, 0.25, 0.5}, {120.0, 3, 1.0, 6.0}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.bpm) + " BPM, note " + juce::String (c.note) + " at " +
                      juce::String (c.position));
        // A new processor and kernel for each case, so that no sync switch stored by the case
        // before it is already in effect.
        SyncFixture fixture;
        auto kernel = makeTremoloKernel();
        setPlain (fixture.processor, "AMSYNCTOBEAT", 1.0f);
        setPlain (fixture.processor, "AMSYNCTIME_NOTE", (float) c.note);
        fixture.processor.setHostPosition (c.bpm, c.position);

        // The sync switch counts from the call after the one that stored it.
        fixture.processor.kernelSync (kernel.get());
        fixture.processor.kernelSync (kernel.get());

        const double tempo = c.bpm > 0.0 ? c.bpm : 120.0;
        // The position in quarter notes becomes whole notes, then note lengths, of which only the
        // fraction counts. For 1/8 at position 1.25 that is 0.3125 / 0.125 = 2.5, so half a cycle
        // and a phase of pi; the rate at 90 BPM is 3 Hz.
        const double cycles = std::fmod (c.position * 0.25 / c.wholeNotes, 1.0);
        auto& tremolo = kernel->getAmplitudeModulation()->getTremolo();

        EXPECT_NEAR (tremolo.getRate(), tempo / 60.0 / c.wholeNotes * 0.25, 1.0e-5);
        EXPECT_NEAR (tremolo.getPhase(), cycles * 2.0 * pi, 1.0e-5);
    }

    // The first case as the host tells it: 2 Hz and phase 0.
    SyncFixture fixture;
    // Repeats the case with literal results, so that an error in the formulas above could not hide
    // one in the processor.
    auto kernel = makeTremoloKernel();
    setPlain (fixture.processor, "AMSYNCTOBEAT", 1.0f);
    setPlain (fixture.processor, "AMSYNCTIME_NOTE", 9.0f);
    fixture.processor.setHostPosition (120.0, 3.0);
    fixture.processor.kernelSync (kernel.get());
    fixture.processor.kernelSync (kernel.get());
    EXPECT_NEAR (kernel->getAmplitudeModulation()->getTremolo().getRate(), 2.0, 1.0e-6);
    EXPECT_NEAR (kernel->getAmplitudeModulation()->getTremolo().getPhase(), 0.0, 1.0e-6);
}

TEST (KernelSync, feedbacksAboveTheLimitTogetherShrinkInProportionToTheirShares)
{
    SyncFixture fixture;
    auto kernel = makeRandomKernel();
    // The amounts are set in percent and reach the modulation as fractions, here 0.8 and 0.6.
    // Their sum of 1.4 has to exceed the limit for the test to mean anything.
    setPlain (fixture.processor, "RMFEEDBACK_AMOUNT", 80.0f);
    setPlain (fixture.processor, "RMCROSS_FEEDBACK_AMOUNT", 60.0f);
    fixture.processor.kernelSync (kernel.get());

    // Each keeps its share of the sum, which comes down to the modulation's limit (with a limit
    // of 1 they would be 0.571 and 0.429).
    const double limit = VantLib::RandomModulation::maxFeedback;
    const double excess = 0.8 + 0.6 - limit;
    auto* random = kernel->getRandomModulation();

    // Taking off the excess by share is the same as scaling both by limit / 1.4, so their ratio of
    // 4 to 3 is kept.
    EXPECT_NEAR (random->getSelfFeedback(), 0.8 - excess * 0.8 / 1.4, 1.0e-5);
    EXPECT_NEAR (random->getCrossFeedback(), 0.6 - excess * 0.6 / 1.4, 1.0e-5);
    EXPECT_NEAR (random->getSelfFeedback() + random->getCrossFeedback(), limit, 1.0e-5);
}

TEST (KernelSync, kernelOutputLevelStartsAtItsTargetAndGlidesToLaterOnes)
{
    struct Case
    {
        float firstDb, laterDb;
    };

    const Case cases[] = {{0.0f, -6.0f}, {-24.0f, 12.0f}, {6.0f, 0.0f}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.firstDb) + " then " + juce::String (c.laterDb));
        SyncFixture fixture;
        // The same kernel serves all the calls of a case, because the first call jumps to its
        // level and only later changes glide.
        auto kernel = makeTremoloKernel();
        setPlain (fixture.processor, "MODGAIN", c.firstDb);
        fixture.processor.kernelSync (kernel.get());

        auto& level = kernel->getModulationLevel();
        // Decibels become a factor of 10^(dB / 20), so -24 dB is about 0.063. After the first call
        // the current level already equals the target and no steps are left to count down.
        EXPECT_NEAR (level.getTarget(), std::pow (10.0, c.firstDb / 20.0), 1.0e-5);
        EXPECT_NEAR (level.getCurrent(), std::pow (10.0, c.firstDb / 20.0), 1.0e-5);
        EXPECT_EQ (level.getCountdown(), 0);

        setPlain (fixture.processor, "MODGAIN", c.laterDb);
        fixture.processor.kernelSync (kernel.get());
        EXPECT_NEAR (level.getTarget(), std::pow (10.0, c.laterDb / 20.0), 1.0e-5);
        // The full length is still there because kernelSync only starts the glide and does not
        // advance it.
        EXPECT_EQ (level.getCountdown(), 4800); // floor (0.1 x 48000)

        // Unchanged parameters change nothing on the next call.
        fixture.processor.kernelSync (kernel.get());
        EXPECT_EQ (level.getCountdown(), 4800);
    }
}
