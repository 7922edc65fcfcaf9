#include "support/MessageLoop.h"
#include "support/latency_plugin/EventReport.h"
#include "support/latency_plugin/HostNameRequest.h"
#include "support/latency_plugin/TimeReport.h"
#include "tools/PageEndBlock.h"
#include "tools/ToolsTestSupport.h"
#include "tools/Vst2TestHost.h"

#include "host/LoadedPlugin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

using tovi::test::EventReport;
using tovi::test::HostNameRequest;
using tovi::test::TimeReport;
using tovi::test::Vst2TestHost;

namespace
{
constexpr double interfaceSampleRate = 48000.0;
constexpr int interfaceBlockSize = 512;
constexpr int callbackTimeoutMs = 10000;

/** FST numbers what it does not know 100000 + its line. */
constexpr std::int32_t placeholderBase = 100000;

/** The reverb, with its default impulse installed for the running user, and the test plug-ins whose
    state is their latency: one through JUCE's wrapper, one written with the interface's numbers. */
struct Module
{
    const char* name;
    juce::File path;
    bool latencyInState;
};

Module tovi3()
{
    tovi::test::installLibraryForThisUser ({"Church true stereo.tovi3", "Living Room true stereo.tovi3"});
    return {"Tovi3", tovi::test::getVstPlugin(), false};
}

Module latencyTestPlugin()
{
    return {"LatencyTest", juce::File (TOVI_TEST_LATENCY_PLUGIN), true};
}

Module rawLatencyPlugin()
{
    return {"RawLatency", juce::File (TOVI_TEST_RAW_LATENCY_PLUGIN), true};
}

/** The test plug-in's state: its latency as a little-endian int32. */
juce::MemoryBlock latencyState (int samples)
{
    juce::MemoryBlock state;
    juce::MemoryOutputStream (state, false).writeInt (samples);
    return state;
}

juce::AudioBuffer<float> noise (int numSamples)
{
    juce::Random random (7);
    juce::AudioBuffer<float> buffer (2, numSamples);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (c, i, 0.5f * (random.nextFloat() * 2.0f - 1.0f));

    return buffer;
}

float largestInterfaceDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    float largest = 0.0f;

    for (int c = 0; c < a.getNumChannels(); ++c)
        for (int i = 0; i < a.getNumSamples(); ++i)
            largest = std::max (largest, std::abs (a.getSample (c, i) - b.getSample (c, i)));

    return largest;
}

using FrameRate = juce::AudioPlayHead::FrameRate;

/** A frame rate as the interface numbers it, as JUCE's play head describes it, and its frames per
    second. */
struct SmpteRate
{
    std::int32_t number;
    FrameRate rate;
    double framesPerSecond;
};

const SmpteRate smpteRates[] = {
    {Vst2TestHost::smpte24fps, FrameRate().withBaseRate (24), 24.0},
    {Vst2TestHost::smpte25fps, FrameRate().withBaseRate (25), 25.0},
    {Vst2TestHost::smpte2997fps, FrameRate().withBaseRate (30).withPullDown(), 30000.0 / 1001.0},
    {Vst2TestHost::smpte30dfps, FrameRate().withBaseRate (30).withDrop(), 30.0},
    {Vst2TestHost::smpte239fps, FrameRate().withBaseRate (24).withPullDown(), 24000.0 / 1001.0},
    {Vst2TestHost::smpte60fps, FrameRate().withBaseRate (60), 60.0},
};

/** A stopped transport at a fixed time, with a frame rate. */
class SmptePlayHead : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setTimeInSamples ((juce::int64) std::llround (seconds * interfaceSampleRate));
        info.setTimeInSeconds (seconds);
        info.setFrameRate (rate);
        return info;
    }

    double seconds = 0.0;
    FrameRate rate;
};

/** The events a host passes: a note-on, whose record also carries a note length and offset, a
    detune and a note-off velocity, and a sysex message (a non-commercial maker's). */
