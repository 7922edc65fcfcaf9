/*
 * Runs SearchFileThread over temporary folder trees and checks how it splits wildcards, what it
 * matches, how it counts, and when its window appears and a cancel takes effect. Plain results go
 * through the static find(); the timing tests build a search object, get at its window and then
 * call search(), which blocks until the walk is over. Subclasses override entryExamined() to hold
 * the worker at a chosen entry, while a nested timer keeps running during search() to step the
 * clock or click the window's button. Counters and flags shared between worker and test are
 * therefore atomic.
 */
#include "installer/SearchFileThread.h"

#include "shared/NestedTimer.h"
#include "support/StopGate.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <atomic>

namespace
{
// Parent folders of the files are created on the way, so the folders argument is needed just for
// folders that hold no file.
juce::File makeTree (const juce::StringArray& files, const juce::StringArray& folders = {})
{
    const auto root = tovi::test::makeTemporaryFolder ("search");

    for (const auto& folder : folders)
        root.getChildFile (folder).createDirectory();

    for (const auto& file : files)
    {
        root.getChildFile (file).getParentDirectory().createDirectory();
        root.getChildFile (file).replaceWithText ("x");
    }

    return root;
}

// Sorted, so the tests do not depend on the order of the walk. The sort respects letter case,
// putting capitals before small letters, and expected lists have to follow that.
juce::StringArray relativeNames (const juce::Array<juce::File>& found, const juce::File& root)
{
    juce::StringArray names;

    for (const auto& file : found)
        names.add (file.getRelativePathFrom (root));

    names.sort (false);
    return names;
}

/** A search whose worker stops after a given number of entries and waits there until it is asked
    to stop, so that the test can look at the window and cancel while the walk is under way. Its
    first second passes on a clock the test steps, and it counts when its window is shown. */
class PacedSearch : public SearchFileThread
{
public:
    // The count is already 1 at the first comparison, so a holdAfter of -1 never matches and the
    // walk runs through unheld.
    PacedSearch (const juce::File& folder, juce::Array<juce::File>& found, const juce::String& wildcards,
                 int holdAfter)
        : SearchFileThread (folder, found, juce::File::findFiles, true, wildcards)
        , holdAfterEntries (holdAfter)
    {
        // Replaces the search's clock with one that stands still until the test changes now, so
        // the one-second limit does not depend on the machine's speed.
        clock = [this] { return now; };
    }

    std::atomic<int> entriesExamined{0};
    std::atomic<bool> holding{false};

    // Message thread.
    double now = 0.0;
    int windowShows = 0;
    double shownAt = -1.0;

protected:
    // Counts first and then compares for equality, so the worker is held at one entry. The loop
    // ends when the thread is asked to exit; a test that sets a hold must cancel, or search()
    // would not return.
    void entryExamined() override
    {
        if (++entriesExamined != holdAfterEntries)
            return;

        holding = true;

        while (! threadShouldExit())
            wait (5);
    }

