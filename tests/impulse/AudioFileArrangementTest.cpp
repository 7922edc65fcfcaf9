/*
 * Tests an audio file arrangement: an ordered list of items, each pairing a file location with one
 * channel of that file. Most tests fill the fixture's arrangement through setFiles or restore,
 * then check item order, file names, change counts and the hash. Expected hashes come from
 * textHash and expectedHash here, so the arrangement is measured against a second computation. The
 * fixture also offers two libraries, user and content, and a location inside one of their folders
 * is tied to that library. The last test leaves the fixture out and runs an arrangement with no
 * library at all.
 */
#include "impulse/ArrangementFixture.h"

#include "support/MessageLoop.h"
#include "support/UnprivilegedUser.h"

using namespace VantLib;
using tovi::test::ArrangementFixture;

namespace
{
/** The 64-bit text hash, computed here from its definition: h = h × 101 + code point. */
uint64_t textHash (const juce::String& text)
{
    // Unsigned arithmetic wraps modulo 2^64, so long texts are well defined. "AB" gives 65, then
    // 65 × 101 + 66 = 6631; an empty text gives 0.
    uint64_t h = 0;
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
        h = h * 101 + (uint64_t) p.getAndAdvance();
    return h;
}

// One expected item for expectedHash. The identity is the absolute path, a semicolon and the path
// relative to the library folder.
struct Track
{
    juce::String identity;
    int trackNumber;
};

// Multiplies each identity hash by its one-based position and by its track number plus one, then
// adds the identifier's hash unweighted. Three tracks numbered 0, 1 and 1 get the weights 1 × 1, 2
// × 2 and 3 × 2, that is 1, 4 and 6. Adding one keeps the first position and track 0 from
// multiplying a hash away to nothing.
juce::int64 expectedHash (const std::vector<Track>& tracks, const juce::String& identifier)
{
    uint64_t sum = 0;
    for (size_t k = 0; k < tracks.size(); ++k)
        sum += textHash (tracks[k].identity) * (uint64_t) (k + 1) * (uint64_t) (tracks[k].trackNumber + 1);
    // An empty identifier adds 0, so the sum is that of the items alone. The cast to signed comes
    // last, after all wrapping arithmetic is done.
    return (juce::int64) (sum + textHash (identifier));
}

/** Counts the change messages that reach it on the message thread. */
struct ChangeCounter : public juce::ChangeListener
{
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
    int count = 0;
};
} // namespace

using Arrangement = ArrangementFixture;

TEST_F (Arrangement, aStereoFileAndAMonoFileGiveThreeItemsInChannelOrder)
{
    const auto stereo = wave ("User/Stereo.wav", 2, 100);
    const auto mono = wave ("Content/Mono.wav", 1, 100);
    setFiles ({stereo, mono});

    ASSERT_EQ (arrangement.getNumChannels(), 3);
    // One entry per channel, not per file: both stereo channels come before the mono file, and
    // track numbers start again at 0 with each file.
    const std::pair<juce::String, int> expected[] = {{stereo, 0}, {stereo, 1}, {mono, 0}};

    for (int i = 0; i < 3; ++i)
    {
        const auto item = arrangement.getItem (i);
        ASSERT_NE (item, nullptr);
        EXPECT_EQ (item->location.getFields().absolutePath, expected[i].first);
        EXPECT_EQ (item->trackNumber, expected[i].second);
    }

    // The library is picked by the folder that holds the file, and the relative path is counted
    // from that library's folder.
    EXPECT_EQ (arrangement.getItem (0)->location.getFields().referenceCallback, &user);
    EXPECT_EQ (arrangement.getItem (2)->location.getFields().referenceCallback, &content);
    EXPECT_EQ (arrangement.getItem (2)->location.getFields().relativePath, "Mono.wav");
    // An index below zero or past the last item answers with null instead of failing.
    EXPECT_EQ (arrangement.getItem (-1), nullptr);
    EXPECT_EQ (arrangement.getItem (3), nullptr);

    EXPECT_EQ (arrangement.getDistinctFilePaths(), juce::StringArray (stereo, mono));
    // With true the two stereo channels share one location, which leaves two; with false there is
    // one location per item, hence three.
    EXPECT_EQ (arrangement.getFileLocations (true).size(), 2u);
    EXPECT_EQ (arrangement.getFileLocations (false).size(), 3u);
    EXPECT_EQ (arrangement.getFileNamesText(), "Stereo.wav,Stereo.wav,Mono.wav");
}

