/*
 * Checks that a file's content is replaced as a whole or not at all. New content goes into a
 * temporary file beside the target and takes the target's name only on commit, so until then the
 * old file stays readable. The tests use a one-call replacement, a writer fed in pieces by path or
 * by open folder, and a link replacement, and they parse the temporary names. Counting the
 * folder's entries afterwards is how several of them show that no temporary was left.
 */
#include "platform/AtomicFile.h"
#include "support/FileSizeLimit.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
using VantLib::Platform::AtomicFileWriter;
using VantLib::Platform::replaceFileAtomically;

// The byte count leaves out the terminating zero, so the file holds just the text.
juce::Result writeText (const juce::File& file, const juce::String& text)
{
    return replaceFileAtomically (file, text.toRawUTF8(), text.getNumBytesAsUTF8());
}

// Hidden entries count as well, which matters because the temporary files have names that start
// with a dot.
int numFilesIn (const juce::File& folder)
{
    return folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories);
}

TEST (AtomicFile, WritesTheWholeContentAndLeavesNothingElseBehind)
{
    const auto folder = tovi::test::makeTemporaryFolder ("atomic");
    const auto target = folder.getChildFile ("a.settings");

    // The first call has no target to replace, the second one does, so both cases run.
    ASSERT_TRUE (writeText (target, "first").wasOk());
    ASSERT_TRUE (writeText (target, "second, longer").wasOk());

    EXPECT_EQ (target.loadFileAsString(), "second, longer");
    EXPECT_EQ (numFilesIn (folder), 1);
}

TEST (AtomicFile, ReplacingKeepsTheTargetsPermissions)
{
    const auto target = tovi::test::makeTemporaryFolder ("atomic").getChildFile ("shared.settings");
    ASSERT_TRUE (writeText (target, "old").wasOk());
    ASSERT_EQ (::chmod (target.getFullPathName().toRawUTF8(), 0644), 0);

    ASSERT_TRUE (writeText (target, "new").wasOk());

    struct stat info
    {
    };
    ASSERT_EQ (::stat (target.getFullPathName().toRawUTF8(), &info), 0);
    // st_mode also carries the file type; the mask keeps the permission, set-id and sticky bits
    // for the comparison.
    EXPECT_EQ (info.st_mode & 07777, 0644u);
}

TEST (AtomicFile, ShortWriteFailsAndLeavesTheOldFileWhole)
{
    const auto folder = tovi::test::makeTemporaryFolder ("atomic");
    const auto target = folder.getChildFile ("a.settings");
    ASSERT_TRUE (writeText (target, "the user's settings").wasOk());

    // 10 characters times 1000 are 10000 bytes, far above the limit of 100 set below, so the write
    // has to stop part way.
    const auto longText = juce::String::repeatedString ("0123456789", 1000);
    juce::Result result = juce::Result::ok();
    {
        // The limit applies only inside this block. The result is declared outside it so that the
        // checks run with the limit lifted.
        tovi::test::ScopedFileSizeLimit limit (100);
        result = writeText (target, longText);
    }

    EXPECT_TRUE (result.failed());
    EXPECT_EQ (target.loadFileAsString(), "the user's settings");
    EXPECT_EQ (numFilesIn (folder), 1);
}

TEST (AtomicFile, RefusesAFolderOrAMissingFolder)
{
    const auto folder = tovi::test::makeTemporaryFolder ("atomic");
    const auto missing = folder.getChildFile ("missing/a.settings");

    // Three targets that cannot be written: an existing folder, a file whose parent does not
    // exist, and an empty path. The checks after them make sure that the folder survives and that
    // the missing parent is not created on the way.
    EXPECT_TRUE (writeText (folder, "x").failed());
    EXPECT_TRUE (writeText (missing, "x").failed());
    EXPECT_TRUE (writeText (juce::File(), "x").failed());
    EXPECT_TRUE (folder.isDirectory());
    EXPECT_FALSE (missing.getParentDirectory().exists());
}

// Uses lstat, so for a link it reports the link itself and not the file behind it. A failed call
// gives 0, which no test here expects and which therefore shows up as a mismatch.
unsigned permissionsOf (const juce::File& file)
{
    struct stat info
    {
    };

    return ::lstat (file.getFullPathName().toRawUTF8(), &info) == 0 ? (unsigned) (info.st_mode & 07777) : 0u;
}

// The umask can be read only by setting it, so it is put to 0 and restored at once. It belongs to
// the whole process, so no other thread should create files in between. With a umask of 077, for
// example, 0644 becomes 0600.
unsigned lessUmask (unsigned permissions)
{
    const auto mask = ::umask (0);
    ::umask (mask);
    return permissions & ~(unsigned) mask;
}

// Keeps a folder open for a test's scope, for calls that take a descriptor and a name inside that
// folder. O_DIRECTORY makes opening anything but a folder fail. Declare it before a writer that
// uses it, so that the descriptor is closed after the writer is gone.
class OpenFolder
{
public:
    explicit OpenFolder (const juce::File& folder)
        : descriptor (::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY))
    {
    }

    ~OpenFolder() { ::close (descriptor); }

    const int descriptor;
};

