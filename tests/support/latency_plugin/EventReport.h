#pragma once

#include <cstdint>

namespace tovi::test
{
/** The test plug-ins answer the VST 2 vendor-specific call (effVendorSpecific) with this index by
    copying the events they were last given to its pointer (Received), and 1: RawLatency.so every
    field of the interface's records of its last effProcessEvents call, LatencyTest.so what JUCE's
    MidiBuffer held on its last block (a message's sample position as deltaFrames, its bytes as
    numBytes and bytes; the other fields 0). Ask between blocks. */
struct EventReport
{
    static constexpr std::int32_t index = 0x45766e74; // "Evnt"
    static constexpr int maxEvents = 4;
    static constexpr int maxBytes = 32;

    struct Event
    {
        std::int32_t type, byteSize, deltaFrames, flags;
        std::int32_t noteLength, noteOffset, detune, noteOffVelocity; // a MIDI event's
        std::int32_t numBytes;        // a MIDI event's 4, a sysex event's dumpBytes
        std::uint8_t bytes[maxBytes]; // the first of them
    };

    struct Received
    {
        std::int32_t numEvents; // all of them, those past maxEvents too
        Event events[maxEvents];
    };
};
} // namespace tovi::test