TEST_F (Arrangement, anItemHandedOutIsACopy)
{
    setFiles ({wave ("User/Hall.wav", 1, 10)});
    const auto hash = arrangement.getHashCode();

    auto item = arrangement.getItem (0);
    // Both fields are changed on the handed-out item. If it shared state with the arrangement, the
    // track, the file name or the hash below would differ.
    item->trackNumber = 5;
    item->location.setAbsolutePath ("/elsewhere/Other.wav");

    EXPECT_EQ (arrangement.getItem (0)->trackNumber, 0);
    EXPECT_EQ (arrangement.getItem (0)->location.getFileName(), "Hall.wav");
    EXPECT_EQ (arrangement.getHashCode(), hash);
}

// A failed setFiles must be all or nothing: items, hash and change count stay as they were,
// whether the call was to replace or to append.
TEST_F (Arrangement, aFileThatCannotBeReadLeavesTheArrangementAsItWas)
{
    const auto first = wave ("User/First.wav", 2, 10);
    setFiles ({first});
    const auto hash = arrangement.getHashCode();
    const auto changes = arrangement.changeCount;

    // Kept in a variable because the path is needed twice, as the input and inside the reader's
    // expected text.
    const auto damaged = garbage ("User/Damaged.tovi3");
    struct Case
    {
        juce::String path;
        // Text expected ahead of the general "Could not open file" line. It is empty for the cases
        // where no extra message is due.
        juce::String readerText;
    };
    // Covers unreadable content under three extensions, a missing file, a folder in place of a
    // file, and a path that is not absolute.
    const Case cases[] = {
        {garbage ("User/Damaged.wav"), {}},
        {garbage ("User/Damaged.tovi"), {}},
        {damaged, "Couldn't read file: \n" + damaged},
        {folder.getChildFile ("User/Missing.wav").getFullPathName(), {}},
        {folder.getChildFile ("User").getFullPathName(), {}},
        {"Relative/Hall.wav", {}},
    };

    for (const auto& c : cases)
    {
        for (const bool replace : {true, false})
        {
            juce::String error;
            // The readable file comes first in the list, so an implementation that added items as
            // it went would leave Good.wav behind and fail the checks below.
            EXPECT_FALSE (arrangement.setFiles ({wave ("User/Good.wav", 1, 10), c.path}, replace, &error))
                << c.path;
            EXPECT_EQ (error, c.readerText + "Could not open file:" + c.path + "\n");
            EXPECT_EQ (arrangement.getNumChannels(), 2) << c.path;
            EXPECT_EQ (arrangement.getItem (0)->location.getFields().absolutePath, first);
            EXPECT_EQ (arrangement.getHashCode(), hash);
            EXPECT_EQ (arrangement.changeCount, changes);
        }
    }

    // Without an error text the failure is still answered.
    EXPECT_FALSE (arrangement.setFiles ({cases[0].path}, true, nullptr));
}

TEST_F (Arrangement, filesStopAddingItemsAt256)
{
    const auto wide = tovi3 ("User/Wide.tovi3", 200, 4);
    // The first pass over the file gives items 0 to 199. The second has room for 56 more, so its
    // channels 0 to 55 land on items 200 to 255.
    setFiles ({wide, wide});

    ASSERT_EQ (arrangement.getNumChannels(), 256);
    EXPECT_EQ (arrangement.getItem (199)->trackNumber, 199);
    EXPECT_EQ (arrangement.getItem (200)->trackNumber, 0);
    EXPECT_EQ (arrangement.getItem (255)->trackNumber, 55);

    // Appending to 254 items: a four-channel file adds its first two channels.
    const auto stereo = wave ("User/Stereo.wav", 2, 4);
    // 127 stereo entries make 254 items, which leaves room for exactly two. It also shows that a
    // path listed repeatedly is added each time.
    juce::StringArray many;
    for (int i = 0; i < 127; ++i)
        many.add (stereo);
    setFiles (many);
    ASSERT_EQ (arrangement.getNumChannels(), 254);

    const auto trueStereo = tovi3 ("User/True stereo.tovi3", 4, 4);
    const auto changes = arrangement.changeCount;
    // Being cut short at the limit still counts as success, and as one change.
    EXPECT_TRUE (arrangement.setFiles ({trueStereo}, false, nullptr));
    ASSERT_EQ (arrangement.getNumChannels(), 256);
    EXPECT_EQ (arrangement.getItem (254)->trackNumber, 0);
    EXPECT_EQ (arrangement.getItem (255)->trackNumber, 1);
    EXPECT_EQ (arrangement.changeCount, changes + 1);

    // A full arrangement takes no more, but still tells its listeners.
    EXPECT_TRUE (arrangement.setFiles ({stereo}, false, nullptr));
    EXPECT_EQ (arrangement.getNumChannels(), 256);
    EXPECT_EQ (arrangement.changeCount, changes + 2);
}