TEST (AtomicFile, StreamedPiecesTakeTheNameOnlyWhenCommitted)
{
    const auto folder = tovi::test::makeTemporaryFolder ("atomic");
    const auto target = folder.getChildFile ("impulse.tovi3");
    ASSERT_TRUE (writeText (target, "old").wasOk());

    AtomicFileWriter writer (target);

    for (const auto* piece : {"first ", "second ", "third"})
        ASSERT_TRUE (writer.write (piece, std::strlen (piece)));

    EXPECT_EQ (target.loadFileAsString(), "old") << "nothing shows before the commit";
    // 6 + 7 + 5 bytes, the spaces included.
    EXPECT_EQ (writer.getNumBytesWritten(), 18u);

    ASSERT_TRUE (writer.commit());
    EXPECT_EQ (target.loadFileAsString(), "first second third");
    EXPECT_EQ (numFilesIn (folder), 1);
}

TEST (AtomicFile, ANewFileCommitNeverReplacesAnythingOfTheTargetsName)
{
    const auto folder = tovi::test::makeTemporaryFolder ("atomic");
    const auto target = folder.getChildFile ("Hall.Tovi3Preset");

    {
        AtomicFileWriter writer (target);
        ASSERT_TRUE (writer.write ("first", 5));
        ASSERT_TRUE (writer.commitAsNewFile()) << "nothing had the name";
    }

    // Together with the file committed above, this gives three kinds of occupied name: a file, a
    // folder and a link. The link points to "nowhere", which is never created, so a check that
    // follows links would take its name for free. The commit must still refuse it.
    ASSERT_TRUE (folder.getChildFile ("Folder.Tovi3Preset").createDirectory());
    ASSERT_TRUE (folder.getChildFile ("nowhere").createSymbolicLink (
        folder.getChildFile ("Dangling.Tovi3Preset"), true));

    for (const auto* name : {"Hall.Tovi3Preset", "Folder.Tovi3Preset", "Dangling.Tovi3Preset"})
    {
        AtomicFileWriter writer (folder.getChildFile (name));
        ASSERT_TRUE (writer.write ("second", 6));
        EXPECT_FALSE (writer.commitAsNewFile()) << name;
        // The error is the system's own errno value, so a caller can tell a name already in use
        // from other failures.
        EXPECT_EQ (writer.getError(), EEXIST) << name;
    }

    EXPECT_EQ (target.loadFileAsString(), "first");
    EXPECT_TRUE (folder.getChildFile ("Folder.Tovi3Preset").isDirectory());
    EXPECT_TRUE (folder.getChildFile ("Dangling.Tovi3Preset").isSymbolicLink());
    EXPECT_EQ (numFilesIn (folder), 3) << "no new file left behind";
}

TEST (AtomicFile, WriterGivenUpOrDestroyedLeavesTheOldFileAndNoTrace)
{
    const auto folder = tovi::test::makeTemporaryFolder ("atomic");
    const auto target = folder.getChildFile ("a.settings");
    ASSERT_TRUE (writeText (target, "old").wasOk());

    {
        AtomicFileWriter abandoned (target);
        ASSERT_TRUE (abandoned.write ("new", 3));
        // Giving up is final: a later commit fails, although every write before it succeeded.
        abandoned.abandon();
        EXPECT_FALSE (abandoned.commit());
    }

    {
        // Here nothing is called after the write, so removing the temporary file is left to the
        // destructor at the end of the block.
        AtomicFileWriter unfinished (target);
        ASSERT_TRUE (unfinished.write ("new", 3));
        EXPECT_EQ (numFilesIn (folder), 2) << "the new file exists beside the target while it is written";
    }

    EXPECT_EQ (target.loadFileAsString(), "old");
    EXPECT_EQ (numFilesIn (folder), 1);
}

TEST (AtomicFile, InAnOpenFolderTheNewFileHasTheGivenPermissionsAndReplacesALinkItself)
{
    const auto folder = tovi::test::makeTemporaryFolder ("atomic");
    const auto elsewhere = folder.getChildFile ("elsewhere.txt");
    ASSERT_TRUE (elsewhere.replaceWithText ("not to be touched"));
    const auto target = folder.getChildFile ("plug-in.so");
    // The target starts as a link to the other file. Writing through it would change that file, so
    // the commit has to put a new file in place of the link.
    ASSERT_TRUE (elsewhere.createSymbolicLink (target, true));

    const OpenFolder open (folder);
    AtomicFileWriter writer (open.descriptor, "plug-in.so", 0644);
    ASSERT_TRUE (writer.write ("binary", 6));
    ASSERT_TRUE (writer.addExecutePermission());
    ASSERT_TRUE (writer.commit());

    EXPECT_FALSE (target.isSymbolicLink());
    EXPECT_EQ (target.loadFileAsString(), "binary");
    // The umask applies to the permissions given at creation but not to the execute bits added
    // later. With a umask of 022 the result is 0755, with 077 it is 0711.
    EXPECT_EQ (permissionsOf (target), lessUmask (0644) | 0111);
    EXPECT_EQ (elsewhere.loadFileAsString(), "not to be touched");
}

