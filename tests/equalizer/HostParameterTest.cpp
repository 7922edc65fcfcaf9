/*
 * Tests the parameters through which a host controls the equalizer, where each setting is a number
 * from 0 to 1. Values are followed in both directions, from the host into the band and from the
 * band back to the host, and also to and from display text. Each parameter is reached by band and
 * field, and its index in the host is 10 + 16 * band + field. The last tests concern threads: a
 * reset or a setter called off the message thread must not wait, and the core's timer finishes the
 * work later, which is why they pump messages before checking.
 */
#include "equalizer/EqualizerAudioProcessorParameter.h"
#include "equalizer/EqualizerFixture.h"
#include "support/MessageLoop.h"
#include "support/RealtimeGuard.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cmath>
#include <functional>
#include <limits>
#include <thread>
#include <vector>

using namespace equalizer_test;
using Parameter = Core::EqualizerAudioProcessorParameter;

namespace
{
// The values are the field numbers used in parameter indices, so the order must not change and the
// unused places must stay. Without unused5, for instance, slope would become 5 instead of 6.
enum Field
{
    type = 0,
    frequency,
    q,
    gain,
    bandwidth,
    unused5,
    slope,
    order,
    ripple,
    stopBand,
    transitionWidth,
    unused11,
    unused12,
    unused13,
    msMode,
    bypass
};

/** A core of eight bands from index 10, all off, with its 128 parameters. */
struct ParameterFixture : public EqualizerFixture
{
    // With false the parameter ids are bare indices and the prefix does not show in them; the
    // first test below also covers ids built with true.
    ParameterFixture() { core.createParameters (false, "eq"); }

    // Dereferences without a check, so the band must be 0 to 7 and the field 0 to 15; getParameter
    // gives null for anything else.
    Parameter& parameter (int bandIndex, int field) { return *core.getParameter (bandIndex, field); }
};

// Expected host value of a frequency on a logarithmic scale from 10 Hz (0) to 48 kHz (1). For 1000
// Hz it is ln 100 / ln 4800, about 0.543. It does not clamp, so it suits only frequencies in that
// range.
double frequencyControl (double hertz)
{
    return std::log (hertz / 10.0) / std::log (48000.0 / 10.0);
}
} // namespace

TEST (EqualizerHostParameters, idsAreTheParameterIndicesAndNamesTellBandAndField)
{
    ParameterFixture eq;
    ASSERT_EQ (eq.core.getNumParameters(), 128);

    EXPECT_EQ (eq.parameter (0, type).paramID, "10");
    EXPECT_EQ (eq.parameter (0, type).getName (100), "Band 1 Filter Type");
    // 10 + 16 * 2 + 3 = 45. The id and index count bands from 0, while the name counts from 1, so
    // band 2 reads as Band 3.
    EXPECT_EQ (eq.parameter (2, gain).paramID, "45");
    EXPECT_EQ (eq.parameter (2, gain).getName (100), "Band 3 Gain");
    EXPECT_EQ (eq.parameter (7, bypass).paramID, "137");
    EXPECT_EQ (eq.parameter (7, bypass).getName (100), "Band 8 Bypass");
    EXPECT_EQ (eq.parameter (4, unused11).getName (100), "Band 5 -");
    // A name longer than the host allows is cut: this is the start of Band 1 Stop-band dB.
    EXPECT_EQ (eq.parameter (0, stopBand).getName (8), "Band 1 S");
    EXPECT_EQ (eq.parameter (1, msMode).getLabel(), "");
    // The first band and the first field beyond the end each give null.
    EXPECT_EQ (eq.core.getParameter (8, 0), nullptr);
    EXPECT_EQ (eq.core.getParameter (0, 16), nullptr);
    EXPECT_EQ (Core::makeParameterName (0, 16), "Band 1 -");

    TestOwner owner;
    Core other (owner, 3, 0, nullptr);
    other.createParameters (true, "eq");
    // With the other id style the prefix is followed by band and field, both counted from 0.
    EXPECT_EQ (other.getParameter (2, 7)->paramID, "eqB2T7");
}

