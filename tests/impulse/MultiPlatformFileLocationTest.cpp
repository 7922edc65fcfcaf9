/*
 * Checks how a file location picks the library it belongs to, describes the file relative to that
 * library, and later finds it again. A location is built either from a path and a list of library
 * callbacks, which makes it choose one, or from ready-made fields that are kept as given.
 * Resolving tries the absolute path first and then the candidate formed from the library's current
 * base folder and the relative path. Several tests therefore change the callback's base after
 * construction to imitate a library that has moved.
 */
#include "impulse/MultiPlatformFileLocation.h"

#include "support/FolderCallback.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

using tovi::test::FolderCallback;
using VantLib::MultiPlatformFileLocation;

namespace
{
struct Libraries
{
    juce::File root = tovi::test::makeTemporaryFolder ("locations");

    juce::String at (const juce::String& relative) const
    {
        // An empty name stays empty instead of becoming the root folder, which is how the cases
        // below express a library without a configured folder.
        return relative.isEmpty() ? juce::String() : root.getFullPathName() + "/" + relative;
    }

    void createFile (const juce::String& relative) const
    {
        const juce::File file (at (relative));
        // The parent folders must exist before the text can be written. This also lets a test
        // recreate a path whose folder was moved away earlier.
        file.getParentDirectory().createDirectory();
        ASSERT_TRUE (file.replaceWithText ("impulse"));
    }
};
} // namespace

TEST (MultiPlatformFileLocation, choosesTheLongestBaseFolderThatThePathStartsWithIgnoringCase)
{
    struct Case
    {
        const char* what;
        const char* firstBase;
        const char* secondBase;
        const char* path;
        int expectedLibrary;
        // An empty string marks the case with an unconfigured base, where the expected value is
        // worked out from the full path in the loop.
        const char* expectedRelativePath;
    };

    // The choice is a plain text comparison that ignores case, not a check of folder boundaries:
    // "Contents Extra" starts with "Content" and so selects that library. The relative path is
    // then formed from real folder steps with case respected, which is why such matches begin with
    // "../".
    const Case cases[] = {
        {"nested libraries: the inner one", "User", "User/Content", "User/Content/Hall.wav", 1, "Hall.wav"},
        {"only the outer library", "User", "User/Content", "User/Room.wav", 0, "Room.wav"},
        {"the base folder itself", "User", "Content", "User", 0, "."},
        {"equal lengths: the earlier one", "Lib1", "LIB1", "Lib1/Plate.wav", 0, "Plate.wav"},
        {"a prefix in another case", "User", "Content", "CONTENT/Hall.wav", 1, "../CONTENT/Hall.wav"},
        {"a sibling folder that extends the base name", "User", "Content", "Contents Extra/Hall.wav", 1,
         "../Contents Extra/Hall.wav"},
        {"no match: the first library", "User", "Content", "Elsewhere/Hall.wav", 0, "../Elsewhere/Hall.wav"},
        {"an unconfigured library is never a candidate", "User", "", "User/Hall.wav", 0, "Hall.wav"},
        {"an unconfigured first library still takes the rest", "", "Content", "Elsewhere/Hall.wav", 0, ""},
    };

    for (const auto& c : cases)
    {
        Libraries libraries;
        FolderCallback first (libraries.at (c.firstBase), "First");
        FolderCallback second (libraries.at (c.secondBase), "Second");
        // The location keeps pointers to the callbacks, so these are declared first and outlive
        // it. No files are created here, since choosing a library and forming the paths does not
        // depend on what is on disk.
        const MultiPlatformFileLocation location (libraries.at (c.path), {&first, &second});
        const auto fields = location.getFields();

        EXPECT_EQ (fields.absolutePath, libraries.at (c.path)) << c.what;
        EXPECT_EQ (fields.referenceCallback, c.expectedLibrary == 0 ? &first : &second) << c.what;

        // An unconfigured folder counts as the file system's root.
        const juce::String expected = juce::String (c.expectedRelativePath).isEmpty()
                                          ? libraries.at (c.path).substring (1)
                                          : c.expectedRelativePath;
        EXPECT_EQ (fields.relativePath, expected) << c.what;

        // The candidate names the same place; JUCE keeps a final "." as it is.
        const auto candidate = location.getRelativeCandidate();
        // For "User" with the relative path ".", the candidate is the base folder followed by
        // "/.". In the other cases it equals the original path exactly.
        EXPECT_EQ (candidate, libraries.at (c.path) + (expected == "." ? "/." : "")) << c.what;
    }
}

