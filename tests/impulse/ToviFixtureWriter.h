#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace tovi::test
{

/** Writes ".tovi" impulse files for the tests, which the product itself never writes: the XML
    header, then records (compatibility layout, version 2.0) or blocks (version 2.1). */
class ToviFixtureWriter
{
public:
    using Channels = std::vector<std::vector<float>>;

    /** The header element for these channels: "IRSamplePool" with "number" and one
        "AudioSampleData" per channel. */
    static juce::XmlElement makeHeader (const juce::String& version, double sampleRate, bool crypted,
                                        const Channels& channels);

    /** A "cfh_data" value carrying the header text compressed. */
    static juce::String compressHeader (const juce::String& headerText);

    void writeHeader (const juce::XmlElement& header, bool compressed = false);
    void writeText (const juce::String& text);
    void writeWords (const std::vector<float>& samples, bool crypted);

    /** An "AUDIODATA" record of the compatibility layout. */
    void writeRecord (int channel, const std::vector<float>& samples, bool crypted);

    /** "BLOCK", the payload's size and the payload. */
    void writeBlock (const juce::MemoryBlock& payload);
    static juce::MemoryBlock audioPayload (const juce::String& channelText, const std::vector<float>& samples,
                                           bool crypted);
    static juce::MemoryBlock picturePayload (const juce::MemoryBlock& picture);

    /** Complete files of either layout. */
    static juce::MemoryBlock compatibilityFile (const Channels& channels, bool crypted,
                                                double sampleRate = 44100.0);
    static juce::MemoryBlock blockFile (const Channels& channels, bool crypted,
                                        const juce::MemoryBlock& picture, bool compressedHeader,
                                        double sampleRate = 44100.0);

    juce::MemoryBlock getData() const { return out.getMemoryBlock(); }

    juce::MemoryOutputStream out;
};

} // namespace tovi::test