TEST (EqualizerHostParameters, onlyTheTypeIsDiscreteWith201StepsAndNoFieldIsBoolean)
{
    ParameterFixture eq;

    for (int field = 0; field < 16; ++field)
    {
        auto& p = eq.parameter (3, field);
        // The type takes the whole numbers 0 to 200, hence 201 steps. Order, mode and bypass also
        // end up as whole numbers or a switch, yet they are reported as continuous.
        EXPECT_EQ (p.getNumSteps(), field == type ? 201 : juce::AudioProcessor::getDefaultNumParameterSteps())
            << field;
        EXPECT_EQ (p.isDiscrete(), field == type) << field;
        EXPECT_FALSE (p.isBoolean()) << field;
        EXPECT_TRUE (p.isAutomatable()) << field;
        EXPECT_FALSE (p.isMetaParameter()) << field;
    }
}

TEST (EqualizerHostParameters, hostValuesBecomeBandValues)
{
    // The expected values show the scales. Type is 200x, so 0.365 is 73. Q and bandwidth are
    // 16^(2x - 1), so a bandwidth of 0.625 gives 16^0.25 = 2. Slope is 4^(2x - 1) and gain is 96x
    // - 48. Order is 1 + 49x rounded, so 0.5 gives 25.5 and then 26. Bypass switches on at exactly
    // 0.5.
    const struct
    {
        int field;
        float x;
        double expected;
    } cases[] = {
        {type, 0.05f, 10},
        {type, 0.365f, 73},
        {type, 0.0f, 0},
        {frequency, 0.0f, 10.0},
        {frequency, 1.0f, 48000.0},
        {frequency, 0.5f, std::sqrt (480000.0)},
        {q, 0.5f, 1.0},
        {q, 0.0f, 1.0 / 16},
        {q, 1.0f, 16.0},
        {gain, 0.5f, 0.0},
        {gain, 0.75f, 24.0},
        {gain, 0.0f, -48.0},
        {bandwidth, 0.625f, 2.0},
        {slope, 0.75f, 2.0},
        {slope, 0.0f, 0.25},
        {order, 0.0f, 1},
        {order, 1.0f, 50},
        {order, 0.5f, 26},
        {ripple, 1.0f, 12.0},
        {ripple, 0.0f, 0.001},
        {stopBand, 1.0f, 60.0},
        {stopBand, 0.0f, 3.0},
        {transitionWidth, 0.0f, -16.0},
        {transitionWidth, 1.0f, 4.0},
        {msMode, 3.0f / 16384, 3},
        {msMode, 1.0f, 16384},
        {bypass, 0.49f, 0},
        {bypass, 0.5f, 1},
        {bypass, 0.51f, 1},
    };

    for (const auto& c : cases)
    {
        // A new core for each case, so no value left by an earlier case can make a later one pass.
        ParameterFixture eq;
        eq.parameter (1, c.field).setValue (c.x);
        const auto p = eq.band (1).getParameters();
        // Lists the band's values in the order of Field, so that the field number picks the right
        // one. The zeros only hold the places of unused fields and of none of the cases.
        const double values[] = {(double) p.type,
                                 p.frequency,
                                 p.q,
                                 p.gain,
                                 p.bandwidth,
                                 0.0,
                                 p.slope,
                                 (double) p.order,
                                 p.rippleDb,
                                 p.stopBandDb,
                                 p.transitionWidth,
                                 0.0,
                                 0.0,
                                 0.0,
                                 (double) eq.band (1).getMsMode(),
                                 p.bypass ? 1.0 : 0.0};

        // The tolerance grows with the expected value because the host value is a float: 48000 may
        // be off by 0.048, while small values keep 1.0e-6.
        EXPECT_NEAR (values[c.field], c.expected, 1.0e-6 * std::max (1.0, std::abs (c.expected)))
            << "field " << c.field << " x " << c.x;
    }
}