TEST (MultiPlatformFileLocation, withoutLibrariesHasNoReferenceAndCannotBeResolved)
{
    Libraries libraries;
    libraries.createFile ("Hall.wav");
    // Hall.wav exists at this absolute path, so the failure below comes from the missing reference
    // and not from a missing file.
    const MultiPlatformFileLocation location (libraries.at ("Hall.wav"), {});

    EXPECT_EQ (location.getFields().referenceCallback, nullptr);
    EXPECT_TRUE (location.getFields().relativePath.isEmpty());
    EXPECT_TRUE (location.getRelativeCandidate().isEmpty());

    juce::String error;
    EXPECT_TRUE (location.resolveFile (error).isEmpty());
    EXPECT_EQ (error, "Couldn't resolve filename.");

    // A separate string, so the message left by the first call cannot satisfy the check on the
    // second.
    juce::String defaultError;
    EXPECT_TRUE (MultiPlatformFileLocation().resolveFile (defaultError).isEmpty());
    EXPECT_EQ (defaultError, "Couldn't resolve filename.");
}

TEST (MultiPlatformFileLocation, resolvesTheAbsolutePathFirstThenTheRelativeCandidate)
{
    Libraries libraries;
    FolderCallback user (libraries.at ("Old Library"), "User");
    libraries.createFile ("Old Library/Halls/Hall.wav");
    const MultiPlatformFileLocation location (libraries.at ("Old Library/Halls/Hall.wav"), {&user});

    juce::String error;
    EXPECT_EQ (location.resolveFile (error), libraries.at ("Old Library/Halls/Hall.wav"));
    EXPECT_TRUE (error.isEmpty());

    // The library moved: the file is found at the same place inside its new base folder.
    ASSERT_TRUE (
        juce::File (libraries.at ("Old Library")).moveFileTo (juce::File (libraries.at ("New Place"))));
    // The location is not rebuilt: it asks the callback for its base folder at the time of the
    // call, so the new folder takes effect at once while the stored absolute path still names the
    // old one.
    user.base = libraries.at ("New Place");
    EXPECT_EQ (location.getRelativeCandidate(), libraries.at ("New Place/Halls/Hall.wav"));
    EXPECT_EQ (location.resolveFile (error), libraries.at ("New Place/Halls/Hall.wav"));
    EXPECT_TRUE (error.isEmpty());

    // While a file is at the absolute path, that one is taken.
    libraries.createFile ("Old Library/Halls/Hall.wav");
    // The file now exists in both places, so this result shows the order of preference and not
    // merely which path is available.
    EXPECT_EQ (location.resolveFile (error), libraries.at ("Old Library/Halls/Hall.wav"));
}

TEST (MultiPlatformFileLocation, reportsFileNotFoundWhenNeitherPathHoldsAFile)
{
    Libraries libraries;
    FolderCallback user (libraries.at ("User"), "User");
    // Creates folders that bear the file's name, so both paths exist on disk and only a check for
    // a real file can reject them.
    juce::File (libraries.at ("User/Hall.wav")).createDirectory();
    juce::File (libraries.at ("Moved/Hall.wav")).createDirectory();

    // A folder at the absolute path (or at the candidate) is no impulse.
    const MultiPlatformFileLocation location (libraries.at ("User/Hall.wav"), {&user});
    // Changed after construction, so the absolute path still leads to "User" while the candidate
    // now leads to "Moved".
    user.base = libraries.at ("Moved");

    juce::String error;
    EXPECT_TRUE (location.resolveFile (error).isEmpty());
    // This message differs from the one for a location without a reference, so the two failures
    // can be told apart.
    EXPECT_EQ (error, "File not found");
}

