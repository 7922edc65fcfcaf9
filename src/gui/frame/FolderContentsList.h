#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <memory>
#include <vector>

namespace VantLib
{

/** The entries of one folder (not its subfolders), listed on a background thread in natural
    name order, as JUCE's DirectoryContentsList orders them.

    JUCE's list sorts itself again for every file it adds, which makes a folder of ten thousand
    files take minutes. This one reads the folder in one pass: it sorts what it read once per
    batch, merges the batch into what it has, and publishes the result as a finished list that
    the message thread takes whole (a change message tells it). An entry that cannot be read is
    skipped; the rest are listed. The accessors are for the message thread.
*/
class FolderContentsList : public juce::ChangeBroadcaster, private juce::TimeSliceClient
{
public:
    /** The filter (may be null: everything) must outlive the list; the thread must run. */
    FolderContentsList (const juce::FileFilter* fileFilter, juce::TimeSliceThread& threadToUse);
    ~FolderContentsList() override;

    struct Entry
    {
        juce::String filename;
        juce::int64 fileSize = 0;
        juce::Time modificationTime;
        bool isDirectory = false;
    };

    /** Lists another folder (a new scan unless the folder and the kinds are the same). */
    void setDirectory (const juce::File& folder, bool includeFolders, bool includeFiles);
    const juce::File& getDirectory() const noexcept { return folder; }

    /** Lists the folder again from the start. */
    void refresh();

    /** Stops listing and empties the list. */
    void clear();

    /** True until the pass over the folder has ended and its last batch is published. */
    bool isStillLoading() const noexcept { return loading; }

    int getNumFiles() const;
    juce::File getFile (int index) const;
    bool contains (const juce::File& file) const;

    /** Counts the listings started (refresh, another folder): rows made for an earlier one are
        made again, as their folders may have changed too. */
    int getGeneration() const noexcept { return generation; }

    /** The entries published so far; never null. */
    std::shared_ptr<const std::vector<Entry>> getEntries() const;

    const juce::FileFilter* getFilter() const noexcept { return filter; }
    bool isFindingDirectories() const noexcept { return findsFolders; }
    bool isFindingFiles() const noexcept { return findsFiles; }
    juce::TimeSliceThread& getTimeSliceThread() const noexcept { return thread; }

    /** Entries sorted before they join the list: the first batch is small so that rows show at
        once, later ones grow. */
    static constexpr size_t firstBatchSize = 256;
    static constexpr size_t largestBatchSize = 8192;

private:
    int useTimeSlice() override;
    void stopListing();
    void publish (std::vector<Entry> entries);

    const juce::FileFilter* const filter;
    juce::TimeSliceThread& thread;
    juce::File folder;
    bool findsFolders = false, findsFiles = false;
    int generation = 0;

    std::atomic<bool> stopRequested{false}, loading{false};
    // The thread's copies, set while the thread does not list.
    juce::File folderToList;
    int typeFlags = 0;

    mutable juce::SpinLock publishedLock;
    std::shared_ptr<const std::vector<Entry>> published;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FolderContentsList)
};

} // namespace VantLib