TEST (EqualizerHostParameters, bandValuesReadAsHostValuesThatAreNeverNaN)
{
    ParameterFixture eq;
    auto& band = eq.band (0);

    // Covers values a setter accepts but the scale cannot express. The logarithm of a Q of 0 or -1
    // is not a finite number, so these must read as 0, the low end, as must a gain that is NaN.
    // The empty functions leave the band alone and read an unused field.
    const struct
    {
        std::function<void()> set;
        int field;
        float expected;
    } cases[] = {
        {[&] { band.setType (73); }, type, 0.365f},
        {[&] { band.setFrequency (5.0); }, frequency, 0.0f},
        {[&] { band.setFrequency (60000.0); }, frequency, 1.0f},
        {[&] { band.setFrequency (1000.0); }, frequency, (float) frequencyControl (1000.0)},
        {[&] { band.setOrder (1); }, order, 0.0f},
        {[&] { band.setOrder (0); }, order, 0.0f},
        {[&] { band.setOrder (50); }, order, 1.0f},
        {[&] { band.setQ (1.0); }, q, 0.5f},
        {[&] { band.setQ (0.0); }, q, 0.0f},
        {[&] { band.setQ (-1.0); }, q, 0.0f},
        {[&] { band.setBandwidth (-2.0); }, bandwidth, 0.0f},
        {[&] { band.setSlope (0.0); }, slope, 0.0f},
        {[&] { band.setGain (100.0); }, gain, 1.0f},
        {[&] { band.setGain (std::numeric_limits<double>::quiet_NaN()); }, gain, 0.0f},
        {[&] { band.setMsMode (3); }, msMode, 3.0f / 16384},
        {[&] { band.setBypass (true); }, bypass, 1.0f},
        {[] {}, unused5, 0.0f},
        {[] {}, unused13, 0.0f},
    };

    for (const auto& c : cases)
    {
        // All cases act on the same band in turn, so each one sets the field it then reads.
        c.set();
        const float value = eq.parameter (0, c.field).getValue();
        EXPECT_FALSE (std::isnan (value)) << "field " << c.field;
        EXPECT_NEAR (value, c.expected, 1.0e-6f) << "field " << c.field;
    }
}

TEST (EqualizerHostParameters, textsOfHostValues)
{
    ParameterFixture eq;

    // Frequency changes from Hz to kHz between 250 and 1000. The number of decimals is not uniform
    // and is fixed here as it is: 24.0dB but -24.00dB. One step of the mode is 1/16384, a power of
    // two that float holds exactly, so small modes are hit precisely.
    const struct
    {
        int field;
        float x;
        const char* text;
    } cases[] = {
        {type, 0.05f, "Standard Bell/Peak"},
        {type, 0.0f, ""},
        {type, 0.03f, "Standard Low Shelf"},
        {frequency, 0.0f, "10.00Hz"},
        {frequency, 1.0f, "48.00kHz"},
        {frequency, (float) frequencyControl (1000.0), "1.00kHz"},
        {frequency, (float) frequencyControl (250.0), "250.0Hz"},
        {q, 0.5f, "1.00"},
        {gain, 0.5f, "0.00dB"},
        {gain, 0.75f, "24.0dB"},
        {gain, 0.0f, "-48.00dB"},
        {gain, 0.625f, "12.0dB"},
        {gain, 0.25f, "-24.00dB"},
        {bandwidth, 0.5f, "1.00Oct."},
        {slope, 0.5f, "1.00"},
        {order, 0.0f, "1"},
        {order, 1.0f, "50"},
        {ripple, 1.0f, "12.00"},
        {stopBand, 0.0f, "3.00"},
        {transitionWidth, 0.0f, "-16.00"},
        {msMode, 0.0f, "All"},
        {msMode, 1.0f / 16384, "Mid"},
        {msMode, 2.0f / 16384, "Side"},
        {msMode, 3.0f / 16384, "Left"},
        {msMode, 4.0f / 16384, "Right"},
        {msMode, 5.0f / 16384, "Channel 3"},
        {msMode, 1.0f, "unknown"},
        {bypass, 0.49f, "On"},
        {bypass, 0.5f, "Off (bypassed)"},
        {bypass, 0.51f, "Off (bypassed)"},
        {unused5, 0.3f, "-"},
        {unused12, 0.3f, "-"},
    };

    for (const auto& c : cases)
        EXPECT_EQ (eq.parameter (2, c.field).getText (c.x, 100), c.text)
            << "field " << c.field << " x " << c.x;
}

