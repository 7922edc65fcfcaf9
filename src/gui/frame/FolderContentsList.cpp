/*
 * Lists one folder on a background thread and publishes the entries as immutable, sorted
 * snapshots. A request first stops the pass under way, then stores the folder and type flags and
 * registers with the thread; useTimeSlice reads them, publishes a growing list and sends a change
 * message after each batch. Readers hold a shared pointer to one snapshot, so a later publish
 * cannot alter the list they are walking.
 */
#include "gui/frame/FolderContentsList.h"

#include <algorithm>

namespace VantLib
{
namespace
{
bool comesBefore (const FolderContentsList::Entry& a, const FolderContentsList::Entry& b)
{
    // Natural order puts "take 2" before "take 10".
    return a.filename.compareNatural (b.filename) < 0;
}
} // namespace

FolderContentsList::FolderContentsList (const juce::FileFilter* fileFilter,
                                        juce::TimeSliceThread& threadToUse)
    : filter (fileFilter)
    , thread (threadToUse)
    , published (std::make_shared<const std::vector<Entry>>())
{
}

FolderContentsList::~FolderContentsList()
{
    // The thread calls into this object, so it must be off the thread before the members go.
    stopListing();
}

void FolderContentsList::setDirectory (const juce::File& newFolder, bool includeFolders, bool includeFiles)
{
    if (newFolder == folder && includeFolders == findsFolders && includeFiles == findsFiles)
        return;

    // Entries hold bare names that getFile resolves against folder, so the old pass is stopped and
    // its list emptied when the folder changes. If only the kinds change, the old entries stay
    // until the new pass publishes.
    if (newFolder != folder)
    {
        stopListing();
        folder = newFolder;
        publish ({});
        sendChangeMessage();
    }

    findsFolders = includeFolders;
    findsFiles = includeFiles;
    refresh();
}

void FolderContentsList::refresh()
{
    stopListing();
    ++generation;

    if (! folder.isDirectory())
    {
        publish ({});
        sendChangeMessage();
        return;
    }

    folderToList = folder;
    typeFlags = juce::File::ignoreHiddenFiles | (findsFolders ? juce::File::findDirectories : 0) |
                (findsFiles ? juce::File::findFiles : 0);
    // Set before registering: the pass may start at once, and its own reset to false must come
    // last.
    loading = true;
    thread.addTimeSliceClient (this);
}

void FolderContentsList::clear()
{
    stopListing();
    publish ({});
    sendChangeMessage();
}

void FolderContentsList::stopListing()
{
    // Waits for a pass under way, which looks at the request after every entry.
    stopRequested = true;
    thread.removeTimeSliceClient (this);
    // Lowered only once the removal has returned, or the running pass could miss the request.
    stopRequested = false;
    loading = false;
}

int FolderContentsList::getNumFiles() const
{
    return (int) getEntries()->size();
}

juce::File FolderContentsList::getFile (int index) const
{
    const auto entries = getEntries();
    // The index is checked against the snapshot held here, as the list may have shrunk since
    // getNumFiles; out of range gives an empty File.
    return juce::isPositiveAndBelow (index, entries->size())
               ? folder.getChildFile ((*entries)[(size_t) index].filename)
               : juce::File();
}

bool FolderContentsList::contains (const juce::File& file) const
{
    if (file.getParentDirectory() != folder)
        return false;

    const auto entries = getEntries();
    Entry wanted;
    wanted.filename = file.getFileName();
    // Relies on the snapshot being sorted by comesBefore. The search gives the first entry not
    // before the wanted one, hence the name check.
    const auto found = std::lower_bound (entries->begin(), entries->end(), wanted, comesBefore);
    return found != entries->end() && found->filename == wanted.filename;
}

std::shared_ptr<const std::vector<FolderContentsList::Entry>> FolderContentsList::getEntries() const
{
    const juce::SpinLock::ScopedLockType lock (publishedLock);
    return published;
}

void FolderContentsList::publish (std::vector<Entry> entries)
{
    // Built before the lock is taken; the swapped-out list is released after the lock, because
    // locals are destroyed in reverse order. The spin lock thus covers just the swap.
    auto finished = std::make_shared<const std::vector<Entry>> (std::move (entries));
    const juce::SpinLock::ScopedLockType lock (publishedLock);
    published.swap (finished);
}

//==============================================================================
int FolderContentsList::useTimeSlice()
{
    std::vector<Entry> listed, batch;
    auto batchSize = firstBatchSize;

    // Each batch is sorted once and merged into the sorted entries before them.
    const auto mergeBatch = [&]
    {
        std::sort (batch.begin(), batch.end(), comesBefore);
        const auto middle = listed.insert (listed.end(), std::make_move_iterator (batch.begin()),
                                           std::make_move_iterator (batch.end()));
        std::inplace_merge (listed.begin(), middle, listed.end(), comesBefore);
        batch.clear();
    };

    for (const auto& found : juce::RangedDirectoryIterator (folderToList, false, "*", typeFlags))
    {
        // A thread being stopped is waited for: a long folder must not hold its stop up.
        if (stopRequested || thread.threadShouldExit())
            return -1;

        const auto file = found.getFile();
        const auto isFolder = found.isDirectory();

        if (filter != nullptr &&
            ! (isFolder ? filter->isDirectorySuitable (file) : filter->isFileSuitable (file)))
            continue;

        batch.push_back ({file.getFileName(), found.getFileSize(), found.getModificationTime(), isFolder});

        if (batch.size() >= batchSize)
        {
            mergeBatch();
            // Publishes a copy, since listed keeps growing. With a first batch of n and the cap
            // not reached, lists of n, 5n and 21n entries appear: early results without copying a
            // long list too often.
            publish (listed);
            sendChangeMessage();
            batchSize = std::min (batchSize * 4, largestBatchSize);
        }
    }

    if (stopRequested)
        return -1;

    // The last batch, even an empty one: its message tells that the listing is complete.
    mergeBatch();
    publish (std::move (listed));
    // Cleared before the message, so a listener reacting to it finds the listing finished.
    loading = false;
    sendChangeMessage();
    // A negative result takes the client off the thread: one call is a whole pass, and refresh
    // registers it again.
    return -1;
}

} // namespace VantLib