    void windowShown() override
    {
        ++windowShows;
        shownAt = now;
    }

private:
    const int holdAfterEntries;
};

TEST (SearchFileThread, WildcardsSplitAtSemicolonsAndCommasWithBlanksTrimmed)
{
    struct Case
    {
        const char* wildcards;
        juce::StringArray patterns;
    };

    // Blank pieces are dropped and letter case is kept: " *.tovi3 ; ;*.TXT" gives two patterns,
    // not three. A semicolon inside quotes does not split, and the quotes stay in the pattern.
    const Case cases[] = {
        {" *.tovi3 ; ;*.TXT", {"*.tovi3", "*.TXT"}},
        {"*.tovi3;*.tovi3_relocated;*.txt", {"*.tovi3", "*.tovi3_relocated", "*.txt"}},
        {"a,b;;c", {"a", "b", "c"}},
        {"\"x;y\";z", {"\"x;y\"", "z"}},
        {"   ", {}},
        {"", {}},
    };

    for (const auto& c : cases)
    {
        juce::Array<juce::File> found;
        // Constructing the search is enough to split the wildcards; no walk is started, so an
        // empty folder will do.
        SearchFileThread search (juce::File(), found, juce::File::findFiles, true, c.wildcards);
        EXPECT_EQ (search.getPatterns(), c.patterns) << c.wildcards;
    }
}

TEST (SearchFileThread, FindsMatchingNamesAtAnyDepthIgnoringLetterCase)
{
    // "x.tovi3.bak" is there because a pattern must match the whole name, not a part of it.
    const auto root = makeTree ({"a.tovi3", "deep/er/B.TOVI3", "notes.Txt", "c.wav", "x.tovi3.bak"});

    juce::Array<juce::File> found;
    const auto result =
        SearchFileThread::find (root, found, juce::File::findFiles, true, " *.tovi3 ; ;*.TXT");

    EXPECT_EQ (relativeNames (found, root), juce::StringArray ({"a.tovi3", "deep/er/B.TOVI3", "notes.Txt"}));
    EXPECT_EQ (result.numFound, 3);
    EXPECT_FALSE (result.cancelled);
}

TEST (SearchFileThread, FindsFoldersNamedLikeABundleAlsoInsideAnother)
{
    // The walk goes on inside Outer.vst3, which does not match itself, and finds the bundle there.
    // The text file must not turn up in a search for folders.
    const auto root = makeTree ({"Tovi3.vst3.txt"}, {"Vendor/TOVI3.vst3/Contents", "Outer.vst3/Tovi3.vst3"});

    juce::Array<juce::File> found;
    SearchFileThread::find (root, found, juce::File::findDirectories, true, "Tovi3.vst3");

    EXPECT_EQ (relativeNames (found, root),
               juce::StringArray ({"Outer.vst3/Tovi3.vst3", "Vendor/TOVI3.vst3"}));
}

TEST (SearchFileThread, EachCallCountsOnlyWhatItAppended)
{
    const auto root = makeTree ({"a.txt", "b.txt"});

    juce::Array<juce::File> found;
    EXPECT_EQ (SearchFileThread::find (root, found, juce::File::findFiles, true, "*.txt").numFound, 2);
    // The second call appends the same two files again without clearing the array or skipping
    // duplicates: it reports 2 while the array grows to 4.
    EXPECT_EQ (SearchFileThread::find (root, found, juce::File::findFiles, true, "*.txt").numFound, 2);
    EXPECT_EQ (found.size(), 4);
}

TEST (SearchFileThread, MissingFolderOrNoPatternsFindNothing)
{
    const auto root = makeTree ({"a.txt"});

    // " ; " leaves no pattern, so a.txt is not found although the folder exists. A missing folder
    // ends as an ordinary empty search, not as a cancelled one.
    for (const auto& [folder, wildcards] : {std::pair{root.getChildFile ("missing"), juce::String ("*")},
                                            std::pair{root, juce::String (" ; ")}})
    {
        juce::Array<juce::File> found;
        const auto result = SearchFileThread::find (folder, found, juce::File::findFiles, true, wildcards);
        EXPECT_EQ (result.numFound, 0);
        EXPECT_FALSE (result.cancelled);
    }
}

TEST (SearchFileThread, LinksToOutsideFoldersAreNotFollowed)
{
    const auto outside = makeTree ({"outside.tovi3", "sub/deeper.tovi3"});
    const auto root = makeTree ({"inside.tovi3"});
    // The links are asserted, since the test would otherwise pass without any link to follow. One
    // lies at the top and one a level down, so both depths are covered.
    ASSERT_TRUE (outside.createSymbolicLink (root.getChildFile ("link"), true));
    ASSERT_TRUE (root.getChildFile ("inner").createDirectory().wasOk());
    ASSERT_TRUE (outside.getChildFile ("sub").createSymbolicLink (root.getChildFile ("inner/link"), true));

    juce::Array<juce::File> found;
    SearchFileThread::find (root, found, juce::File::findFiles, true, "*.tovi3");

    EXPECT_EQ (relativeNames (found, root), juce::StringArray ({"inside.tovi3"}));
}

TEST (SearchFileThread, QuickSearchNeverShowsItsWindow)
{
    const auto root = makeTree ({"a.txt", "b.txt", "c.txt"});
    juce::Array<juce::File> found;
    PacedSearch search (root, found, "*.txt", -1);

    auto* window = search.getAlertWindow();
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->getName(), "Search for previously installed *.txt, please wait");

    // The alpha is sampled during the search, because a window shown briefly could be gone again
    // by the time search() returns.
    float highestAlpha = 0.0f;
    VantLib::NestedTimer watch;
    watch.callback = [&] { highestAlpha = juce::jmax (highestAlpha, window->getAlpha()); };
    watch.startTimer (1);

    // However long the walk takes here, it ends within its first second of the search's clock.
    const auto result = search.search();
    watch.stopTimer();