TEST (EqualizerHostParameters, textsReadBackToTheirHostValuesAndUnknownTextsGiveZero)
{
    ParameterFixture eq;

    // Type and mode names are read without regard to case, and the type also ignores surrounding
    // spaces. Frequencies are accepted with or without a unit and held to the range, so 5 gives 0
    // and 90 kHz gives 1. The mode reads names only, which is why 7 gives 0. Unreadable text gives
    // 0, which for bypass means that the band stays on.
    const struct
    {
        int field;
        const char* text;
        double expected;
    } cases[] = {
        {type, "  standard bell/peak ", 0.05},
        {type, "Standard High Shelf", 0.035},
        {type, "no such filter", 0.0},
        {frequency, "1.00kHz", frequencyControl (1000.0)},
        {frequency, "1 kHz", frequencyControl (1000.0)},
        {frequency, "1000", frequencyControl (1000.0)},
        {frequency, "250.0Hz", frequencyControl (250.0)},
        {frequency, "5", 0.0},
        {frequency, "90 kHz", 1.0},
        {frequency, "hello", 0.0},
        {q, "1", 0.5},
        {gain, "0.00dB", 0.5},
        {gain, "24.0dB", 0.75},
        {gain, "-100", 0.0},
        {bandwidth, "1.00Oct.", 0.5},
        {slope, "1", 0.5},
        {order, "1", 0.0},
        {order, "50", 1.0},
        {order, "0", 0.0},
        {ripple, "12", 1.0},
        {stopBand, "3", 0.0},
        {transitionWidth, "4", 1.0},
        {msMode, "Left", 3.0 / 16384},
        {msMode, "side", 2.0 / 16384},
        {msMode, "unknown", 0.0},
        {msMode, "7", 0.0},
        {bypass, "Off (bypassed)", 1.0},
        {bypass, "On", 0.0},
        {bypass, "maybe", 0.0},
        {unused11, "3", 0.0},
    };

    for (const auto& c : cases)
        EXPECT_NEAR (eq.parameter (5, c.field).getValueForText (c.text), c.expected, 1.0e-6)
            << "field " << c.field << " text " << c.text;
}

TEST (EqualizerHostParameters, controlValuesOfNativeValuesByParameterIndex)
{
    ParameterFixture eq;
    // Band 3 gain, for example, is 10 + 48 + 3 = 61.
    const auto index = [] (int bandIndex, int field) { return 10 + 16 * bandIndex + field; };

    // Type, mode and bypass give 0 whatever the native value, as the unused fields do. Index (8,
    // 0) is 138, one past the last parameter, and 9 is one before the first; both give 0 too. The
    // frequency 692.82 is the middle of the logarithmic scale.
    const struct
    {
        int parameterIndex;
        float native;
        double expected;
    } cases[] = {
        {index (0, frequency), 10.0f, 0.0},
        {index (0, frequency), 48000.0f, 1.0},
        {index (0, frequency), 90000.0f, 1.0},
        {index (0, frequency), 692.82f, 0.5},
        {index (3, q), 1.0f, 0.5},
        {index (3, gain), 0.0f, 0.5},
        {index (3, order), 1.0f, 0.0},
        {index (3, order), 50.0f, 1.0},
        {index (3, order), 0.0f, 0.0},
        {index (3, type), 10.0f, 0.0},
        {index (3, unused5), 10.0f, 0.0},
        {index (3, unused11), 10.0f, 0.0},
        {index (3, msMode), 3.0f, 0.0},
        {index (3, bypass), 1.0f, 0.0},
        {index (8, 0), 1000.0f, 0.0},
        {9, 1000.0f, 0.0},
    };

    for (const auto& c : cases)
        EXPECT_NEAR (eq.core.toControlValue (c.parameterIndex, c.native), c.expected, 1.0e-5)
            << "index " << c.parameterIndex << " value " << c.native;
}