const std::vector<std::uint8_t> noteOn{0x90, 0x3c, 0x64};
const std::vector<std::uint8_t> sysexMessage{0xf0, 0x7d, 0x01, 0x02, 0x03, 0x04, 0x05, 0xf7};
constexpr std::int32_t noteDeltaFrames = 17, sysexDeltaFrames = 100;
constexpr std::int32_t noteLength = 480, noteOffset = 12, noteDetune = -25, noteOffVelocity = 64;
constexpr std::int32_t midiEventIsRealtime = 1;

/** The interface's record of a MIDI message of up to three bytes, padded with zeros. */
std::vector<std::uint8_t> inMidiRecord (std::vector<std::uint8_t> message)
{
    message.resize (4, 0);
    return message;
}

/** The bytes of a reported event, as many as it had (up to EventReport::maxBytes). */
std::vector<std::uint8_t> reportedBytes (const EventReport::Event& event)
{
    const auto count = juce::jlimit (0, EventReport::maxBytes, event.numBytes);
    return {event.bytes, event.bytes + count};
}

/** A JUCE application object, as a host program has one, for the scope: JUCE's hosting tells a
    plug-in its name as the host's. */
class ScopedHostApplication
{
public:
    explicit ScopedHostApplication (const juce::String& name)
        : previousCreator (std::exchange (juce::JUCEApplicationBase::createInstance, &createNone))
        , application (name)
    {
    }

    ~ScopedHostApplication() { juce::JUCEApplicationBase::createInstance = previousCreator; }

private:
    /** An application program's creator, never called: JUCE takes its presence for a program. */
    static juce::JUCEApplicationBase* createNone() { return nullptr; }

    class NamedApplication : public juce::JUCEApplicationBase
    {
    public:
        explicit NamedApplication (const juce::String& nameToUse)
            : name (nameToUse)
        {
        }

        const juce::String getApplicationName() override { return name; }
        const juce::String getApplicationVersion() override { return "1.0"; }
        bool moreThanOneInstanceAllowed() override { return true; }
        void initialise (const juce::String&) override {}
        void shutdown() override {}
        void anotherInstanceStarted (const juce::String&) override {}
        void systemRequestedQuit() override {}
        void suspended() override {}
        void resumed() override {}
        void unhandledException (const std::exception*, const juce::String&, int) override {}

    private:
        const juce::String name;
    };

    const juce::JUCEApplicationBase::CreateInstanceFunction previousCreator;
    NamedApplication application;

    JUCE_DECLARE_NON_COPYABLE (ScopedHostApplication)
};

std::vector<std::int32_t> placeholdersAmong (const std::vector<std::int32_t>& opcodes)
{
    std::vector<std::int32_t> found;
    std::copy_if (opcodes.begin(), opcodes.end(), std::back_inserter (found),
                  [] (std::int32_t opcode) { return opcode >= placeholderBase; });
    return found;
}
} // namespace

TEST (Vst2Interface, hostBypassByItsNumberPassesTheInputThroughUnchanged)
{
    Vst2TestHost host (tovi3().path, interfaceSampleRate, interfaceBlockSize);
    ASSERT_TRUE (host.isOpen());
    ASSERT_EQ (host.getEffect().initialDelay, 0);
    host.resume();

    // Wet once the default impulse has loaded.
    const auto input = noise (interfaceBlockSize * 16);
    const auto deadline = juce::Time::getMillisecondCounter() + callbackTimeoutMs;

    while (largestInterfaceDifference (host.process (input), input) < 0.01f)
        ASSERT_LT (juce::Time::getMillisecondCounter(), deadline) << "the reverb never turned wet";

    host.dispatch (Vst2TestHost::effSetBypass, 0, 1);
    host.process (input); // past the plug-in's own fade

    EXPECT_EQ (largestInterfaceDifference (host.process (input), input), 0.0f);

    host.dispatch (Vst2TestHost::effSetBypass, 0, 0);
    host.process (input);
    EXPECT_GT (largestInterfaceDifference (host.process (input), input), 0.01f) << "wet again";
}

