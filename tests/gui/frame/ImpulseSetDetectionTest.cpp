/*
 * Drives the impulse browser's click handling against real files on disk and checks which of them
 * end up in the convolution model. A test writes files into a temporary folder, hands one of them
 * to fileClicked, drains the message loop and compares the arrangement's paths, in order, with the
 * expected names. The drain has to come between click and comparison, because the arrangement's
 * news travels as a message. The two static lookups behind a click, the set search and the sibling
 * search, are also called directly, so their results can be checked without a model.
 */
#include "ImpulseBrowserTestSupport.h"

#include "gui/FaderTestSupport.h"

#include "support/ChangeCounter.h"
#include "support/TemporaryHome.h"

#include <vector>

using namespace tovi::test;
using namespace tovi::test::frame;
using VantLib::IRFileBrowser;

namespace
{
using FileNames = std::vector<juce::String>;

/** A fresh folder of impulse files with these names. */
juce::File writeImpulseFolder (const FileNames& names)
{
    // A folder of its own for each call keeps files of an earlier case from being found as
    // siblings in a later one.
    const auto folder = makeTemporaryFolder ("set");

    for (const auto& name : names)
        writeImpulse (folder.getChildFile (name));

    return folder;
}

// Turns names into full paths in the given order. StringArray compares element by element, so a
// comparison with this result checks the channel order as well as the choice of files.
juce::StringArray fullPathsIn (const juce::File& folder, const FileNames& names)
{
    juce::StringArray paths;

    for (const auto& name : names)
        paths.add (folder.getChildFile (name).getFullPathName());

    return paths;
}
} // namespace

TEST (ImpulseSetDetection, aClickLoadsTheSetOfTheClickedFileInChannelOrder)
{
    struct Case
    {
        const char* what;
        FileNames files;
        juce::String clicked;
        FileNames loaded;
    };

    const FileNames hall{"Hall L.L.wav", "Hall L.R.wav", "Hall R.L.wav", "Hall R.R.wav"};
    const FileNames hallLower{"hall l.l.wav", "hall l.r.wav", "hall r.l.wav", "hall r.r.wav"};
    const FileNames space{"Space 1.1.wav", "Space 1.2.wav", "Space 2.1.wav", "Space 2.2.wav"};

    // A set comes back in channel order whichever member is clicked: "Hall R.L.wav" among four
    // files loads L.L, L.R, R.L, R.R. Where no set is complete, the clicked file loads alone, as
    // with three of four digits or a partner that has another extension.
    const Case cases[] = {
        {"true stereo, first", hall, "Hall L.L.wav", hall},
        {"true stereo, second", hall, "Hall L.R.wav", hall},
        {"true stereo, third", hall, "Hall R.L.wav", hall},
        {"true stereo, last", hall, "Hall R.R.wav", hall},
        {"lower case", hallLower, "hall r.l.wav", hallLower},
        {"half a set from L.L",
         {"Hall L.L.wav", "Hall L.R.wav"},
         "Hall L.L.wav",
         {"Hall L.L.wav", "Hall L.R.wav"}},
        {"half a set from L.R",
         {"Hall L.L.wav", "Hall L.R.wav"},
         "Hall L.R.wav",
         {"Hall L.L.wav", "Hall L.R.wav"}},
        {"pair from L", {"Room L.wav", "Room R.wav"}, "Room L.wav", {"Room L.wav", "Room R.wav"}},
        {"pair from R", {"Room L.wav", "Room R.wav"}, "Room R.wav", {"Room L.wav", "Room R.wav"}},
        {"pair of other extensions", {"Room L.wav", "Room R.aif"}, "Room L.wav", {"Room L.wav"}},
        {"channel numbers from C.1",
         {"Room C.1.wav", "Room C.2.wav"},
         "Room C.1.wav",
         {"Room C.1.wav", "Room C.2.wav"}},
        {"channel numbers from C.2",
         {"Room C.1.wav", "Room C.2.wav"},
         "Room C.2.wav",
         {"Room C.1.wav", "Room C.2.wav"}},
        {"digits", space, "Space 2.1.wav", space},
        {"three of four digits",
         {"Space 1.1.wav", "Space 1.2.wav", "Space 2.1.wav"},
         "Space 1.1.wav",
         {"Space 1.1.wav"}},
        {"alone", {"Hall.wav"}, "Hall.wav", {"Hall.wav"}},
    };

    // One model serves every case, so each click also has to replace what the case before it
    // loaded; a leftover would show up as a path in another folder.
    BrowserOnModel model;
    auto& browser = model.makeBrowser();

    for (const auto& c : cases)
    {
        const auto folder = writeImpulseFolder (c.files);
        const auto clicked = folder.getChildFile (c.clicked);
        // The handler is called directly, so the clicked file needs no row in the tree, whose
        // roots are the model's own two folders.
        browser.fileClicked (clicked, tovi::test::faders::mouseEventOn (browser, {}));
        EXPECT_TRUE (drainPendingMessages());

        EXPECT_EQ (model.arrangedFiles(), fullPathsIn (folder, c.loaded)) << c.what;

        juce::Array<juce::File> set;
        IRFileBrowser::findTrueStereoSet (clicked, set);
        // The search reports nothing for a file without partners, not the file itself: four Hall
        // files give 4, "Hall.wav" alone gives 0. Loading the single file is therefore the click's
        // own fallback.
        EXPECT_EQ (set.size(), c.loaded.size() > 1 ? (int) c.loaded.size() : 0) << c.what;
    }

    EXPECT_TRUE (model.processor.getErrors().getLines().isEmpty());
}

