/*
 * Checks the flag that tells whether the requested feedback delay exceeds what the random
 * modulation can deliver. A case sets parameters and a host tempo on a processor, hands a
 * hand-built kernel to kernelSync and then reads the flag from the processor's drop-in. Parameters
 * and tempo have to be in place before kernelSync, because that call brings the flag up to date.
 */
#include "reverb/ChainTestSupport.h"

#include "modulation/RandomModulation.h"
#include "support/RealtimeGuard.h"

#include <gtest/gtest.h>

using tovi::test::setPlain;

namespace
{
constexpr double delayLimitSampleRate = 48000.0;

class DelayLimitReverb : public tovi::test::ReverbUnderTest
{
public:
    using ReverbUnderTest::ReverbUnderTest;

    void setHostTempo (double bpm) { positionInfo.bpm = bpm; }
};

std::unique_ptr<VantLib::CKernel> makeDelayLimitKernel()
{
    auto kernel = std::make_unique<VantLib::CKernel>();
    auto modulation = std::make_unique<VantLib::RandomModulation>();
    modulation->prepare (512, 2, 0, delayLimitSampleRate);
    // Taken before the move, after which the unique_ptr no longer holds the object. The object
    // keeps its address, so the view stays valid for as long as the new owner keeps it.
    auto* view = modulation.get();
    kernel->setModulation (std::move (modulation), nullptr, view);
    return kernel;
}
} // namespace

TEST (DelayLimitFlag, kernelSyncRaisesTheFlagExactlyWhileTheRequestedDelayIsTooLong)
{
    struct Case
    {
        // Note and time are both set in every case, so a wrong choice between them shows up as a
        // wrong flag.
        bool sync;
        int note;
        float timeMs;
        double bpm;
        bool reached;
    };

    // The random modulation delays by at most 2 s; a whole note lasts 240 / tempo seconds.
    const Case cases[] = {
        {true, 0, 500.0f, 120.0, true},   // "double": 4 s
        {true, 3, 500.0f, 120.0, false},  // "whole": exactly 2 s
        {true, 3, 500.0f, 100.0, true},   // "whole": 2.4 s
        {true, 9, 2000.0f, 120.0, false}, // "1/4": 0.5 s, the long time does not count
        {true, 1, 500.0f, 0.0, true},     // "whole dotted" at the 120 BPM of a host without tempo
        {false, 0, 2000.0f, 30.0, false}, // free time of 2 s, the note does not count
        {false, 0, 1999.9f, 120.0, false},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.sync ? "note " : "time ") + juce::String (c.note) + " " +
                      juce::String (c.timeMs) + " ms at " + juce::String (c.bpm) + " BPM");
        tovi::test::Installation installation;
        DelayLimitReverb processor (installation.folders);
        processor.setRateAndBufferSizeDetails (delayLimitSampleRate, 512);
        auto kernel = makeDelayLimitKernel();
        auto& flag = processor.getRandomModulationDropIn().delayLimitReached;
        EXPECT_FALSE (flag.load());

        setPlain (processor, "RMFEEDBACK_SYNC", c.sync ? 1.0f : 0.0f);
        setPlain (processor, "RMFEEDBACK_DELAY_NOTE", (float) c.note);
        setPlain (processor, "RMFEEDBACK_DELAY_TIME", c.timeMs);
        processor.setHostTempo (c.bpm);

        {
            // The scope holds only kernelSync and the guard's own check; setPlain builds strings
            // and stays outside.
            tovi::test::RealtimeGuard guard;
            processor.kernelSync (kernel.get());
            EXPECT_TRUE (tovi::test::isRealtimeSafe (guard));
        }

        EXPECT_EQ (flag.load(), c.reached);

        // A short note clears it again.
        setPlain (processor, "RMFEEDBACK_SYNC", 1.0f);
        // A quarter lasts 60 / tempo seconds: 0.5 s at 120 BPM, and exactly 2 s at the table's
        // slowest tempo of 30 BPM, which is still within the limit.
        setPlain (processor, "RMFEEDBACK_DELAY_NOTE", 9.0f);
        processor.kernelSync (kernel.get());
        EXPECT_FALSE (flag.load());
    }
}

TEST (DelayLimitFlag, kernelWithoutRandomModulationLeavesTheFlagAlone)
{
    tovi::test::Installation installation;
    DelayLimitReverb processor (installation.folders);
    processor.setRateAndBufferSizeDetails (delayLimitSampleRate, 512);
    setPlain (processor, "RMFEEDBACK_SYNC", 1.0f);
    setPlain (processor, "RMFEEDBACK_DELAY_NOTE", 0.0f);

    // Never given a modulation, so the double note requested above must not raise the flag.
    VantLib::CKernel kernel;
    processor.kernelSync (&kernel);

    EXPECT_FALSE (processor.getRandomModulationDropIn().delayLimitReached.load());
}