// Every pin is active and placed by its speaker; the first of a stereo pair says so.
TEST (Vst2Interface, everyPinIsActiveAndTheirPairIsStereo)
{
    constexpr std::int32_t everyPin = Vst2TestHost::pinIsActive | Vst2TestHost::pinUseSpeaker;
    constexpr std::int32_t expectedFlags[] = {everyPin | Vst2TestHost::pinIsStereo, everyPin};

    for (const auto& module : {tovi3(), latencyTestPlugin()})
    {
        Vst2TestHost host (module.path, interfaceSampleRate, interfaceBlockSize);
        ASSERT_TRUE (host.isOpen()) << module.name;

        for (const auto opcode : {Vst2TestHost::effGetInputProperties, Vst2TestHost::effGetOutputProperties})
        {
            const int pins = opcode == Vst2TestHost::effGetInputProperties ? host.getEffect().numInputs
                                                                           : host.getEffect().numOutputs;
            ASSERT_EQ (pins, 2) << module.name;

            for (int pin = 0; pin < pins; ++pin)
            {
                Vst2TestHost::PinProperties properties{};
                EXPECT_EQ (host.dispatch (opcode, pin, 0, &properties), 1) << module.name << " pin " << pin;
                EXPECT_EQ (properties.flags, expectedFlags[pin])
                    << module.name << " opcode " << opcode << " pin " << pin;
            }
        }
    }
}

TEST (Vst2Interface, noCallbackThroughAWholeSessionCarriesAPlaceholderNumber)
{
    for (const auto& module : {tovi3(), latencyTestPlugin()})
    {
        Vst2TestHost host (module.path, interfaceSampleRate, interfaceBlockSize);
        ASSERT_TRUE (host.isOpen()) << module.name;
        host.resume();
        host.process (noise (interfaceBlockSize * 8));

        host.setChunk (host.getChunk());

        // The test plug-in announces its latency change, by whichever number.
        if (module.latencyInState)
        {
            host.setChunk (latencyState (64));
            EXPECT_TRUE (host.waitForCallback (
                [] (std::int32_t opcode)
                { return opcode == Vst2TestHost::audioMasterIOChanged || opcode >= placeholderBase; },
                callbackTimeoutMs));
        }

        host.process (noise (interfaceBlockSize * 8));
        host.dispatch (Vst2TestHost::effIdle);
        host.dispatch (Vst2TestHost::effEditIdle);
        host.close();

        EXPECT_TRUE (placeholdersAmong (host.getCallbacks()).empty())
            << module.name << ": " << testing::PrintToString (placeholdersAmong (host.getCallbacks()));
    }
}

TEST (Vst2Interface, aStateThatChangesTheLatencyIsFollowedByIOChangedWithTheNewDelay)
{
    Vst2TestHost host (latencyTestPlugin().path, interfaceSampleRate, interfaceBlockSize);
    ASSERT_TRUE (host.isOpen());
    host.resume();
    ASSERT_EQ (host.getEffect().initialDelay, 0);

    host.setChunk (latencyState (123));

    EXPECT_TRUE (host.waitForCallback (
        [] (std::int32_t opcode) { return opcode == Vst2TestHost::audioMasterIOChanged; }, callbackTimeoutMs))
        << "callbacks: " << testing::PrintToString (host.getCallbacks());
    EXPECT_EQ (host.getEffect().initialDelay, 123);
}

TEST (Vst2Interface, theTailIsAnsweredToItsOwnNumber)
{
    Vst2TestHost host (latencyTestPlugin().path, interfaceSampleRate, interfaceBlockSize);
    ASSERT_TRUE (host.isOpen());
    host.resume();

    // The test plug-in's tail: a quarter of a second.
    EXPECT_EQ (host.dispatch (Vst2TestHost::effGetTailSize), 12000);
}

