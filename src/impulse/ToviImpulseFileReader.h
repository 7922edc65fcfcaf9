#pragma once

#include "impulse/AudioSampleBufferVant.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

namespace VantLib
{

/** Reads one impulse file of the older ".tovi" format: an XML header (possibly compressed into its
    "cfh_data" attribute) followed by sample records, or, from version 2.1 on, by blocks that
    carry the samples of one channel or a picture. Read-only: the plug-in never writes ".tovi".

    Every size in such a file is checked against what the file holds, so a damaged or crafted file
    gives a failed load, never a huge allocation or a write outside the impulse. Channels are kept
    apart while reading and cost only what the file filled; the impulse they make (every channel as
    long as the longest) may take at most the file's budget (ImpulseMemoryBudget), and a file that
    would need more is refused.
*/
class ToviImpulseFileReader
{
public:
    enum Status
    {
        loaded = 1,
        failed = 3
    };

    ToviImpulseFileReader();
    ~ToviImpulseFileReader();

    /** Reads the file; answers true and sets status 1 on success (the header then carries the
        path as "filename"), false and status 3 otherwise.
        @throws MemoryException when the impulse would take more memory than the file's size
                allows (status 3, no impulse), std::bad_alloc when memory runs out */
    bool load (const juce::String& path);

    /** Hands over what was read (also after a failed pool check), leaving none behind. */
    std::unique_ptr<AudioSampleBufferVant> takeImpulse();

    /** The picture of the last "PICTURE" block; empty when there was none. */
    juce::MemoryBlock getPicture() const;

    /** true for exactly "true", false for exactly "false", the default for anything else. */
    bool getBoolAttribute (const juce::String& name, bool defaultValue) const;

    int getStatus() const;
    juce::String getLog() const;
    juce::String getErrorText() const;

    /** Held by every operation; hold it while using getHeader(). */
    juce::CriticalSection& getLock() noexcept { return lock; }

    /** The header read (or the default header); valid while the lock is held and until the next load. */
    const juce::XmlElement* getHeader() const noexcept { return header.get(); }

    /** Most channels a file may address: more would only ever come from damaged data. */
    static constexpr int maxChannels = 256;

    /** Largest header accepted, as stored and once inflated. */
    static constexpr int maxInflatedHeaderBytes = 1 << 20;

    /** The lines logged per record or block stop here: a file of empty records would otherwise
        grow the log far beyond its own size. The lines of the pool check always follow. */
    static constexpr size_t maxRecordLogBytes = 64 * 1024;

    ToviImpulseFileReader (const ToviImpulseFileReader&) = delete;
    ToviImpulseFileReader& operator= (const ToviImpulseFileReader&) = delete;

private:
    juce::CriticalSection lock;
    juce::MemoryOutputStream log;
    juce::String errorText;
    std::unique_ptr<juce::XmlElement> header;
    int status = failed;
    juce::String pictureText;
    std::unique_ptr<AudioSampleBufferVant> impulse;

    // While reading: the samples of each channel as far as the file filled it, and the length of
    // the longest; they become the impulse when the records end.
    std::vector<std::vector<float>> channelsRead;
    int lengthRead = 0;
    juce::int64 maxImpulseBytes = 0;

    bool readFile (const juce::String& path);
    std::unique_ptr<juce::XmlElement> readHeader (juce::InputStream& stream);
    void readRecords (juce::InputStream& stream, bool crypted);
    void readBlocks (juce::InputStream& stream, bool crypted);
    std::unique_ptr<juce::MemoryBlock> readBlock (juce::InputStream& stream);
    void readAudioBlock (juce::InputStream& payload, bool crypted);
    juce::String readPictureBlock (juce::InputStream& payload, const juce::String& tag);
    void readSamples (juce::InputStream& stream, juce::int64 channel, juce::int64 count, bool crypted);
    void makeRoomFor (int channel, int count);
    void moveChannelsIntoImpulse();
    bool hasRoomInRecordLog() const;
    bool checkPool();
};

} // namespace VantLib