TEST_F (Arrangement, aReplaceSendsTwoChangeMessagesAndAnAppendOne)
{
    const auto hall = wave ("User/Hall.wav", 2, 10);
    setFiles ({hall});
    const auto changes = arrangement.changeCount;

    // The count rises by two for a replace, even with the same file, and by one for an append.
    // changeCount is read straight after each call, with no message pumping in between.
    EXPECT_TRUE (arrangement.setFiles ({hall}, true, nullptr));
    EXPECT_EQ (arrangement.changeCount, changes + 2);

    EXPECT_TRUE (arrangement.setFiles ({hall}, false, nullptr));
    EXPECT_EQ (arrangement.changeCount, changes + 3);
    EXPECT_EQ (arrangement.getNumChannels(), 4);

    // An empty list with replace empties it all.
    arrangement.restore ("memory", itemsOf ({{hall, 0}}));
    // The restored state has both an item and a memory identifier, so this shows that a replace
    // clears the identifier too. With neither left, the hash is 0.
    EXPECT_TRUE (arrangement.setFiles ({}, true, nullptr));
    EXPECT_EQ (arrangement.getNumChannels(), 0);
    EXPECT_TRUE (arrangement.getMemoryAccessIdentifier().isEmpty());
    EXPECT_EQ (arrangement.getHashCode(), 0);
    EXPECT_TRUE (arrangement.getFileNamesText().isEmpty());
}

TEST_F (Arrangement, listenersHearOfChangesOnTheMessageThread)
{
    ChangeCounter listener;
    arrangement.addChangeListener (&listener);

    setFiles ({wave ("User/Hall.wav", 1, 10)});
    // Delivery to a ChangeListener is asynchronous, so messages have to be pumped before the count
    // can move. This is an EXPECT and not an ASSERT, so that the listener below is removed even
    // when the wait fails.
    EXPECT_TRUE (tovi::test::pumpMessagesUntil ([&] { return listener.count > 0; }, 2000));

    // The listener lives on this test's stack while the arrangement belongs to the fixture and
    // outlives it, so it must be taken off before the test returns.
    arrangement.removeChangeListener (&listener);
}

TEST_F (Arrangement, theHashWeighsEachItemByItsPositionAndTrack)
{
    // Neither file is created here: restore builds the items, their names and the hash from the
    // paths alone.
    const auto a = folder.getChildFile ("User/Halls/A.wav").getFullPathName();
    const auto b = folder.getChildFile ("Content/B.wav").getFullPathName();
    const auto identityA = a + ";Halls/A.wav";
    const auto identityB = b + ";B.wav";

    arrangement.restore ({}, itemsOf ({{a, 0}, {b, 1}, {a, 1}}));
    EXPECT_EQ (arrangement.getHashCode(),
               expectedHash ({{identityA, 0}, {identityB, 1}, {identityA, 1}}, {}));
    EXPECT_EQ (arrangement.getFileNamesText(), "A.wav,B.wav,A.wav");
    const auto original = arrangement.getHashCode();

    // With A and B for the identity hashes, the first arrangement sums to A + 4B + 6A = 7A + 4B.
    // This order gives 2B + 2A + 6A = 8A + 2B, so swapping items shows in the hash.
    arrangement.restore ({}, itemsOf ({{b, 1}, {a, 0}, {a, 1}}));
    EXPECT_NE (arrangement.getHashCode(), original) << "two items swapped";

    // Only B's track moves from 1 to 2, which raises its weight from 2 × 2 to 2 × 3.
    arrangement.restore ({}, itemsOf ({{a, 0}, {b, 2}, {a, 1}}));
    EXPECT_NE (arrangement.getHashCode(), original) << "one track changed";

    arrangement.restore ("Impulse 1", itemsOf ({{a, 0}, {b, 1}, {a, 1}}));
    EXPECT_EQ (arrangement.getHashCode(),
               expectedHash ({{identityA, 0}, {identityB, 1}, {identityA, 1}}, "Impulse 1"));

    // Without items only the identifier's hash is left, which is 0 when that is empty too.
    arrangement.restore ({}, {});
    EXPECT_EQ (arrangement.getHashCode(), 0);
    arrangement.restore ("Impulse 1", {});
    EXPECT_EQ (arrangement.getHashCode(), (juce::int64) textHash ("Impulse 1"));
    // Ties textHash to JUCE's own 64-bit string hash, so the expected values in the other tests
    // rest on the same function.
    EXPECT_EQ (arrangement.getHashCode(), juce::String ("Impulse 1").hashCode64());
}