// JUCE's plug-in agrees with JUCE's hosting on whatever numbers their shared headers give; the raw
// plug-in speaks the interface's own.
TEST (Vst2Interface, theHeadlessHostFollowsTheLatencyAPluginAnnounces)
{
    for (const auto& module : {latencyTestPlugin(), rawLatencyPlugin()})
    {
        juce::String error;
        auto plugin =
            ToviHost::LoadedPlugin::load (module.path, interfaceSampleRate, interfaceBlockSize, error);
        ASSERT_NE (plugin, nullptr) << module.name << ": " << error;
        auto& instance = plugin->getInstance();
        instance.prepareToPlay (interfaceSampleRate, interfaceBlockSize);
        ASSERT_EQ (instance.getLatencySamples(), 0) << module.name;

        plugin->setChunk (latencyState (321));

        // The JUCE plug-in announces it from its own message thread.
        EXPECT_TRUE (tovi::test::pumpMessagesUntil ([&] { return instance.getLatencySamples() == 321; },
                                                    callbackTimeoutMs))
            << module.name << ": the host's instance still reports " << instance.getLatencySamples();
        instance.releaseResources();
    }
}

// The host's record ends a readable page: the wrapper reads no further than the interface's 88 bytes
// and gives the play head the frame rate and the edit origin of the SMPTE offset (80ths of a frame).
TEST (Vst2Interface, aHostsTimeRecordGivesThePlayHeadItsFrameRateAndTheEditOriginOfItsOffset)
{
    constexpr std::int32_t offset = 123457;

    Vst2TestHost host (latencyTestPlugin().path, interfaceSampleRate, interfaceBlockSize);
    ASSERT_TRUE (host.isOpen());
    host.resume();

    for (const auto& c : smpteRates)
    {
        SCOPED_TRACE ("frame rate " + std::to_string (c.number));
        auto& time = host.getTimeInfo();
        time.sampleRate = interfaceSampleRate;
        time.flags = Vst2TestHost::timeSmpteValid;
        time.smpteFrameRate = c.number;
        time.smpteOffset = offset;
        host.process (noise (interfaceBlockSize));

        TimeReport::PlayHeadReading reading{};
        ASSERT_EQ (host.dispatch (Vst2TestHost::effVendorSpecific, TimeReport::index, 0, &reading), 1);
        EXPECT_NEAR (reading.framesPerSecond, c.framesPerSecond, 1.0e-9);
        EXPECT_NEAR (reading.editOriginSeconds, offset / (80.0 * c.framesPerSecond), 1.0e-9);
    }
}

// What a plug-in written on the interface finds in the headless host's record: JUCE's hosting gives
// the position as the SMPTE offset, in 80ths of a frame, at 72 and the frame rate's number at 76.
TEST (Vst2Interface, theHeadlessHostWritesTheSmpteOffsetAndFrameRateWhereTheInterfacePutsThem)
{
    juce::String error;
    auto plugin = ToviHost::LoadedPlugin::load (rawLatencyPlugin().path, interfaceSampleRate,
                                                interfaceBlockSize, error);
    ASSERT_NE (plugin, nullptr) << error;
    auto& instance = plugin->getInstance();
    SmptePlayHead playHead;
    playHead.seconds = 2.5;
    instance.setPlayHead (&playHead);
    instance.prepareToPlay (interfaceSampleRate, interfaceBlockSize);

    juce::AudioBuffer<float> block (2, interfaceBlockSize);
    juce::MidiBuffer midi;

    for (const auto& c : smpteRates)
    {
        SCOPED_TRACE ("frame rate " + std::to_string (c.number));
        playHead.rate = c.rate;
        block.clear();
        instance.processBlock (block, midi);

        Vst2TestHost::TimeInfo seen{};
        ASSERT_EQ (juce::VSTPluginFormat::dispatcher (&instance, Vst2TestHost::effVendorSpecific,
                                                      TimeReport::index, 0, &seen, 0.0f),
                   1);
        EXPECT_NE (seen.flags & Vst2TestHost::timeSmpteValid, 0);
        EXPECT_EQ (seen.smpteFrameRate, c.number);
        EXPECT_EQ (seen.smpteOffset, std::lround (playHead.seconds * 80.0 * c.framesPerSecond));
    }

    instance.releaseResources();
    instance.setPlayHead (nullptr);
}