TEST (MultiPlatformFileLocation, aStoredRelativePathWithParentStepsResolvesAsAFullPath)
{
    Libraries libraries;
    FolderCallback content (libraries.at ("Content"), "Tovi3ContentLibrary");
    libraries.createFile ("Shared/Plate.wav");

    // Starting from Content, "Sub/.." returns to Content and the next ".." leads to the root,
    // giving Shared/Plate.wav. The test creates neither Content nor Sub, so the steps have to be
    // worked out on the text. Nothing exists at the absolute path, which forces the use of the
    // candidate.
    const MultiPlatformFileLocation location (MultiPlatformFileLocation::Fields{
        libraries.at ("Gone/Plate.wav"), "Sub/../../Shared/Plate.wav", &content});

    EXPECT_EQ (location.getRelativeCandidate(), libraries.at ("Shared/Plate.wav"));
    juce::String error;
    EXPECT_EQ (location.resolveFile (error), libraries.at ("Shared/Plate.wav"));
}

TEST (MultiPlatformFileLocation, equalityIgnoresCaseOnlyInTheAbsolutePath)
{
    // These paths are only compared as text, so nothing needs to exist under them.
    FolderCallback user ("/data/User", "User"), content ("/data/Content", "Content");
    using Fields = MultiPlatformFileLocation::Fields;

    const MultiPlatformFileLocation location (Fields{"/data/User/Hall.wav", "Hall.wav", &user});

    EXPECT_TRUE (location == MultiPlatformFileLocation (Fields{"/DATA/user/HALL.wav", "Hall.wav", &user}));
    // Each of the next three comparisons changes a single field, so a failure points to the field
    // that was ignored.
    EXPECT_FALSE (location == MultiPlatformFileLocation (Fields{"/data/User/Hall.wav", "HALL.wav", &user}));
    EXPECT_FALSE (location ==
                  MultiPlatformFileLocation (Fields{"/data/User/Hall.wav", "Hall.wav", &content}));
    EXPECT_FALSE (location == MultiPlatformFileLocation (Fields{"/data/User/Hall 2.wav", "Hall.wav", &user}));
    EXPECT_TRUE (location == location);
    EXPECT_TRUE (location != MultiPlatformFileLocation());
}

TEST (MultiPlatformFileLocation, copiesAndAssignmentsCarryAllFields)
{
    FolderCallback user ("/data/User", "User");
    const MultiPlatformFileLocation location (
        MultiPlatformFileLocation::Fields{"/data/User/a/Hall.wav", "a/Hall.wav", &user});

    const MultiPlatformFileLocation copy (location);
    MultiPlatformFileLocation assigned;
    assigned = location;

    // The cast gives both list elements the same pointer type. Without it, the const copy and the
    // non-const assigned object would prevent the list's type from being deduced.
    for (const MultiPlatformFileLocation* other :
         {&copy, static_cast<const MultiPlatformFileLocation*> (&assigned)})
    {
        EXPECT_TRUE (*other == location);
        // The identity string joins the absolute and relative paths with a semicolon and leaves
        // out the reference, which is why the callback is checked separately.
        EXPECT_EQ (other->getIdentityString(), "/data/User/a/Hall.wav;a/Hall.wav");
        EXPECT_EQ (other->getFileName(), "Hall.wav");
        EXPECT_EQ (other->getFields().referenceCallback, &user);
    }

    assigned.setAbsolutePath ("/data/User/b/Hall.wav");
    // Only the absolute path changes. The relative path keeps its old folder "a" until it is set
    // anew, so the two can name different places.
    EXPECT_EQ (assigned.getIdentityString(), "/data/User/b/Hall.wav;a/Hall.wav");
    // The source of the assignment is unaffected, so the objects do not share their path fields.
    EXPECT_EQ (location.getIdentityString(), "/data/User/a/Hall.wav;a/Hall.wav");
}