TEST_F (Arrangement, replacingALocationMovesEveryItemOnItAndKeepsTheTracks)
{
    const auto old = wave ("User/Hall.wav", 2, 10);
    const auto other = wave ("User/Plate.wav", 1, 10);
    const auto moved = wave ("Content/Hall new.wav", 2, 10);
    setFiles ({old, other});
    // Copied out of the returned container, which is a temporary and is gone after this statement.
    // Of the two distinct locations this first one is Hall.wav, as the checks below need.
    const auto oldLocation = *arrangement.getFileLocations (true).begin();
    const auto changes = arrangement.changeCount;

    arrangement.replaceLocation (oldLocation, moved);

    EXPECT_EQ (arrangement.getItem (0)->location.getFields().absolutePath, moved);
    // The new path lies in the content folder, so the library is worked out afresh and not carried
    // over from the old location.
    EXPECT_EQ (arrangement.getItem (0)->location.getFields().referenceCallback, &content);
    EXPECT_EQ (arrangement.getItem (1)->location.getFields().absolutePath, moved);
    EXPECT_EQ (arrangement.getItem (1)->trackNumber, 1);
    EXPECT_EQ (arrangement.getItem (2)->location.getFields().absolutePath, other);
    // Two items move, but listeners are told once.
    EXPECT_EQ (arrangement.changeCount, changes + 1);
    EXPECT_EQ (arrangement.getFileNamesText(), "Hall new.wav,Hall new.wav,Plate.wav");
    // File names and hash follow the new path at once. Plate.wav keeps its place, its track and so
    // its weight of 3 × 1.
    EXPECT_EQ (
        arrangement.getHashCode(),
        expectedHash ({{moved + ";Hall new.wav", 0}, {moved + ";Hall new.wav", 1}, {other + ";Plate.wav", 0}},
                      {}));
}

TEST_F (Arrangement, aMemoryImpulseHidesTheItems)
{
    const auto hall = wave ("User/Hall.wav", 2, 10);
    // Both libraries go by the same identifier, but this test puts data into the content library
    // alone, so the four channels below must come from there.
    user.memoryIdentifier = "Builtin";
    content.memoryIdentifier = "Builtin";
    {
        // The content library holds a four-channel container in memory.
        const auto file = tovi3 ("Memory.tovi3", 4, 8);
        juce::File (file).loadFileAsData (content.memory);
    }

    arrangement.restore ("Builtin", itemsOf ({{hall, 0}, {hall, 1}}));

    // Four is the channel count of the container in memory; the two restored items would have
    // given two. While the memory impulse is in use, the items and their paths are not reported.
    EXPECT_EQ (arrangement.getNumChannels(), 4);
    EXPECT_EQ (arrangement.getItem (0), nullptr);
    EXPECT_TRUE (arrangement.getDistinctFilePaths().isEmpty());
    EXPECT_TRUE (arrangement.getFileLocations (false).empty());

    // An identifier that no library answers to gives no channels, and the arrangement does not
    // fall back to the item passed with it.
    arrangement.restore ("Unknown", itemsOf ({{hall, 0}}));
    EXPECT_EQ (arrangement.getNumChannels(), 0);
}

TEST_F (Arrangement, checkCanResaveWantsExactlyOneWritableFile)
{
    // A marker path that shows whether a refused call has touched the target.
    juce::File target ("/unchanged");
    juce::String error;

    // An empty arrangement is refused with the same text as one made of several files.
    EXPECT_FALSE (arrangement.checkCanResave (target, error));
    EXPECT_EQ (error, "Can't save because file consists out of mulitple files");

    const auto hall = tovi3 ("User/Hall.tovi3", 2, 10);
    setFiles ({hall, tovi3 ("User/Plate.tovi3", 1, 10)});
    error.clear();
    EXPECT_FALSE (arrangement.checkCanResave (target, error));
    EXPECT_EQ (error, "Can't save because file consists out of mulitple files");
    EXPECT_EQ (target, juce::File ("/unchanged"));

    setFiles ({hall});
    error.clear();
    // Hall.tovi3 has two channels and so two items. What must be single is the file, not the item.
    EXPECT_TRUE (arrangement.checkCanResave (target, error));
    EXPECT_EQ (target, juce::File (hall));
    EXPECT_TRUE (error.isEmpty());
}

