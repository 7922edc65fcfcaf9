/*
 * Builds one multichannel impulse from a list of items, each naming a file and a track in it, or
 * from an in-memory impulse found by identifier; a non-empty identifier takes precedence for the
 * audio. setFiles(), restore() and copyFrom() fill the list. createAudioBuffer() resolves the
 * paths, reads the files and converts the tracks to one rate, and the write and re-save methods
 * store its result in a container file. itemLock guards items and identifier, fileNamesLock the
 * joined names; where both are needed, itemLock is taken first.
 */
#include "impulse/AudioFileArrangement.h"

#include "impulse/AudioFileSource.h"
#include "impulse/ImpulseContainer.h"
#include "impulse/ImpulseResampling.h"
#include "impulse/MemoryException.h"
#include "impulse/ToviImpulseFileReader.h"

#include <cmath>
#include <new>
#include <sys/stat.h>

namespace VantLib
{

namespace
{
const juce::String couldNotOpen{"Could not open file:"};
const juce::String outOfMemory{"Not enough memory to read file:"};
const juce::String unusableRate{"Unusable sample rate in file:"};
const juce::String nothingToWrite{"Couldn't read impulse for re-save."};
const juce::String notToviThree{"Can't re-save non *.tovi3 file."};

bool hasAudio (const AudioSampleBufferVant& impulse)
{
    return impulse.samples.getNumChannels() > 0 && impulse.samples.getNumSamples() > 0;
}

/** A rate that no recording has: converting from or to it would give absurd lengths. */
bool hasUnusableRate (const AudioSampleBufferVant& impulse)
{
    const auto rate = impulse.sampleRate;

    // An impulse without audio or with a rate of exactly 0 is not rejected here. Below, infinity
    // and NaN are refused, and so are positive rates outside the two limits.
    if (! hasAudio (impulse) || rate == 0.0)
        return false;

    return ! std::isfinite (rate) || (rate > 0.0 && (rate < AudioFileArrangement::minUsableSampleRate ||
                                                     rate > AudioFileArrangement::maxUsableSampleRate));
}

/** Reads one file for the arrangement: problems become a line of errorText, never an exception. */
std::unique_ptr<AudioSampleBufferVant> readForArrangement (const juce::String& path, juce::String& errorText)
{
    try
    {
        // A relative path is treated as a file that cannot be opened, since juce::File expects an
        // absolute one.
        auto impulse = juce::File::isAbsolutePath (path)
                           ? AudioFileArrangement::readImpulseFile (juce::File (path), errorText)
                           : nullptr;

        if (impulse == nullptr)
        {
            errorText << couldNotOpen << path << "\n";
            return nullptr;
        }

        if (hasUnusableRate (*impulse))
        {
            errorText << unusableRate << path << "\n";
            return nullptr;
        }

        return impulse;
    }
    catch (const std::bad_alloc&)
    {
    }
    catch (const MemoryException&)
    {
    }

    // Reached only from the two handlers above, which fall through to here so that both kinds of
    // memory failure give the same line.
    errorText << outOfMemory << path << "\n";
    return nullptr;
}

/** The number of channels of a file as a source of items; -1 when it cannot be read. */
int countChannels (const juce::String& path, juce::String& errorText)
{
    if (! juce::File::isAbsolutePath (path))
        return -1;

    const juce::File file (path);

    try
    {
        // A container that yields no impulse falls through and is tried as an ordinary audio file.
        if (file.hasFileExtension (".tovi;.tovi3"))
            if (const auto impulse = AudioFileArrangement::readImpulseFile (file, errorText))
                return impulse->samples.getNumChannels();

        AudioFileSource source (path);

        if (! source.valid)
            return -1;

        // A compressed file's length is known only by decoding it: one that decodes to more
        // than its size allows is refused here, before it replaces the impulse in use.
        if (source.decoder != nullptr)
        {
            AudioSampleBufferVant decoded (0, 0, 0.0);
            source.readAll (decoded);
        }

        return source.numChannels;
    }
    catch (const std::bad_alloc&)
    {
    }
    catch (const MemoryException&)
    {
    }

    errorText << outOfMemory << path << "\n";
    return -1;
}

/** A plain file, not a link to one, so that re-saving never writes anywhere else. */
bool isRegularFileNotLink (const juce::File& file)
{
    struct stat info
    {
    };

    // lstat() describes a link itself instead of following it, so a link fails the S_ISREG test
    // even when it points to a plain file. A missing file makes the call fail and also gives
    // false.
    return ::lstat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
}
} // namespace

AudioFileArrangement::Item::Item (const MultiPlatformFileLocation& fileLocation, juce::int32 track)
    : location (fileLocation)
    , trackNumber (track)
{
}

AudioFileArrangement::AudioFileArrangement() = default;

AudioFileArrangement::AudioFileArrangement (const Callbacks& callbacksToUse)
    : callbacks (callbacksToUse)
{
}

AudioFileArrangement::~AudioFileArrangement() = default;

void AudioFileArrangement::itemsChanged()
{
    // The message is queued and delivered later, so callers can send it while they hold itemLock.
    sendChangeMessage();
}

//==================================================================================================
std::shared_ptr<AudioFileArrangement::Item> AudioFileArrangement::getItem (int index) const
{
    const juce::ScopedLock sl (itemLock);

    // With an identifier set there are no items to hand out, whatever the index. Otherwise the
    // caller gets a copy, which stays valid when the list changes after the lock is released.
    if (memoryAccessIdentifier.isNotEmpty() || ! juce::isPositiveAndBelow (index, items.size()))
        return {};

    return std::make_shared<Item> (*items.getUnchecked (index));
}

int AudioFileArrangement::getNumChannels() const
{
    const juce::ScopedLock sl (itemLock);

    if (memoryAccessIdentifier.isEmpty())
        return items.size();

    // The count is known only after decoding the whole in-memory impulse, so this path costs much
    // more than the one for items.
    const auto impulse = readAudioFile (memoryAccessIdentifier);
    return impulse != nullptr ? impulse->samples.getNumChannels() : 0;
}

juce::StringArray AudioFileArrangement::getDistinctFilePaths() const
{
    const juce::ScopedLock sl (itemLock);
    juce::StringArray paths;

    if (memoryAccessIdentifier.isNotEmpty())
        return paths;

    for (const auto* item : items)
    {
        juce::String ignored;
        // An item whose file cannot be resolved adds an empty path. One file found and one missing
        // therefore make two entries, and checkCanResave() refuses.
        paths.addIfNotAlreadyThere (item->location.resolveFile (ignored), true);
    }

    return paths;
}

bool AudioFileArrangement::checkCanResave (juce::File& target, juce::String& errorText) const
{
    const auto paths = getDistinctFilePaths();

    // No path at all is refused here too, which covers an empty list and an in-memory impulse.
    if (paths.size() != 1)
    {
        errorText = "Can't save because file consists out of mulitple files";
        return false;
    }

    const auto file = juce::File::isAbsolutePath (paths[0]) ? juce::File (paths[0]) : juce::File();

    if (file == juce::File() || ! file.hasWriteAccess())
    {
        errorText =
            "Can't save because no write access to " + paths[0].fromLastOccurrenceOf ("/", false, false);
        return false;
    }

    // The target is written only on success; on failure the caller's file stays as it was.
    target = file;
    return true;
}

std::vector<MultiPlatformFileLocation> AudioFileArrangement::getFileLocations (bool distinctOnly) const
{
    const juce::ScopedLock sl (itemLock);
    std::vector<MultiPlatformFileLocation> locations;

    if (memoryAccessIdentifier.isNotEmpty())
        return locations;

    for (const auto* item : items)
    {
        const auto& location = item->location;

        // The first occurrence keeps its place: A, B, A gives A, B.
        if (distinctOnly && std::find (locations.begin(), locations.end(), location) != locations.end())
            continue;

        locations.push_back (location);
    }

    return locations;
}

void AudioFileArrangement::replaceLocation (const MultiPlatformFileLocation& oldLocation,
                                            const juce::String& newPath)
{
    const juce::ScopedLock sl (itemLock);
    const MultiPlatformFileLocation newLocation (newPath, callbacks);

    for (auto* item : items)
        if (item->location == oldLocation)
            item->location = newLocation;

    // The hash and the joined names are derived from the locations, so they must be refreshed
    // before listeners are told.
    updateHashCode();
    itemsChanged();
}

void AudioFileArrangement::updateHashCode()
{
    const juce::ScopedLock sl (itemLock);

    // Wrapping arithmetic: the weights make the order and the tracks count.
    uint64_t sum = 0;
    juce::StringArray names;

    for (int k = 0; k < items.size(); ++k)
    {
        const auto& item = *items.getUnchecked (k);
        const auto h = (uint64_t) item.location.getIdentityString().hashCode64();
        // For identity hashes a and b on tracks 0 and 1 the sum is a * 1 * 1 + b * 2 * 2 = a + 4b;
        // in the opposite order it is 2b + 2a. The 1 added to the track keeps track 0 from
        // cancelling its item, and widening before the addition avoids overflow at the largest
        // track number.
        sum += h * (uint64_t) (k + 1) * (uint64_t) ((juce::int64) item.trackNumber + 1);
        names.add (item.location.getFileName());
    }

    hashCode = (juce::int64) (sum + (uint64_t) memoryAccessIdentifier.hashCode64());

    const juce::ScopedLock namesLock (fileNamesLock);
    fileNamesText = names.joinIntoString (",");
}

// Call with itemLock held. This neither updates the hash nor sends a message, so each caller has
// to bring the hash and names back in line with the list.
void AudioFileArrangement::clearItems()
{
    while (! items.isEmpty())
        items.removeLast();

    items.clear();
}

// Adds one item per channel, so a stereo file gives tracks 0 and 1. The limit applies to the whole
// list, including items that were there before, and channels beyond it are dropped. Call with
// itemLock held and update the hash afterwards.
void AudioFileArrangement::appendFileItems (const juce::String& path, int numChannels)
{
    const MultiPlatformFileLocation location (path, callbacks);

    for (int channel = 0; channel < numChannels && items.size() < maxItemsFromFiles; ++channel)
        items.add (new Item (location, channel));
}

bool AudioFileArrangement::setFiles (const juce::StringArray& paths, bool replace, juce::String* errorText)
{
    juce::String scratch;
    auto& errors = errorText != nullptr ? *errorText : scratch;

    // Files are read without the lock, so that the kernel builder is not held up meanwhile.
    std::vector<int> channelCounts;

    for (const auto& path : paths)
    {
        // Every file is counted before the list is touched, so one unreadable file ends the call
        // with the arrangement unchanged.
        const auto count = countChannels (path, errors);

        if (count < 0)
        {
            errors << couldNotOpen << path << "\n";
            return false;
        }

        channelCounts.push_back (count);
    }

    const juce::ScopedLock sl (itemLock);

    if (replace)
    {
        clearItems();
        memoryAccessIdentifier.clear();
        hashCode = 0;
        itemsChanged();
    }

    // The counts were gathered in the order of the paths, so the same index fits both.
    for (int i = 0; i < paths.size(); ++i)
        appendFileItems (paths[i], channelCounts[(size_t) i]);

    updateHashCode();
    itemsChanged();
    return true;
}

//==================================================================================================
juce::String AudioFileArrangement::getMemoryAccessIdentifier() const
{
    const juce::ScopedLock sl (itemLock);
    return memoryAccessIdentifier;
}

void AudioFileArrangement::restore (const juce::String& identifier, const std::vector<Item>& storedItems)
{
    const juce::ScopedLock sl (itemLock);
    // Must be set before updateHashCode() runs, because the identifier's hash is part of the sum.
    // No file is opened here, so a missing one shows up only when the audio is read.
    memoryAccessIdentifier = identifier;
    clearItems();

    for (const auto& item : storedItems)
        items.add (new Item (item));

    updateHashCode();
    itemsChanged();
}

void AudioFileArrangement::copyFrom (const AudioFileArrangement& source)
{
    // Without this check, clearing the items would also empty the source.
    if (&source == this)
        return;

    const juce::ScopedLock sl (itemLock);
    const juce::ScopedLock sourceLock (source.itemLock);

    clearItems();

    for (const auto* item : source.items)
        items.add (new Item (*item));

    memoryAccessIdentifier = source.memoryAccessIdentifier;
    // The hash and the names are copied, not recalculated, as they already match the copied items.
    // Unlike restore(), this sends no change message.
    hashCode = source.hashCode.load();

    const juce::ScopedLock namesLock (fileNamesLock);
    const juce::ScopedLock sourceNamesLock (source.fileNamesLock);
    fileNamesText = source.fileNamesText;
}

juce::String AudioFileArrangement::getFileNamesText() const
{
    // A lock of its own lets the names be read while itemLock is held for long, as it is when
    // createAudioBuffer() reads files.
    const juce::ScopedLock sl (fileNamesLock);
    return fileNamesText;
}

//==================================================================================================
std::unique_ptr<AudioSampleBufferVant> AudioFileArrangement::readImpulseFile (const juce::File& file,
                                                                              juce::String& errorText)
{
    // Chooses the reader by file extension. The result is null when nothing can be read. Memory
    // failures leave as exceptions, which readForArrangement() and countChannels() turn into error
    // text.
    if (file.hasFileExtension (".tovi"))
    {
        ToviImpulseFileReader reader;
        reader.load (file.getFullPathName());
        return reader.takeImpulse();
    }

    // If the container gives no content, the file gets a second chance as ordinary audio below.
    if (file.hasFileExtension (".tovi3"))
        if (auto content = readImpulseContainerFile (file, errorText, true, false, nullptr))
            return std::move (content->audio);

    AudioFileSource source (file.getFullPathName());

    if (! source.valid)
        return nullptr;

    auto impulse = std::make_unique<AudioSampleBufferVant> (0, 0, 0.0);
    source.readAll (*impulse);
    return impulse;
}

std::unique_ptr<AudioSampleBufferVant>
AudioFileArrangement::readAudioFile (const juce::String& identifier) const
{
    // The callbacks are asked in order and the first one whose data decodes to audio wins. Empty
    // or undecodable data passes the question on to the next.
    for (auto* callback : callbacks)
    {
        const auto memory = callback->getMemoryData (identifier);

        if (memory.size <= 0 || memory.data == nullptr)
            continue;

        if (auto content = readImpulseContainer (memory.data, memory.size, true, false, nullptr);
            content != nullptr && content->audio != nullptr)
            return std::move (content->audio);
    }

    return nullptr;
}

double AudioFileArrangement::getSampleRate() const
{
    const juce::ScopedLock sl (itemLock);

    if (memoryAccessIdentifier.isNotEmpty())
    {
        try
        {
            const auto impulse = readAudioFile (memoryAccessIdentifier);
            return impulse != nullptr ? impulse->sampleRate : 0.0;
        }
        catch (const std::bad_alloc&)
        {
        }
        catch (const MemoryException&)
        {
        }

        return 0.0;
    }

    // The result is the highest rate found: files at 44100 and 48000 give 48000. It stays 0 when
    // no file can be read, which writeImpulseFile() takes as nothing to write.
    double rate = 0.0;
    juce::StringArray pathsRead;

    for (const auto* item : items)
    {
        juce::String ignored;
        const auto path = item->location.resolveFile (ignored);

        // Several items on one file share its rate: one read is enough.
        if (path.isEmpty() || pathsRead.contains (path))
            continue;

        // Noted before the read, so a file that fails is not tried again for its other items.
        pathsRead.add (path);

        if (const auto impulse = readForArrangement (path, ignored))
            rate = juce::jmax (rate, impulse->sampleRate);
    }

    return rate;
}

std::unique_ptr<AudioSampleBufferVant> AudioFileArrangement::convertMemoryImpulse (bool keepLevel,
                                                                                   juce::String& errorText,
                                                                                   bool& resampled,
                                                                                   double targetRate) const
{
    try
    {
        const auto impulse = readAudioFile (memoryAccessIdentifier);

        // An identifier that no callback can serve gives null without any text, while a lack of
        // memory adds a line below.
        if (impulse == nullptr)
            return nullptr;

        auto converted =
            resampleAudioBuffer (impulse->samples, keepLevel, resampled, impulse->sampleRate, targetRate);
        auto result = std::make_unique<AudioSampleBufferVant> (0, 0, targetRate);
        result->samples = std::move (*converted);
        return result;
    }
    catch (const std::bad_alloc&)
    {
    }
    catch (const MemoryException&)
    {
    }

    errorText << outOfMemory << memoryAccessIdentifier << "\n";
    return nullptr;
}

void AudioFileArrangement::convertFileIntoResult (AudioSampleBufferVant& result,
                                                  AudioSampleBufferVant& impulse, const juce::String& path,
                                                  const std::vector<juce::String>& resolvedPaths,
                                                  std::vector<bool>& filled, bool keepLevel, bool& resampled,
                                                  double targetRate) const
{
    // Channel j of the result belongs to item j, and resolvedPaths and filled use the same index.
    // The caller must hold itemLock so that the items keep matching them.
    auto& target = result.samples;

    for (size_t j = 0; j < resolvedPaths.size(); ++j)
    {
        // Exact text: another spelling is another file on this system.
        if (filled[j] || resolvedPaths[j] != path)
            continue;

        const auto track = items.getUnchecked ((int) j)->trackNumber;

        // A track the file does not have leaves its channel silent, yet the item counts as filled
        // below.
        if (juce::isPositiveAndBelow (track, impulse.samples.getNumChannels()))
        {
            // A one-channel view of the impulse's own data, without a copy, so that just the
            // tracks in use are resampled.
            float* channel[] = {impulse.samples.getWritePointer (track)};
            const juce::AudioBuffer<float> source (channel, 1, impulse.samples.getNumSamples());

            bool channelResampled = false;
            const auto converted =
                resampleAudioBuffer (source, keepLevel, channelResampled, impulse.sampleRate, targetRate);
            resampled = resampled || channelResampled;

            const auto length = converted->getNumSamples();

            // The buffer grows to the longest channel and never shrinks. After 1000 samples, a
            // channel of 1500 extends it to 1500, and the earlier channels keep their audio and
            // end in 500 zeros.
            if (length > target.getNumSamples())
                target.setSize (target.getNumChannels(), length, true, true);

            target.copyFrom ((int) j, 0, *converted, 0, 0, length);
        }

        filled[j] = true;
    }
}

std::unique_ptr<AudioSampleBufferVant>
AudioFileArrangement::createAudioBuffer (bool keepLevel, juce::String& errorText, bool& resampled,
                                         bool& truncated, double targetRate, double maxSeconds) const
{
    const juce::ScopedLock sl (itemLock);
    resampled = false;
    truncated = false;

    // An in-memory impulse is converted whole: maxSeconds is not applied and truncated stays
    // false.
    if (memoryAccessIdentifier.isNotEmpty())
        return convertMemoryImpulse (keepLevel, errorText, resampled, targetRate);

    // Every item gets a channel, readable or not, so the channel numbers match the list. The
    // length starts at 0 and grows as files are converted.
    auto result = std::make_unique<AudioSampleBufferVant> (items.size(), 0, targetRate);

    std::vector<juce::String> resolvedPaths, resolveErrors;

    for (const auto* item : items)
    {
        juce::String error;
        resolvedPaths.push_back (item->location.resolveFile (error));
        resolveErrors.push_back (error);
    }

    std::vector<bool> filled ((size_t) items.size(), false);

    // One read serves all items on the same file. For A track 0, B track 0, A track 1, the first
    // pass reads A and fills items 0 and 2, the second reads B, and the third is skipped.
    for (size_t i = 0; i < resolvedPaths.size(); ++i)
    {
        if (filled[i])
            continue;

        const auto& path = resolvedPaths[i];

        if (path.isEmpty())
        {
            errorText << resolveErrors[i] << "\n";
            continue;
        }

        auto impulse = readForArrangement (path, errorText);

        // The reason is already in errorText; the item's channel stays without audio.
        if (impulse == nullptr)
            continue;

        const auto rate = impulse->sampleRate;
        const auto length = impulse->samples.getNumSamples();

        // Cutting happens at the file's own rate, before conversion, so the dropped part is not
        // resampled. 96000 samples at 48000 last 2 seconds; a limit of 1.5 keeps 72000. A limit of
        // 0 or less means none.
        if (maxSeconds > 0.0 && rate > 0.0 && maxSeconds < (double) length / rate)
        {
            impulse->samples.setSize (impulse->samples.getNumChannels(),
                                      juce::jmax (0, (int) std::trunc (rate * maxSeconds)), true);
            truncated = true;
        }

        try
        {
            convertFileIntoResult (*result, *impulse, path, resolvedPaths, filled, keepLevel, resampled,
                                   targetRate);
        }
        catch (const std::bad_alloc&)
        {
            // Items of this file not converted yet stay open; a later one tries the file again.
            errorText << outOfMemory << path << "\n";
        }
    }

    return result;
}

juce::MemoryBlock AudioFileArrangement::getImpulseImage() const
{
    // The lock is re-entrant, so getImpulseImagePath() can take it again on this thread.
    const juce::ScopedLock sl (itemLock);
    const auto path = getImpulseImagePath();
    return path.isNotEmpty() ? readImpulseImage (juce::File (path)) : juce::MemoryBlock();
}

juce::String AudioFileArrangement::getImpulseImagePath() const
{
    const juce::ScopedLock sl (itemLock);

    // The first item whose file resolves decides. Later items are not tried, even if that file
    // holds no image.
    for (const auto* item : items)
    {
        juce::String ignored;

        if (auto path = item->location.resolveFile (ignored); path.isNotEmpty())
            return path;
    }

    return {};
}

void AudioFileArrangement::writeImpulseFile (const juce::File& file, juce::String& errorText,
                                             const Settings& attributes, const juce::MemoryBlock& image,
                                             bool& resampled, double maxSeconds, bool& truncated) const
{
    resampled = false;
    truncated = false;
    const auto rate = getSampleRate();

    if (rate <= 0.0)
    {
        errorText << nothingToWrite;
        return;
    }

    // The caller may pass in text from earlier steps, so new problems are recognised by growth of
    // the text and not by its being non-empty.
    const auto errorsBefore = errorText.length();
    const auto impulse = createAudioBuffer (true, errorText, resampled, truncated, rate, maxSeconds);

    if (impulse == nullptr)
    {
        errorText << nothingToWrite;
        return;
    }

    if (! file.hasFileExtension (".tovi3"))
    {
        errorText = notToviThree;
        return;
    }

    // An impulse with channels that could not be read would replace good audio by silence.
    if (errorText.length() != errorsBefore)
    {
        errorText << nothingToWrite;
        return;
    }

    try
    {
        // The audio is completely in memory by now, so the target may be the file it was read
        // from, as it is when resaveImpulseFile() calls.
        writeImpulseContainer (file, *impulse, attributes, image, errorText);
    }
    catch (const std::bad_alloc&)
    {
        errorText << "Couldn't write to file: " << file.getFullPathName();
    }
}

juce::String AudioFileArrangement::resaveImpulseFile (const Settings& attributes,
                                                      const juce::MemoryBlock& image) const
{
    juce::File checked;
    juce::String errorText;

    // An empty return value means success; each refusal returns its message before anything is
    // written.
    if (! checkCanResave (checked, errorText))
        return errorText;

    const auto paths = getDistinctFilePaths();

    if (paths.size() != 1)
        return "Error 20190117-02";

    // The list may have changed since the check: what is written is checked again here.
    const auto file = juce::File::isAbsolutePath (paths[0]) ? juce::File (paths[0]) : juce::File();

    if (! file.hasFileExtension (".tovi3"))
        return notToviThree;

    if (! isRegularFileNotLink (file))
        return "Can't re-save a link or special file: " + file.getFileName();

    // The negative limit switches trimming off, so the file is stored at full length.
    bool resampled = false, truncated = false;
    writeImpulseFile (file, errorText, attributes, juce::MemoryBlock (image), resampled, -1.0, truncated);
    return errorText;
}

//==================================================================================================
juce::MemoryBlock readImpulseImage (const juce::File& file)
{
    // Any failure ends in an empty block without a message, so callers cannot tell a file without
    // an image from an unreadable one. Other extensions also give an empty block.
    try
    {
        if (file.hasFileExtension (".tovi"))
        {
            ToviImpulseFileReader reader;
            reader.load (file.getFullPathName());
            return reader.getPicture();
        }

        if (file.hasFileExtension (".tovi3"))
        {
            juce::String ignored;

            if (const auto content = readImpulseContainerFile (file, ignored, false, true, nullptr))
                return content->image;
        }
    }
    catch (const std::bad_alloc&)
    {
    }
    catch (const MemoryException&)
    {
    }

    return {};
}

} // namespace VantLib