TEST (ImpulseSetDetection, theSetIsAppendedToWhatTheListHolds)
{
    const auto folder = writeImpulseFolder ({"Room L.wav", "Room R.wav"});
    // "Earlier.wav" is never written to disk; it is just an entry that the search has to leave in
    // place.
    juce::Array<juce::File> set{folder.getChildFile ("Earlier.wav")};

    IRFileBrowser::findTrueStereoSet (folder.getChildFile ("Room R.wav"), set);

    // Although R was the file asked about, L precedes it, and both follow the entry that was there
    // before.
    EXPECT_EQ (
        set, (juce::Array<juce::File>{folder.getChildFile ("Earlier.wav"), folder.getChildFile ("Room L.wav"),
                                      folder.getChildFile ("Room R.wav")}));
}

TEST (ImpulseSetDetection, theOptionsDecideWhatAClickLoads)
{
    struct Case
    {
        const char* what;
        bool clickToLoad, autoSelect;
        const char* clicked;
        FileNames loaded;
    };

    const FileNames pair{"Room L.wav", "Room R.wav"};
    const FileNames before{"Before.wav"};

    // The first flag decides whether a click loads at all, the second whether it completes the
    // set. A folder or a file that no longer exists leaves "Before.wav" loaded even with both on,
    // and without an error line.
    const Case cases[] = {
        {"both on", true, true, "Room R.wav", pair},
        {"Auto L/R Select off", true, false, "Room R.wav", {"Room R.wav"}},
        {"Click to Load off", false, true, "Room R.wav", before},
        {"both off", false, false, "Room L.wav", before},
        {"a folder", true, true, "Folder", before},
        {"a vanished file", true, true, "Gone L.wav", before},
    };

    for (const auto& c : cases)
    {
        // A new model per case keeps options and arrangement from carrying over.
        BrowserOnModel model;
        const auto folder = writeImpulseFolder ({"Before.wav", "Room L.wav", "Room R.wav"});
        ASSERT_TRUE (folder.getChildFile ("Folder").createDirectory());
        // Loaded ahead of the counter below, so that just the click's own change is counted.
        model.load ({folder.getChildFile ("Before.wav")});
        auto& browser = model.makeBrowser();
        auto& settings = model.mainData.getBrowserSettings();
        // Mind the property names: "IRFileAutoSelect" is the one that switches loading on click,
        // while "LRTrueStereoSelect" switches the completion of a set.
        settings.setBoolProperty ("IRFileAutoSelect", c.clickToLoad);
        settings.setBoolProperty ("LRTrueStereoSelect", c.autoSelect);
        ASSERT_TRUE (drainPendingMessages());

        ChangeCounter arrangementChanges (model.mainData.getArrangement());
        browser.fileClicked (folder.getChildFile (c.clicked), tovi::test::faders::mouseEventOn (browser, {}));
        ASSERT_TRUE (drainPendingMessages());

        EXPECT_EQ (model.arrangedFiles(), fullPathsIn (folder, c.loaded)) << c.what;
        // A pair has to arrive as one change, not one per file, and a click that loads nothing
        // must not announce a change.
        EXPECT_EQ (arrangementChanges.count, c.loaded == before ? 0 : 1) << c.what;
        EXPECT_TRUE (model.processor.getErrors().getLines().isEmpty()) << c.what;
        EXPECT_TRUE (model.processor.getMessages().getLines().isEmpty()) << c.what;
    }
}

TEST (ImpulseSetDetection, aSiblingIsTheFileBesideWithTheSuffixReplaced)
{
    const auto folder = makeTemporaryFolder ("siblings");
    // "Room R.wav" and "Room r.wav" both exist so that the first case can tell which spelling is
    // preferred, where the file system tells case apart.
    const char* const files[] = {"Room L.wav", "Room R.wav",  "Room r.wav",  "Bare L",     "Bare R",   ".L",
                                 ".R",         "Klang ö.wav", "Klang ü.wav", "Hall L.wav", "Gap L.wav"};

    // The names hold UTF-8 bytes beyond ASCII, which a juce::String made from a plain char pointer
    // does not accept, hence the explicit wrapper.
    for (const auto* name : files)
        writeEmptyFile (folder.getChildFile (juce::CharPointer_UTF8 (name)));

    // This name exists but is a folder, so a mere existence check would wrongly accept it as the
    // sibling of "Hall L.wav".
    ASSERT_TRUE (folder.getChildFile ("Hall R.wav").createDirectory());

    struct Case
    {
        const char* file;
        const char* suffix;
        const char* replacement;
        const char* expected; // empty: none
    };

    const Case cases[] = {
        {"Room L.wav", "L", "R", "Room R.wav"}, // upper case first
        {"Room L.wav", "l", "r", "Room R.wav"}, // the suffix compared ignoring case
        {"Room R.wav", "L", "R", ""},           // the name does not end with the suffix
        {"Room L.wav", "L", "X", ""},           // no such sibling
        {"Bare L", "L", "R", "Bare R"},         // no extension
        {".L", "L", "R", ".R"},                 // a leading dot belongs to the name
        {"Klang ö.wav", "ö", "ü", "Klang ü.wav"},
        {"Hall L.wav", "L", "R", ""}, // the sibling is a folder
        {"Gap L.wav", "Gap L", "", ""},
    };

    for (const auto& c : cases)
    {
        const auto result = IRFileBrowser::findSiblingWithSuffix (
            folder.getChildFile (juce::CharPointer_UTF8 (c.file)), juce::CharPointer_UTF8 (c.suffix),
            juce::CharPointer_UTF8 (c.replacement));
        const juce::String expected (juce::CharPointer_UTF8 (c.expected));
        // No sibling is reported as a default File, so that case is compared separately instead of
        // being built as a child path of the folder.
        EXPECT_EQ (result, expected.isEmpty() ? juce::File() : folder.getChildFile (expected))
            << c.file << " " << c.suffix << " " << c.replacement;
    }
}