TEST (AtomicFile, StreamCutShortByAFullDiskFailsWithTheSystemsReason)
{
    const auto folder = tovi::test::makeTemporaryFolder ("atomic");
    const auto target = folder.getChildFile ("a.tovi3");
    ASSERT_TRUE (writeText (target, "the old impulse").wasOk());
    const juce::MemoryBlock piece (1000, true);

    const OpenFolder open (folder);
    AtomicFileWriter writer (open.descriptor, "a.tovi3", 0644);
    auto written = true;
    {
        tovi::test::ScopedFileSizeLimit limit (2500);

        // Two pieces of 1000 bytes fit below 2500 and a third does not, so five are more than
        // enough to reach the limit. The loop stops at the first failed write.
        for (int i = 0; i < 5 && written; ++i)
            written = writer.write (piece.getData(), piece.getSize());
    }

    EXPECT_FALSE (written);
    EXPECT_EQ (writer.getError(), EFBIG);
    // After a failed write the commit must fail as well, or the cut-off content would take the
    // target's name.
    EXPECT_FALSE (writer.commit());
    EXPECT_EQ (target.loadFileAsString(), "the old impulse");
    EXPECT_EQ (numFilesIn (folder), 1);
}

TEST (AtomicFile, LinkReplacesAFileAtOnceButNeverAFolder)
{
    const auto folder = tovi::test::makeTemporaryFolder ("atomic");
    ASSERT_TRUE (folder.getChildFile ("current").replaceWithText ("an old file"));
    ASSERT_TRUE (folder.getChildFile ("Presets").createDirectory().wasOk());
    const OpenFolder open (folder);

    // The result is an errno value, with 0 for success. The link's name comes first, then what it
    // points to, which is relative to the open folder.
    EXPECT_EQ (VantLib::Platform::replaceWithSymbolicLink (open.descriptor, "current", "Presets"), 0);
    EXPECT_EQ (folder.getChildFile ("current").getLinkedTarget(), folder.getChildFile ("Presets"));

    EXPECT_EQ (VantLib::Platform::replaceWithSymbolicLink (open.descriptor, "Presets", "current"), EISDIR);
    EXPECT_TRUE (folder.getChildFile ("Presets").isDirectory());
    EXPECT_EQ (numFilesIn (folder), 2);
}

TEST (AtomicFile, NewItemsNameTheirWritingProcessAndNoOtherNameDoes)
{
    const auto folder = tovi::test::makeTemporaryFolder ("atomic");
    const juce::String longName = "An impulse with a name longer than thirty-two characters.tovi3";
    AtomicFileWriter writer (folder.getChildFile (longName));
    ASSERT_TRUE (writer.write ("x", 1));

    // The writer is not committed yet, so the only entry is its temporary file, under a name that
    // keeps just the first 32 characters of the target's.
    const auto pending =
        folder.findChildFiles (juce::File::findFiles, false, "*", juce::File::FollowSymlinks::no);
    ASSERT_EQ (pending.size(), 1);
    EXPECT_TRUE (pending[0].getFileName().startsWith ("." + longName.substring (0, 32) + ".tmp-"));
    EXPECT_EQ (VantLib::Platform::findWriterOfTemporaryName (pending[0].getFileName()),
               (juce::int64)::getpid());

    struct Case
    {
        const char* name;
        std::optional<juce::int64> writer;
    };

    // An accepted name is a dot, 1 to 32 characters, ".tmp-" and exactly three lowercase hex
    // fields joined by single dashes. The first field is the process id, so "1a2b" gives 6699. If
    // ".tmp-" occurs twice the last one counts, as ".x.tmp-.tmp-7-1-2" shows. An empty field, a
    // fourth field, an uppercase digit, a 33rd character or a missing leading dot each give no
    // writer.
    const Case cases[] = {
        {".Tovi3.so.tmp-1a2b-0-ffffffff", 0x1a2b},
        {".a.tmp-tmp-7-1-2", std::nullopt},
        {".x.tmp-.tmp-7-1-2", 7},
        {".0123456789abcdef0123456789abcdef.tmp-7-1-2", 7},
        {".0123456789abcdef0123456789abcdef0.tmp-7-1-2", std::nullopt},
        {"Tovi3.so.tmp-7-1-2", std::nullopt},
        {"..tmp-7-1-2", std::nullopt},
        {".Tovi3.so.tmp-7-1", std::nullopt},
        {".Tovi3.so.tmp-7-1-2-3", std::nullopt},
        {".Tovi3.so.tmp-7--2", std::nullopt},
        {".Tovi3.so.tmp-7A-1-2", std::nullopt},
        {".Tovi3.so.tmp-draft", std::nullopt},
        {".Tovi3.so", std::nullopt},
    };

    for (const auto& c : cases)
        EXPECT_EQ (VantLib::Platform::findWriterOfTemporaryName (c.name), c.writer) << c.name;
}

} // namespace