TEST_F (Arrangement, checkCanResaveRefusesAFileWithoutWriteAccess)
{
    const auto hall = tovi3 ("User/Hall.tovi3", 2, 10);
    setFiles ({hall});
    // The file is made read-only and its folder reachable while the test still has its own rights,
    // before it switches to the other user.
    ASSERT_TRUE (juce::File (hall).setReadOnly (true));
    tovi::test::ScopedUnprivilegedUser::makeReachable (folder.getChildFile ("User"));

    juce::File target ("/unchanged");
    juce::String error;
    // Starts as true so that the check below can only pass if the call has really answered false.
    bool allowed = true;
    {
        // Write permission bits do not hold back a superuser, so the question is asked as an
        // ordinary user. The scope ends the switch before the results are checked.
        tovi::test::ScopedUnprivilegedUser otherUser;
        if (! otherUser.isActive())
            GTEST_SKIP() << "cannot act as an ordinary user here";
        allowed = arrangement.checkCanResave (target, error);
    }

    EXPECT_FALSE (allowed);
    EXPECT_EQ (error, "Can't save because no write access to Hall.tovi3");
    EXPECT_EQ (target, juce::File ("/unchanged"));
}

TEST_F (Arrangement, copyFromTakesItemsIdentifierHashAndNames)
{
    const auto hall = wave ("User/Hall.wav", 2, 10);
    setFiles ({hall, wave ("Content/Plate.wav", 1, 10)});

    // A bare arrangement with no libraries set up here, so names, locations and an equal hash must
    // all come through copyFrom.
    AudioFileArrangement snapshot;
    snapshot.copyFrom (arrangement);

    EXPECT_EQ (snapshot.getNumChannels(), 3);
    EXPECT_EQ (snapshot.getHashCode(), arrangement.getHashCode());
    EXPECT_EQ (snapshot.getFileNamesText(), "Hall.wav,Hall.wav,Plate.wav");
    EXPECT_TRUE (snapshot.getItem (2)->location == arrangement.getItem (2)->location);

    // The snapshot no longer follows the arrangement.
    setFiles ({hall});
    // The arrangement is down to the two channels of Hall.wav, while the snapshot still has three
    // items.
    EXPECT_EQ (snapshot.getNumChannels(), 3);
    EXPECT_NE (snapshot.getHashCode(), arrangement.getHashCode());
}

TEST (ArrangementWithoutLibraries, neitherCrashesNorResolvesItsFiles)
{
    const auto folder = tovi::test::makeTemporaryFolder ("nolibrary");
    const auto hall = folder.getChildFile ("Hall.wav");
    ASSERT_TRUE (tovi::test::writeFloatWave (hall, 2, 10, 48000.0, [] (int, int) { return 0.25f; }));

    AudioFileArrangement arrangement;
    juce::String error;
    // Setting files works without a library, since the file itself can be read. Only its location
    // stays without a callback.
    ASSERT_TRUE (arrangement.setFiles ({hall.getFullPathName()}, true, &error));
    EXPECT_EQ (arrangement.getNumChannels(), 2);
    EXPECT_EQ (arrangement.getItem (0)->location.getFields().referenceCallback, nullptr);

    bool resampled = true, truncated = true;
    const auto impulse = arrangement.createAudioBuffer (true, error, resampled, truncated, 48000.0, 60.0);
    // Files that can't be resolved give an impulse with the right channel count and no samples,
    // not null. The error text has one line for each of the two items.
    ASSERT_NE (impulse, nullptr);
    EXPECT_EQ (impulse->samples.getNumChannels(), 2);
    EXPECT_EQ (impulse->samples.getNumSamples(), 0);
    EXPECT_EQ (error, "Couldn't resolve filename.\nCouldn't resolve filename.\n");
    EXPECT_EQ (arrangement.getSampleRate(), 0.0);
    // Both unresolved items yield an empty path, and as equal paths they count as one entry.
    EXPECT_EQ (arrangement.getDistinctFilePaths(), juce::StringArray (juce::String()));
    EXPECT_EQ (arrangement.getImpulseImage().getSize(), 0u);
}
