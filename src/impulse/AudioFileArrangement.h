#pragma once

#include "core/DebugDeletionBroadcaster.h"
#include "impulse/AudioSampleBufferVant.h"
#include "impulse/MultiPlatformFileLocation.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <memory>
#include <vector>

namespace VantLib
{

class Settings;

/** The impulse in use, as a list of files: one item per impulse channel, each naming a file and
    the channel (track) of that file it stands for. Alternatively a memory access identifier
    names a ".tovi3" container that a file library holds in memory; the items are then ignored.

    The kernel builder reads the impulse from here on its own thread while the message thread
    edits the list, so every item access holds the item lock; the fingerprint (hash code) can be
    read without it. Operations that read files report problems by appending lines to an error
    text; an unreadable file leaves its channels silent, it never stops the others.

    Lock order: the item lock, then the locations' own locks; the file names text has its own
    lock, taken last.
*/
class AudioFileArrangement : public juce::ChangeBroadcaster, public DebugDeletionBroadcaster
{
public:
    using Callbacks = MultiPlatformFileLocation::Callbacks;

    class Item
    {
    public:
        Item() = default;
        Item (const MultiPlatformFileLocation& fileLocation, juce::int32 track);
        Item (const Item&) = default;
        Item& operator= (const Item&) = default;
        virtual ~Item() = default;

        MultiPlatformFileLocation location;

        /** The channel of the file, counted from 0. */
        juce::int32 trackNumber = 0;
    };

    /** An arrangement without libraries, such as the kernel builder's snapshot. */
    AudioFileArrangement();

    /** The libraries are not owned and must outlive the arrangement. */
    explicit AudioFileArrangement (const Callbacks& callbacks);

    ~AudioFileArrangement() override;

    //==============================================================================================
    /** A copy of item index; none when the index is out of range or the audio comes from memory. */
    std::shared_ptr<Item> getItem (int index) const;

    /** The number of items, or the channels of the memory impulse when there is one. */
    int getNumChannels() const;

    /** The resolved path of each item, each path once (compared ignoring case); an item that
        does not resolve gives one empty entry. */
    juce::StringArray getDistinctFilePaths() const;

    /** True when the arrangement is exactly one file that may be written; target is then that
        file. Otherwise errorText says why and target is left alone. */
    bool checkCanResave (juce::File& target, juce::String& errorText) const;

    /** Copies of the items' locations in item order; with distinctOnly each location once. */
    std::vector<MultiPlatformFileLocation> getFileLocations (bool distinctOnly) const;

    /** Points every item on oldLocation at newPath, keeping its track. */
    void replaceLocation (const MultiPlatformFileLocation& oldLocation, const juce::String& newPath);

    /** Recomputes the fingerprint and the file names text from the items. */
    void updateHashCode();

    /** Makes one item per channel of every file, in order, after the current items or, with
        replace, instead of them; at most maxItemsFromFiles items in all. Every file is read
        first: when one cannot be read the arrangement stays as it was, errorText gets
        "Could not open file:" + path + "\n" after whatever the reader wrote (for a file that
        would take more memory than its size allows: "Not enough memory to read file:" + path),
        and the answer is false. */
    bool setFiles (const juce::StringArray& paths, bool replace, juce::String* errorText);

    static constexpr int maxItemsFromFiles = 256;

    //==============================================================================================
    // Saving and restoring the arrangement with a project.

    juce::String getMemoryAccessIdentifier() const;

    /** Replaces everything by stored content (no limit on the count), then updates the
        fingerprint and sends a change message. */
    void restore (const juce::String& memoryAccessIdentifier, const std::vector<Item>& storedItems);

    /** Makes this a copy of source: items, memory access identifier, fingerprint and file
        names text. Locks this arrangement's item lock, then source's. */
    void copyFrom (const AudioFileArrangement& source);