// The tests' host passes a note-on and a sysex message in the interface's records, the padding after
// the sysex size not cleared: JUCE's wrapper gives its processor each at its delta frames with its
// bytes, and the plug-in written on the interface finds every field where the host put it.
TEST (Vst2Interface, aHostsMidiAndSysexEventsReachThePluginWithTheirFields)
{
    Vst2TestHost::MidiEvent note;
    std::memset (&note, 0xa5, sizeof (note));
    note.type = Vst2TestHost::midiType;
    note.byteSize = sizeof (note);
    note.deltaFrames = noteDeltaFrames;
    note.flags = midiEventIsRealtime;
    note.noteLength = noteLength;
    note.noteOffset = noteOffset;
    std::memcpy (note.midiData, inMidiRecord (noteOn).data(), sizeof (note.midiData));
    note.detune = (std::int8_t) noteDetune;
    note.noteOffVelocity = (std::uint8_t) noteOffVelocity;
    note.reserved1 = note.reserved2 = 0;

    std::vector<char> dump (sysexMessage.begin(), sysexMessage.end());
    Vst2TestHost::MidiSysexEvent sysex;
    std::memset (&sysex, 0xa5, sizeof (sysex));
    sysex.type = Vst2TestHost::sysexType;
    sysex.byteSize = sizeof (sysex);
    sysex.deltaFrames = sysexDeltaFrames;
    sysex.flags = 0;
    sysex.dumpBytes = (std::int32_t) dump.size();
    sysex.reserved1 = sysex.reserved2 = 0;
    sysex.sysexDump = dump.data();

    Vst2TestHost::Events events{};
    events.numEvents = 2;
    events.events[0] = reinterpret_cast<Vst2TestHost::Event*> (&note);
    events.events[1] = reinterpret_cast<Vst2TestHost::Event*> (&sysex);

    struct Case
    {
        Module module;
        bool seesTheRecords;
    };

    for (const auto& c : {Case{latencyTestPlugin(), false}, Case{rawLatencyPlugin(), true}})
    {
        SCOPED_TRACE (c.module.name);
        Vst2TestHost host (c.module.path, interfaceSampleRate, interfaceBlockSize);
        ASSERT_TRUE (host.isOpen());
        host.resume();
        host.dispatch (Vst2TestHost::effProcessEvents, 0, 0, &events);
        host.process (noise (interfaceBlockSize));

        EventReport::Received received{};
        ASSERT_EQ (host.dispatch (Vst2TestHost::effVendorSpecific, EventReport::index, 0, &received), 1);
        ASSERT_EQ (received.numEvents, 2);
        const auto& first = received.events[0];
        const auto& second = received.events[1];
        EXPECT_EQ (first.deltaFrames, noteDeltaFrames);
        EXPECT_EQ (second.deltaFrames, sysexDeltaFrames);
        EXPECT_EQ (reportedBytes (second), sysexMessage);

        if (! c.seesTheRecords)
        {
            EXPECT_EQ (reportedBytes (first), noteOn);
            continue;
        }

        EXPECT_EQ (first.type, Vst2TestHost::midiType);
        EXPECT_EQ (first.byteSize, 32);
        EXPECT_EQ (first.flags, midiEventIsRealtime);
        EXPECT_EQ (first.noteLength, noteLength);
        EXPECT_EQ (first.noteOffset, noteOffset);
        EXPECT_EQ (first.detune, noteDetune);
        EXPECT_EQ (first.noteOffVelocity, noteOffVelocity);
        EXPECT_EQ (reportedBytes (first), inMidiRecord (noteOn));

        EXPECT_EQ (second.type, Vst2TestHost::sysexType);
        EXPECT_EQ (second.byteSize, 48);
        EXPECT_EQ (second.numBytes, (std::int32_t) sysexMessage.size());
    }
}