    EXPECT_EQ (result.numFound, 3);
    EXPECT_EQ (search.windowShows, 0);
    EXPECT_EQ (highestAlpha, 0.0f);
}

TEST (SearchFileThread, LongSearchShowsItsWindowAfterOneSecondAndCancelKeepsWhatWasFound)
{
    const auto root = makeTree ({"1/a.txt", "2/b.txt", "3/c.txt", "4/d.txt", "5/e.txt", "6/f.txt"});
    juce::Array<juce::File> found;
    // The worker stops at the fourth entry, the timer moves the clock from 0 to 1000 in ten steps
    // of 100, the window shows, and the click releases the worker. The folders do not count as
    // entries, so four entries mean four files found.
    constexpr int heldAt = 4;
    PacedSearch search (root, found, "*.txt", heldAt);
    auto* window = search.getAlertWindow();

    bool cancelled = false;
    VantLib::NestedTimer watch;
    watch.callback = [&]
    {
        // While the worker waits, the search's clock moves on by 100 ms a tick, up to a second.
        if (search.holding && search.now < 1000.0)
            search.now += 100.0;

        // Once the window shows, the user cancels.
        if (search.windowShows > 0 && window->getAlpha() > 0.0f && ! cancelled)
        {
            // triggerClick() delivers the click later through the message queue, so the cancelled
            // flag keeps following ticks from clicking again.
            for (auto* child : window->getChildren())
                if (auto* button = dynamic_cast<juce::TextButton*> (child))
                    button->triggerClick();

            cancelled = true;
        }
    };
    // Has to start before search(), which does not return until the timer has cancelled it.
    watch.startTimer (5);

    const auto result = search.search();
    watch.stopTimer();

    EXPECT_EQ (search.windowShows, 1);
    // The steps are whole hundreds and stop at 1000, so the comparison can be exact.
    EXPECT_EQ (search.shownAt, 1000.0) << "not before the first second";
    EXPECT_TRUE (result.cancelled);
    EXPECT_EQ (search.entriesExamined.load(), heldAt);
    EXPECT_EQ (result.numFound, heldAt);
    EXPECT_EQ (found.size(), heldAt);
}

TEST (SearchFileThread, CancelWaitsForTheEntryUnderWay)
{
    /** Held in the middle of its second entry. */
    class HeldSearch : public SearchFileThread
    {
    public:
        HeldSearch (const juce::File& folder, juce::Array<juce::File>& found,
                    tovi::test::StopGate& gateToPass)
            : SearchFileThread (folder, found, juce::File::findFiles, true, "*.txt")
            , gate (gateToPass)
        {
        }

        std::atomic<int> entriesExamined{0};

    protected:
        void entryExamined() override
        {
            if (++entriesExamined == 2)
                gate.holdHere();
        }

    private:
        tovi::test::StopGate& gate;
    };

    const auto root = makeTree ({"1/a.txt", "2/b.txt", "3/c.txt", "4/d.txt"});
    juce::Array<juce::File> found;

    // Held past the 10 s after which a cancelled walk used to be killed.
    tovi::test::StopGate gate (10500);
    // Declared after the gate and the array it refers to, so it is destroyed before them.
    HeldSearch search (root, found, gate);
    auto* window = search.getAlertWindow();

    bool cancelled = false;
    VantLib::NestedTimer watch;
    watch.callback = [&]
    {
        // Asks without waiting, as blocking here would stall the message thread that search() is
        // running on. Unlike the test above, the cancel does not wait for the window to show.
        if (cancelled || ! gate.waitForWorker (0))
            return;

        for (auto* child : window->getChildren())
            if (auto* button = dynamic_cast<juce::TextButton*> (child))
                button->triggerClick();

        cancelled = true;
        // Together with stopEnded() right after search(), this marks the span from the cancel to
        // the return, letting the gate tell whether search() came back while the worker was still
        // held.
        gate.stopBegins();
    };
    watch.startTimer (5);

    const auto result = search.search();
    gate.stopEnded();
    watch.stopTimer();

    EXPECT_FALSE (gate.stopReturnedWhileShut()) << "the walk was left behind";
    EXPECT_TRUE (gate.hasWorkerLeft());
    EXPECT_TRUE (result.cancelled);
    // The cancel arrives during entry 2, which is completed and kept; entry 3 is never examined,
    // so both counts are 2 of the 4 files.
    EXPECT_EQ (search.entriesExamined.load(), 2) << "the walk ended at the request after its entry";
    EXPECT_EQ (found.size(), 2);
}

} // namespace