TEST (EqualizerHostParameters, nanAndOutOfRangeHostValuesLeaveEveryBandFiniteAndInRange)
{
    // Comparisons with NaN are false, so a clamp written with plain comparisons can let it
    // through; infinities and values beyond 0 to 1 test the clamping at both ends.
    const float hostile[] = {std::numeric_limits<float>::quiet_NaN(),
                             std::numeric_limits<float>::infinity(),
                             -std::numeric_limits<float>::infinity(),
                             2.0f,
                             -1.0f,
                             1.0e30f};

    ParameterFixture eq;
    eq.setBand (0, 10, 1000.0, 6.0);

    for (const float x : hostile)
        for (int field = 0; field < 16; ++field)
            eq.parameter (0, field).setValue (x);

    eq.processSilence (4);
    const auto p = eq.band (0).getParameters();

    // Each range check is written as two comparisons that must both hold, so a NaN in the band
    // fails it as well. The limits are the ends of the scales in hostValuesBecomeBandValues.
    EXPECT_TRUE (p.type >= 0 && p.type <= 200);
    EXPECT_TRUE (p.frequency >= 10.0 && p.frequency <= 48000.0);
    EXPECT_TRUE (p.q >= 1.0 / 16 && p.q <= 16.0);
    EXPECT_TRUE (p.gain >= -48.0 && p.gain <= 48.0);
    EXPECT_TRUE (p.bandwidth >= 1.0 / 16 && p.bandwidth <= 16.0);
    EXPECT_TRUE (p.slope >= 0.25 && p.slope <= 4.0);
    EXPECT_TRUE (p.order >= 1 && p.order <= 50);
    EXPECT_TRUE (p.rippleDb >= 0.001 && p.rippleDb <= 12.0);
    EXPECT_TRUE (p.stopBandDb >= 3.0 && p.stopBandDb <= 60.0);
    EXPECT_TRUE (p.transitionWidth >= -16.0 && p.transitionWidth <= 4.0);
    EXPECT_TRUE (eq.band (0).getMsMode() >= 0 && eq.band (0).getMsMode() <= 16384);

    for (int field = 0; field < 16; ++field)
    {
        const float value = eq.parameter (0, field).getValue();
        EXPECT_TRUE (value >= 0.0f && value <= 1.0f) << field;
    }
}

TEST (EqualizerHostParameters, resettingABandSetsItsDefaultsAndTellsTheListeners)
{
    // Collects the calls in a growing vector, which is enough here because the reset runs on the
    // test's own thread and the listeners are told before resetBand returns.
    struct Listener : public juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int, float newValue) override { values.push_back (newValue); }
        void parameterGestureChanged (int, bool) override { ++gestures; }

        std::vector<float> values;
        int gestures = 0;
    };

    ParameterFixture eq;
    // Moves the band away from its defaults first, so the reset has something to undo.
    eq.setBand (1, 10, 1000.0, 6.0, 2.0);
    eq.band (1).setMsMode (4);
    eq.band (1).setBypass (true);

    Listener listener;

    for (int field = 0; field < 16; ++field)
        eq.parameter (1, field).addListener (&listener);

    eq.core.resetBand (1);
    eq.core.resetBand (8); // outside the core: nothing

    // One call for each of the 16 fields, including the unused ones, and in field order, since the
    // loop below uses the position as the field number.
    ASSERT_EQ (listener.values.size(), 16u);
    EXPECT_EQ (listener.gestures, 0);

    for (int field = 0; field < 16; ++field)
    {
        EXPECT_EQ (listener.values[(size_t) field], eq.parameter (1, field).getDefaultValue()) << field;
        EXPECT_EQ (eq.parameter (1, field).getValue(), eq.parameter (1, field).getDefaultValue()) << field;
    }

    const auto p = eq.band (1).getParameters();
    EXPECT_EQ (p.type, 0);
    EXPECT_EQ (p.gain, 0.0);
    EXPECT_FALSE (p.bypass);
    EXPECT_EQ (eq.band (1).getMsMode(), 0);

    // The listener was made after the fixture and is destroyed before it, so the parameters must
    // let go of it first.
    for (int field = 0; field < 16; ++field)
        eq.parameter (1, field).removeListener (&listener);
}