// What a plug-in written on the interface finds of the headless host's MIDI: JUCE's hosting passes
// a note-on and a sysex message in the interface's records, a note with no length, offset, detune
// or note-off velocity.
TEST (Vst2Interface, theHeadlessHostPassesMidiAndSysexEventsInTheInterfacesRecords)
{
    juce::String error;
    auto plugin = ToviHost::LoadedPlugin::load (rawLatencyPlugin().path, interfaceSampleRate,
                                                interfaceBlockSize, error);
    ASSERT_NE (plugin, nullptr) << error;
    auto& instance = plugin->getInstance();
    ASSERT_TRUE (instance.acceptsMidi());
    instance.prepareToPlay (interfaceSampleRate, interfaceBlockSize);

    juce::AudioBuffer<float> block (2, interfaceBlockSize);
    block.clear();
    juce::MidiBuffer midi;
    midi.addEvent (noteOn.data(), (int) noteOn.size(), noteDeltaFrames);
    midi.addEvent (sysexMessage.data(), (int) sysexMessage.size(), sysexDeltaFrames);
    instance.processBlock (block, midi);

    EventReport::Received received{};
    ASSERT_EQ (juce::VSTPluginFormat::dispatcher (&instance, Vst2TestHost::effVendorSpecific,
                                                  EventReport::index, 0, &received, 0.0f),
               1);
    ASSERT_EQ (received.numEvents, 2);
    const auto& first = received.events[0];
    const auto& second = received.events[1];

    EXPECT_EQ (first.type, Vst2TestHost::midiType);
    EXPECT_EQ (first.byteSize, 32);
    EXPECT_EQ (first.deltaFrames, noteDeltaFrames);
    EXPECT_EQ (first.noteLength, 0);
    EXPECT_EQ (first.noteOffset, 0);
    EXPECT_EQ (first.detune, 0);
    EXPECT_EQ (first.noteOffVelocity, 0);
    EXPECT_EQ (reportedBytes (first), inMidiRecord (noteOn));

    EXPECT_EQ (second.type, Vst2TestHost::sysexType);
    EXPECT_EQ (second.byteSize, 48);
    EXPECT_EQ (second.deltaFrames, sysexDeltaFrames);
    EXPECT_EQ (second.numBytes, (std::int32_t) sysexMessage.size());
    EXPECT_EQ (reportedBytes (second), sysexMessage);

    instance.releaseResources();
}

// A host program's name of 64 bytes or more: JUCE's hosting writes no further than the 64 bytes a
// plug-in hands for the host's vendor or product string (they end a readable page), and what it
// writes is the name's start, whole characters, ending with a zero.
TEST (Vst2Interface, theHeadlessHostsNameFitsTheBufferAPluginHandsForIt)
{
    static_assert (Vst2TestHost::maxVendorStringLength == Vst2TestHost::maxProductStringLength);
    const juce::String names[] = {
        juce::String::repeatedString ("a", 64), juce::String::repeatedString ("Tovi3 test host ", 13),
        juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\xa9"), 40), // two bytes each
    };

    juce::String error;
    auto plugin = ToviHost::LoadedPlugin::load (rawLatencyPlugin().path, interfaceSampleRate,
                                                interfaceBlockSize, error);
    ASSERT_NE (plugin, nullptr) << error;
    tovi::test::PageEndBlock buffer ((std::size_t) Vst2TestHost::maxVendorStringLength);

    for (const auto& name : names)
    {
        ASSERT_GE (name.getNumBytesAsUTF8(), (size_t) Vst2TestHost::maxVendorStringLength);
        const ScopedHostApplication application (name);

        for (const auto opcode :
             {Vst2TestHost::audioMasterGetVendorString, Vst2TestHost::audioMasterGetProductString})
        {
            SCOPED_TRACE ((name + ", opcode " + juce::String ((int) opcode)).toStdString());
            std::memset (buffer.getData(), 0x7f, buffer.getSize());
            ASSERT_EQ (
                juce::VSTPluginFormat::dispatcher (&plugin->getInstance(), Vst2TestHost::effVendorSpecific,
                                                   HostNameRequest::index, opcode, buffer.getData(), 0.0f),
                1);

            const auto* end = static_cast<const char*> (std::memchr (buffer.getData(), 0, buffer.getSize()));
            ASSERT_NE (end, nullptr) << "no terminating zero";
            const auto length = (size_t) (end - buffer.getData());
            EXPECT_TRUE (juce::CharPointer_UTF8::isValidString (buffer.getData(), (int) length));
            const auto answer = juce::String::fromUTF8 (buffer.getData(), (int) length);
            EXPECT_TRUE (answer.isNotEmpty() && name.startsWith (answer)) << answer.toStdString();
        }
    }
}