    /** The fingerprint of the items, their order and tracks, and the memory access identifier. */
    juce::int64 getHashCode() const noexcept { return hashCode.load(); }

    /** The file names of all items joined with ","; readable without the item lock. */
    juce::String getFileNamesText() const;

    const Callbacks& getCallbacks() const noexcept { return callbacks; }

    /** Hold it to make several calls see the same items. */
    const juce::CriticalSection& getItemLock() const noexcept { return itemLock; }

    //==============================================================================================
    // Reading the impulse.

    /** Reads one ".tovi", ".tovi3" or plain audio file; none when it cannot be read.
        @throws MemoryException when the file would take more memory than its size allows (see
                ImpulseMemoryBudget), std::bad_alloc when memory runs out */
    static std::unique_ptr<AudioSampleBufferVant> readImpulseFile (const juce::File& file,
                                                                   juce::String& errorText);

    /** The impulse that the first library holding one keeps in memory under identifier. */
    std::unique_ptr<AudioSampleBufferVant> readAudioFile (const juce::String& identifier) const;

    /** The highest sample rate among the items' files; 0 when none can be read. */
    double getSampleRate() const;

    /** All items as one impulse at targetRate, channel j from item j; each file is read once.
        With maxSeconds above 0 a longer file is cut to that length first (truncated). With
        keepLevel a converted channel keeps its energy per second (resampled). Unreadable items
        leave their channels silent and add a line to errorText. None only when the memory
        impulse cannot be read. */
    std::unique_ptr<AudioSampleBufferVant> createAudioBuffer (bool keepLevel, juce::String& errorText,
                                                              bool& resampled, bool& truncated,
                                                              double targetRate, double maxSeconds) const;

    /** The picture of the first item's file; empty when it has none. */
    juce::MemoryBlock getImpulseImage() const;

    /** The file getImpulseImage reads: the first item's that resolves; empty when none does. */
    juce::String getImpulseImagePath() const;

    /** Writes the whole arrangement as one ".tovi3" file at the highest rate of its files.
        Nothing is written when the impulse could not be read completely; errorText says why. */
    void writeImpulseFile (const juce::File& file, juce::String& errorText, const Settings& attributes,
                           const juce::MemoryBlock& image, bool& resampled, double maxSeconds,
                           bool& truncated) const;

    /** Rewrites the one ".tovi3" file of the arrangement with new attributes and picture.
        Answers an empty text on success, else the error. */
    juce::String resaveImpulseFile (const Settings& attributes, const juce::MemoryBlock& image) const;

    /** Rates outside this range are taken for damaged data: converting from them would make
        impulses of absurd length. A file without a rate (0) is used as it is. */
    static constexpr double minUsableSampleRate = 1000.0;
    static constexpr double maxUsableSampleRate = 1536000.0;

protected:
    /** Tells the listeners that the items changed (asynchronously, on the message thread). */
    virtual void itemsChanged();

private:
    void clearItems();
    void appendFileItems (const juce::String& path, int numChannels);
    void convertFileIntoResult (AudioSampleBufferVant& result, AudioSampleBufferVant& impulse,
                                const juce::String& path, const std::vector<juce::String>& resolvedPaths,
                                std::vector<bool>& filled, bool keepLevel, bool& resampled,
                                double targetRate) const;
    std::unique_ptr<AudioSampleBufferVant> convertMemoryImpulse (bool keepLevel, juce::String& errorText,
                                                                 bool& resampled, double targetRate) const;

    juce::CriticalSection itemLock;
    juce::String memoryAccessIdentifier;
    juce::OwnedArray<Item> items;
    const Callbacks callbacks;
    std::atomic<juce::int64> hashCode{0};

    juce::CriticalSection fileNamesLock;
    juce::String fileNamesText;
};

/** The picture stored in one impulse file; empty for plain audio files and files without one. */
juce::MemoryBlock readImpulseImage (const juce::File& file);

} // namespace VantLib