TEST (EqualizerHostParameters, aResetOnTheAudioThreadTakesNoLockAndTellsTheListenersOnTheMessageThread)
{
    /** Keeps what it is told in room made beforehand, in the order told. */
    struct Listener : public juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int, float newValue) override
        {
            // The increment gives each call its own place. There are 32 places for 16 expected
            // calls, so surplus calls are still counted but not written past the end.
            const int index = count++;

            if (index < (int) values.size())
                values[(size_t) index] = newValue;

            if (juce::Thread::getCurrentThreadId() != messageThread)
                offMessageThread = true;
        }

        void parameterGestureChanged (int, bool) override {}

        // Taken when the listener is made, on the test's thread, which later pumps the messages.
        const juce::Thread::ThreadID messageThread = juce::Thread::getCurrentThreadId();
        std::array<std::atomic<float>, 32> values{};
        std::atomic<int> count{0};
        std::atomic<bool> offMessageThread{false};
    };

    ParameterFixture eq;
    eq.setBand (1, 10, 1000.0, 6.0, 2.0);
    eq.processSilence (4);

    Listener listener;

    for (int field = 0; field < 16; ++field)
        eq.parameter (1, field).addListener (&listener);

    std::string violations;
    std::thread audio (
        [&]
        {
            tovi::test::RealtimeGuard guard;
            eq.core.resetBand (1);

            // Storing the description in the string may allocate, so the guard is paused before
            // that; only resetBand is measured.
            const tovi::test::RealtimeGuard::ScopedPause pause;

            if (! guard.isClean())
                violations = guard.describe();
        });
    // After the join the string can be read without a lock.
    audio.join();

    EXPECT_TRUE (violations.empty()) << violations;
    // The band already has its defaults, but the listeners have heard nothing yet; their calls
    // wait for the message thread.
    EXPECT_EQ (listener.count.load(), 0);
    EXPECT_EQ (eq.band (1).getParameters().type, 0);

    // Lets the timer of the core fire, which delivers the calls that were put off.
    ASSERT_TRUE (tovi::test::pumpMessagesPastTimerInterval (Core::deferredMessageIntervalMs));
    ASSERT_EQ (listener.count.load(), 16);
    EXPECT_FALSE (listener.offMessageThread.load());

    for (int field = 0; field < 16; ++field)
        EXPECT_EQ (listener.values[(size_t) field].load(), eq.parameter (1, field).getDefaultValue())
            << field;

    for (int field = 0; field < 16; ++field)
        eq.parameter (1, field).removeListener (&listener);
}

TEST (EqualizerHostParameters, aValueSetOffTheMessageThreadWhileTheBandIsBusyIsWrittenWithoutAudio)
{
    ParameterFixture eq;
    eq.setBand (1, 10, 1000.0, 6.0, 2.0);
    auto& band = eq.band (1);

    {
        // The band is busy (its lock held here) while another thread sets a frequency.
        const juce::ScopedLock busy (band.getLock());
        std::thread other ([&band] { band.setFrequency (2500.0); });
        // Joins while the lock is still held, so a setter that waited for the lock would hang here
        // instead of passing.
        other.join();
    }

    EXPECT_EQ (band.getParameters().frequency, 1000.0) << "left pending while busy";

    // No block comes: the core's timer writes it.
    ASSERT_TRUE (tovi::test::pumpMessagesPastTimerInterval (Core::deferredMessageIntervalMs));
    // Only the pending frequency is written; the type set before stays as it was.
    EXPECT_EQ (band.getParameters().frequency, 2500.0);
    EXPECT_EQ (band.getParameters().type, 10);
}
