/*
 * Runs a directory walk on a worker thread while search waits in runThread on the message thread,
 * behind a window that starts out transparent. The worker appends matches straight to the caller's
 * array, so the caller must leave that array alone until search returns. A timer on the message
 * thread reveals the window once the clock passes the delay.
 */
#include "installer/SearchFileThread.h"

#include "shared/NestedTimer.h"

namespace
{
/** A cancelled walk is waited for, never killed: it looks at the request after every entry. */
constexpr int cancellingTimeOutMs = -1;
constexpr int invisibleForMs = 1000;

/** How often the window's timer looks at the search's clock. */
constexpr int showCheckIntervalMs = 20;

// Separators inside quotes do not split. "*.so; *.vst3,," gives "*.so" and "*.vst3": trimming
// comes first, so that blank pieces are dropped as well.
juce::StringArray splitPatterns (const juce::String& wildcards)
{
    juce::StringArray patterns;
    patterns.addTokens (wildcards, ";,", "\"'");
    patterns.trim();
    patterns.removeEmptyStrings (true);
    return patterns;
}
} // namespace

SearchFileThread::Result SearchFileThread::find (const juce::File& folder, juce::Array<juce::File>& found,
                                                 int kind, bool walkSubFolders, const juce::String& wildcards)
{
    SearchFileThread thread (folder, found, kind, walkSubFolders, wildcards);
    return thread.search();
}

SearchFileThread::SearchFileThread (const juce::File& folder, juce::Array<juce::File>& found, int kind,
                                    bool walkSubFolders, const juce::String& wildcards)
    : juce::ThreadWithProgressWindow ("Search for previously installed " + wildcards + ", please wait", false,
                                      true, cancellingTimeOutMs)
    , directory (folder)
    , results (found)
    , whatToLookFor (kind)
    , recursive (walkSubFolders)
    , patterns (splitPatterns (wildcards))
{
}

SearchFileThread::~SearchFileThread() = default;

SearchFileThread::Result SearchFileThread::search()
{
    // The array may already hold entries from earlier searches, so only the growth is reported.
    const auto sizeBefore = results.size();
    // Becomes null if the window is deleted, which the timer callback checks for.
    juce::Component::SafePointer<juce::AlertWindow> window (getAlertWindow());

    if (window != nullptr)
        window->setAlpha (0.0f);

    // Measured on the clock: a timer tick may come early.
    const double visibleFromMs = clock() + invisibleForMs;
    VantLib::NestedTimer showWindow;
    // Captures the local timer by reference; it is stopped before search returns.
    showWindow.callback = [this, window, visibleFromMs, &showWindow]
    {
        if (clock() < visibleFromMs)
            return;

        showWindow.stopTimer();

        if (window != nullptr)
            window->setAlpha (1.0f);

        windowShown();
    };
    showWindow.startTimer (showCheckIntervalMs);

    // Blocks until the walk ends, and returns false when the user cancelled.
    const auto finished = runThread (juce::Thread::Priority::normal);
    showWindow.stopTimer();

    return {results.size() - sizeBefore, ! finished};
}

void SearchFileThread::run()
{
    for (const auto& entry : juce::RangedDirectoryIterator (directory, recursive, "*", whatToLookFor,
                                                            juce::File::FollowSymlinks::no))
    {
        setStatusMessage (juce::String (examinedCount));

        if (matches (entry.getFile().getFileName()))
            results.add (entry.getFile());

        ++examinedCount;
        entryExamined();

        // Checked after the entry is handled, so matches found before a cancel stay in the
        // results.
        if (threadShouldExit())
            break;
    }
}

bool SearchFileThread::matches (const juce::String& fileName) const
{
    // One matching pattern is enough; with no patterns nothing matches.
    for (const auto& pattern : patterns)
        if (fileName.matchesWildcard (pattern, true))
            return true;

    return false;
}
