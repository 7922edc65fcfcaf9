/*
 * Checks how an arrangement of impulse files becomes one multichannel buffer, and how that buffer
 * is written to a container file. The first group sets or restores items, builds the buffer and
 * compares it with the fixture's test signal; for files, item n gives channel n, and an item that
 * can't be used leaves its channel silent. The second group writes or re-saves containers, reads
 * them back from disk and checks that a refused or failed save leaves the files as they were.
 */
#include "impulse/ArrangementFixture.h"

#include "ToviFixtureWriter.h"
#include "impulse/ImpulseContainer.h"
#include "support/FileSizeLimit.h"

#include <sys/inotify.h>
#include <unistd.h>

using namespace VantLib;
using tovi::test::ArrangementFixture;

namespace
{
/** Counts how often a file is opened, through the kernel's file events. Every open is followed
    by a close before the next, so no two events in a row are equal and none are merged. */
class OpenCounter
{
public:
    // The watch sees only what happens after it is added, so a counter must exist before the reads
    // it is to count. IN_NONBLOCK lets getOpens() stop at an empty queue instead of waiting for
    // the next event.
    explicit OpenCounter (const juce::String& path)
        : descriptor (::inotify_init1 (IN_NONBLOCK | IN_CLOEXEC))
    {
        ::inotify_add_watch (descriptor, path.toRawUTF8(), IN_OPEN | IN_CLOSE_NOWRITE | IN_CLOSE_WRITE);
    }

    ~OpenCounter() { ::close (descriptor); }

    int getOpens()
    {
        alignas (inotify_event) char buffer[4096];

        for (;;)
        {
            const auto length = ::read (descriptor, buffer, sizeof (buffer));

            // With nothing left to read the non-blocking descriptor returns -1, which ends the
            // loop; one read may not have fetched the whole queue.
            if (length <= 0)
                return opens;

            for (auto* p = buffer; p < buffer + length;)
            {
                const auto* event = reinterpret_cast<const inotify_event*> (p);
                opens += (event->mask & IN_OPEN) != 0 ? 1 : 0;
                // Events vary in length: len bytes of name follow the struct. Stepping by the
                // struct alone would land inside a name whenever len isn't 0.
                p += sizeof (inotify_event) + event->len;
            }
        }
    }

private:
    int descriptor;
    int opens = 0;
};

struct Result
{
    std::unique_ptr<AudioSampleBufferVant> impulse;
    juce::String errors;
    bool resampled = false, truncated = false;
};

Result build (const AudioFileArrangement& arrangement, double rate, double maxSeconds = 60.0,
              bool keepLevel = true)
{
    Result r;
    r.resampled = r.truncated = true; // must be reset
    r.impulse =
        arrangement.createAudioBuffer (keepLevel, r.errors, r.resampled, r.truncated, rate, maxSeconds);
    return r;
}

// Compares with ==, which suits only channels that were neither resampled nor scaled. Just the
// first length samples are looked at, so padding behind a shorter file needs a check of its own. A
// failed ASSERT leaves this function, not the test that called it.
void expectSignal (const AudioSampleBufferVant& impulse, int channel, int sourceChannel, int length)
{
    for (int i = 0; i < length; ++i)
        ASSERT_EQ (impulse.samples.getSample (channel, i), ArrangementFixture::signal (sourceChannel, i))
            << "channel " << channel << ", sample " << i;
}

void expectSilent (const AudioSampleBufferVant& impulse, int channel)
{
    for (int i = 0; i < impulse.samples.getNumSamples(); ++i)
        ASSERT_EQ (impulse.samples.getSample (channel, i), 0.0f) << "channel " << channel << ", sample " << i;
}

juce::MemoryBlock picture (const char* text)
{
    return {text, std::strlen (text)};
}

juce::MemoryBlock bytesOf (const juce::String& path)
{
    juce::MemoryBlock bytes;
    juce::File (path).loadFileAsData (bytes);
    return bytes;
}
} // namespace

using ArrangementAudio = ArrangementFixture;

TEST_F (ArrangementAudio, twoItemsOnOneStereoFileGiveLeftThenRightFromOneRead)
{
    const auto stereo = wave ("User/Stereo.wav", 2, 1000);
    setFiles ({stereo});

    // Created after setFiles(), so opens made while the items were set up are not counted and the
    // 1 below belongs to build() alone.
    OpenCounter counter (stereo);
    const auto r = build (arrangement, 48000.0);

    EXPECT_EQ (counter.getOpens(), 1);
    ASSERT_NE (r.impulse, nullptr);
    ASSERT_EQ (r.impulse->samples.getNumChannels(), 2);
    ASSERT_EQ (r.impulse->samples.getNumSamples(), 1000);
    EXPECT_EQ (r.impulse->sampleRate, 48000.0);
    expectSignal (*r.impulse, 0, 0, 1000);
    expectSignal (*r.impulse, 1, 1, 1000);
    EXPECT_TRUE (r.errors.isEmpty()) << r.errors;
    EXPECT_FALSE (r.resampled);
    EXPECT_FALSE (r.truncated);
}

TEST_F (ArrangementAudio, filesAtOtherRatesAreConvertedWithTheirLevelKept)
{
    // A 200 Hz sine at 44.1 kHz: converted to 48 kHz it is the same sine, scaled by 44100 / 48000.
    const auto slow = folder.getChildFile ("User/Slow.wav");
    ASSERT_TRUE (tovi::test::writeFloatWave (
        slow, 1, 44100, 44100.0,
        [] (int, int i)
        { return (float) (0.5 * std::sin (2.0 * juce::MathConstants<double>::pi * 200.0 * i / 44100.0)); }));
    const auto fast = wave ("User/Fast.wav", 1, 24000);
    setFiles ({slow.getFullPathName(), fast});

    const auto r = build (arrangement, 48000.0);

    ASSERT_NE (r.impulse, nullptr);
    EXPECT_TRUE (r.resampled);
    EXPECT_FALSE (r.truncated);
    ASSERT_EQ (r.impulse->samples.getNumSamples(), 48000);

    // Near either end a resampler has neighbours on one side only, so the first and last 2000
    // samples are left out of the comparison.
    for (int i = 2000; i < 46000; ++i)
    {
        // 0.91875 is 44100 / 48000. Conversion gives 48000 / 44100 times as many samples, and the
        // sum over them, which sets the loudness after convolution, would grow by that ratio; the
        // factor takes it back. The peak drops from 0.5 to 0.459375.
        const auto expected =
            0.91875 * 0.5 * std::sin (2.0 * juce::MathConstants<double>::pi * 200.0 * i / 48000.0);
        ASSERT_NEAR (r.impulse->samples.getSample (0, i), expected, 2.0e-3) << i;
    }

    // This file already has the target rate, so it must be neither filtered nor scaled. Behind its
    // 24000 samples the channel is padded with zeros up to the length of the longest file.
    expectSignal (*r.impulse, 1, 0, 24000);
    for (int i = 24000; i < 48000; ++i)
        ASSERT_EQ (r.impulse->samples.getSample (1, i), 0.0f) << i;

    // Without keepLevel the level stays.
    const auto plain = build (arrangement, 48000.0, 60.0, false);
    EXPECT_NEAR (plain.impulse->samples.getSample (0, 12000) / r.impulse->samples.getSample (0, 12000),
                 48000.0 / 44100.0, 1.0e-4);
}

TEST_F (ArrangementAudio, unreadableItemsStaySilentAndSayWhy)
{
    const auto first = wave ("User/First.wav", 1, 100);
    const auto missing = folder.getChildFile ("User/Missing.wav").getFullPathName();
    const auto damaged = garbage ("User/Damaged.wav");
    const auto last = wave ("Content/Last.wav", 2, 50);
    // restore() takes the items as they are, so broken paths get into the arrangement and keep
    // their place: a missing file in slot 1 must not move the later channels down.
    arrangement.restore ({}, itemsOf ({{first, 0}, {missing, 0}, {damaged, 0}, {last, 1}}));

    const auto r = build (arrangement, 48000.0);

    ASSERT_NE (r.impulse, nullptr);
    EXPECT_EQ (r.errors, "File not found\nCould not open file:" + damaged + "\n");
    ASSERT_EQ (r.impulse->samples.getNumChannels(), 4);
    ASSERT_EQ (r.impulse->samples.getNumSamples(), 100);
    expectSignal (*r.impulse, 0, 0, 100);
    expectSilent (*r.impulse, 1);
    expectSilent (*r.impulse, 2);
    // Item 3 asks for track 1, so channel 3 carries the file's second channel. The file has 50
    // samples; the buffer's 100 come from the first item.
    expectSignal (*r.impulse, 3, 1, 50);
}

TEST_F (ArrangementAudio, aTrackBeyondTheFilesChannelsIsSilentWithoutError)
{
    const auto stereo = wave ("User/Stereo.wav", 2, 100);
    // Tracks count from 0, so 2 is the first one a stereo file lacks. It stands in the middle to
    // show that the item after it is still read.
    arrangement.restore ({}, itemsOf ({{stereo, 0}, {stereo, 2}, {stereo, 1}}));

    const auto r = build (arrangement, 48000.0);

    ASSERT_NE (r.impulse, nullptr);
    EXPECT_TRUE (r.errors.isEmpty()) << r.errors;
    expectSignal (*r.impulse, 0, 0, 100);
    expectSilent (*r.impulse, 1);
    expectSignal (*r.impulse, 2, 1, 100);
}

TEST_F (ArrangementAudio, aLongFileIsCutToTheMaximumLength)
{
    setFiles ({wave ("User/Long.wav", 1, 5 * 48000)});

    // 2.0 s * 48000 = 96000 of the 240000 samples stay. The signal check then runs to the last
    // one, so the end is a plain cut without a fade.
    const auto cut = build (arrangement, 48000.0, 2.0);
    ASSERT_EQ (cut.impulse->samples.getNumSamples(), 96000);
    EXPECT_TRUE (cut.truncated);
    expectSignal (*cut.impulse, 0, 0, 96000);

    // 0 and negative values mean no limit. 5.0 is the file's exact length, the edge case: a file
    // is cut only when it is longer than the limit.
    for (const double noLimit : {0.0, -1.0, 5.0})
    {
        const auto whole = build (arrangement, 48000.0, noLimit);
        EXPECT_EQ (whole.impulse->samples.getNumSamples(), 5 * 48000) << noLimit;
        EXPECT_FALSE (whole.truncated) << noLimit;
    }
}

TEST_F (ArrangementAudio, anImplausibleSampleRateMakesAFileUnusable)
{
    const auto odd = folder.getChildFile ("User/Odd.wav");
    // The file itself is well formed, only its rate of 10 Hz rules it out. Converted to 48 kHz it
    // would grow by 4800, from 100 samples to 480000.
    ASSERT_TRUE (tovi::test::writeFloatWave (odd, 1, 100, 10.0, ArrangementFixture::signal));
    const auto good = wave ("User/Good.wav", 1, 100, 44100.0);
    setFiles ({odd.getFullPathName(), good});

    const auto r = build (arrangement, 48000.0);

    EXPECT_EQ (r.errors, "Unusable sample rate in file:" + odd.getFullPathName() + "\n");
    ASSERT_EQ (r.impulse->samples.getNumChannels(), 2);
    expectSilent (*r.impulse, 0);
    EXPECT_EQ (arrangement.getSampleRate(), 44100.0);
}

TEST_F (ArrangementAudio, aMemoryImpulseComesFromTheLibrariesAndIsNeverCut)
{
    content.memoryIdentifier = "Builtin";
    content.memory = bytesOf (tovi3 ("Memory.tovi3", 2, 1000));
    // The identifier goes before the items: the result has the memory's 2 channels of 1000
    // samples, not the 1 channel of 10 from the file.
    arrangement.restore ("Builtin", itemsOf ({{wave ("User/Ignored.wav", 1, 10), 0}}));

    EXPECT_EQ (arrangement.getSampleRate(), 48000.0);

    // 0.001 s at 48 kHz would be 48 samples, but the limit applies to files only, so all 1000
    // remain.
    const auto r = build (arrangement, 48000.0, 0.001);
    ASSERT_NE (r.impulse, nullptr);
    EXPECT_EQ (r.impulse->samples.getNumChannels(), 2);
    EXPECT_EQ (r.impulse->samples.getNumSamples(), 1000);
    EXPECT_FALSE (r.truncated);
    EXPECT_FALSE (r.resampled);
    expectSignal (*r.impulse, 1, 1, 1000);

    const auto converted = build (arrangement, 96000.0);
    EXPECT_TRUE (converted.resampled);
    EXPECT_EQ (converted.impulse->samples.getNumSamples(), 2000);
    EXPECT_EQ (converted.impulse->sampleRate, 96000.0);

    arrangement.restore ("Unknown", {});
    EXPECT_EQ (build (arrangement, 48000.0).impulse, nullptr);
    EXPECT_EQ (arrangement.getSampleRate(), 0.0);
}

TEST_F (ArrangementAudio, theSampleRateIsTheHighestOfTheReadableFiles)
{
    EXPECT_EQ (arrangement.getSampleRate(), 0.0);

    const auto missing = folder.getChildFile ("User/Missing.wav").getFullPathName();
    // The highest rate stands between lower ones and behind a missing file, so taking the first or
    // last rate, or stopping at the missing file, would give another result.
    arrangement.restore ({}, itemsOf ({{wave ("User/A.wav", 1, 10, 44100.0), 0},
                                       {missing, 0},
                                       {tovi3 ("User/B.tovi3", 1, 10, 96000.0), 0},
                                       {wave ("User/C.wav", 1, 10, 48000.0), 0}}));
    EXPECT_EQ (arrangement.getSampleRate(), 96000.0);
}

TEST_F (ArrangementAudio, readsEveryKindOfImpulseFile)
{
    const auto container = tovi3 ("User/Hall.TOVI3", 2, 20, 44100.0);
    const auto damaged = garbage ("User/Damaged.tovi3");
    const auto empty = wave ("User/Empty.wav", 2, 0);

    const auto toviFile = folder.getChildFile ("User/Old.tovi");
    const auto toviBytes =
        tovi::test::ToviFixtureWriter::blockFile ({{0.5f, 0.25f}, {-0.5f, 0.125f}}, true, {}, false, 96000.0);
    ASSERT_TRUE (toviFile.replaceWithData (toviBytes.getData(), toviBytes.getSize()));

    juce::String error;
    const auto fromContainer = AudioFileArrangement::readImpulseFile (juce::File (container), error);
    ASSERT_NE (fromContainer, nullptr);
    EXPECT_EQ (fromContainer->samples.getNumChannels(), 2);
    EXPECT_EQ (fromContainer->sampleRate, 44100.0);

    const auto fromTovi = AudioFileArrangement::readImpulseFile (toviFile, error);
    ASSERT_NE (fromTovi, nullptr);
    EXPECT_EQ (fromTovi->samples.getNumChannels(), 2);
    EXPECT_EQ (fromTovi->samples.getSample (1, 1), 0.125f);
    EXPECT_EQ (fromTovi->sampleRate, 96000.0);

    const auto fromEmpty = AudioFileArrangement::readImpulseFile (juce::File (empty), error);
    // A file without samples is no error: it gives a buffer with 0 channels, a rate of 1.0 and no
    // message. Null is kept for files that can't be read, such as the damaged one below.
    ASSERT_NE (fromEmpty, nullptr);
    EXPECT_EQ (fromEmpty->samples.getNumChannels(), 0);
    EXPECT_EQ (fromEmpty->sampleRate, 1.0);
    EXPECT_TRUE (error.isEmpty()) << error;

    EXPECT_EQ (AudioFileArrangement::readImpulseFile (juce::File (damaged), error), nullptr);
    EXPECT_EQ (error, "Couldn't read file: \n" + damaged);

    // An empty file's items stay silent.
    setFiles ({empty});
    const auto r = build (arrangement, 48000.0);
    EXPECT_EQ (r.impulse->samples.getNumSamples(), 0);
    EXPECT_TRUE (r.errors.isEmpty()) << r.errors;
}

TEST_F (ArrangementAudio, thePictureIsTheFirstResolvableFiles)
{
    EXPECT_EQ (arrangement.getImpulseImage().getSize(), 0u);

    const auto withPicture = tovi3 ("User/Hall.tovi3", 1, 10, 48000.0, picture ("hall picture"));
    const auto missing = folder.getChildFile ("User/Missing.tovi3").getFullPathName();
    arrangement.restore ({}, itemsOf ({{missing, 0}, {withPicture, 0}}));
    EXPECT_EQ (arrangement.getImpulseImage(), picture ("hall picture"));

    const auto toviFile = folder.getChildFile ("User/Old.tovi");
    const auto toviBytes =
        tovi::test::ToviFixtureWriter::blockFile ({{0.5f}}, false, picture ("old picture"), false);
    ASSERT_TRUE (toviFile.replaceWithData (toviBytes.getData(), toviBytes.getSize()));
    arrangement.restore ({}, itemsOf ({{toviFile.getFullPathName(), 0}, {withPicture, 0}}));
    EXPECT_EQ (arrangement.getImpulseImage(), picture ("old picture"));

    // The first file decides, even when it has no picture.
    arrangement.restore ({}, itemsOf ({{wave ("User/Plain.wav", 1, 10), 0}, {withPicture, 0}}));
    EXPECT_EQ (arrangement.getImpulseImage().getSize(), 0u);
}

//==================================================================================================
struct ImpulseWriting : public ArrangementFixture
{
    Settings attributes{"ImpulseFileAttributes"};
    bool resampled = false, truncated = false;

    ImpulseWriting() { attributes.setString ("Description", "Hall, re-saved"); }

    // Reads from disk, so a test sees what was really stored and not what the arrangement still
    // holds. The error text is dropped; failure shows as a null result.
    std::unique_ptr<ImpulseContainerContent> readBack (const juce::File& file,
                                                       Settings* readAttributes = nullptr)
    {
        juce::String error;
        return readImpulseContainerFile (file, error, true, true, readAttributes);
    }
};

TEST_F (ImpulseWriting, writesAllItemsAtTheHighestRateWithTheirLevelKept)
{
    const auto slow = wave ("User/Slow.wav", 1, 4410, 44100.0);
    const auto fast = wave ("User/Fast.wav", 2, 2400, 48000.0);
    arrangement.restore ({}, itemsOf ({{slow, 0}, {fast, 1}}));
    const auto target = folder.getChildFile ("Export.tovi3");

    juce::String error;
    // No rate is passed in; the arrangement takes its highest, 48 kHz. The slow item's 4410
    // samples become 4410 * 48000 / 44100 = 4800, longer than the fast item's 2400, so 4800 is the
    // written length.
    arrangement.writeImpulseFile (target, error, attributes, picture ("export"), resampled, -1.0, truncated);

    EXPECT_TRUE (error.isEmpty()) << error;
    EXPECT_TRUE (resampled);
    Settings stored ("ImpulseFileAttributes");
    const auto written = readBack (target, &stored);
    ASSERT_NE (written, nullptr);
    ASSERT_NE (written->audio, nullptr);
    EXPECT_EQ (written->audio->sampleRate, 48000.0);
    EXPECT_EQ (written->audio->samples.getNumChannels(), 2);
    EXPECT_EQ (written->audio->samples.getNumSamples(), 4800);
    expectSignal (*written->audio, 1, 1, 2400);
    EXPECT_EQ (written->image, picture ("export"));
    EXPECT_EQ (stored.getString ("Description", {}), "Hall, re-saved");
}

TEST_F (ImpulseWriting, refusesATargetThatIsNoToviThreeFile)
{
    setFiles ({wave ("User/Hall.wav", 2, 100)});
    const auto target = folder.getChildFile ("Export.wav");

    juce::String error = "earlier text";
    arrangement.writeImpulseFile (target, error, attributes, {}, resampled, -1.0, truncated);

    EXPECT_EQ (error, "Can't re-save non *.tovi3 file.");
    EXPECT_FALSE (target.exists());
}

TEST_F (ImpulseWriting, writesNothingWhenTheImpulseCannotBeReadCompletely)
{
    const auto target = folder.getChildFile ("Export.tovi3");

    juce::String error;
    arrangement.writeImpulseFile (target, error, attributes, {}, resampled, -1.0, truncated);
    EXPECT_EQ (error, "Couldn't read impulse for re-save.");
    EXPECT_FALSE (target.exists());

    const auto missing = folder.getChildFile ("User/Missing.wav").getFullPathName();
    arrangement.restore ({}, itemsOf ({{wave ("User/Hall.wav", 1, 100), 0}, {missing, 0}}));
    error.clear();
    // build() fills a missing file's channel with silence, but a saved file would make that gap
    // permanent, so one bad item stops the whole write. The item's own message comes before the
    // summary.
    arrangement.writeImpulseFile (target, error, attributes, {}, resampled, -1.0, truncated);
    EXPECT_EQ (error, "File not found\nCouldn't read impulse for re-save.");
    EXPECT_FALSE (target.exists());
}

TEST_F (ImpulseWriting, resavingRewritesTheOneFileWithNewAttributesAndTheSameAudio)
{
    const auto hall = tovi3 ("User/Hall.tovi3", 2, 500, 44100.0, picture ("old"));
    setFiles ({hall});
    const auto before = readBack (juce::File (hall));

    EXPECT_EQ (arrangement.resaveImpulseFile (attributes, picture ("new")), juce::String());

    Settings stored ("ImpulseFileAttributes");
    const auto after = readBack (juce::File (hall), &stored);
    ASSERT_NE (after, nullptr);
    EXPECT_EQ (after->image, picture ("new"));
    EXPECT_EQ (stored.getString ("Description", {}), "Hall, re-saved");
    EXPECT_EQ (after->audio->sampleRate, 44100.0);
    ASSERT_EQ (after->audio->samples.getNumChannels(), 2);
    ASSERT_EQ (after->audio->samples.getNumSamples(), 500);
    expectSignal (*after->audio, 0, 0, 500);
    expectSignal (*after->audio, 1, 1, 500);
    EXPECT_EQ (juce::File (hall).getParentDirectory().getNumberOfChildFiles (
                   juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles),
               1);
}

TEST_F (ImpulseWriting, resavingRefusesWhatItMustNotWrite)
{
    const auto hall = tovi3 ("User/Hall.tovi3", 2, 100);
    const auto plate = tovi3 ("User/Plate.tovi3", 1, 100);
    const auto plain = wave ("User/Plain.wav", 1, 100);
    const auto link = folder.getChildFile ("User/Link.tovi3");
    // The link points to a valid container, so it is refused for being a link and not for its
    // extension or content.
    ASSERT_TRUE (juce::File (hall).createSymbolicLink (link, true));

    struct Case
    {
        juce::StringArray files;
        juce::String expected;
    };
    // No file and two files get the same answer, as a re-save needs exactly one file to write to.
    // The other two cases have one file each and fail on its extension or its kind.
    const Case cases[] = {
        {{}, "Can't save because file consists out of mulitple files"},
        {{hall, plate}, "Can't save because file consists out of mulitple files"},
        {{plain}, "Can't re-save non *.tovi3 file."},
        {{link.getFullPathName()}, "Can't re-save a link or special file: Link.tovi3"},
    };

    const auto hallBytes = bytesOf (hall);
    const auto plainBytes = bytesOf (plain);

    for (const auto& c : cases)
    {
        setFiles (c.files);
        EXPECT_EQ (arrangement.resaveImpulseFile (attributes, {}), c.expected)
            << c.files.joinIntoString (",");
    }

    EXPECT_EQ (bytesOf (hall), hallBytes);
    EXPECT_EQ (bytesOf (plain), plainBytes);
    // Replacing the link by a new file would leave its target's bytes alone and pass the checks
    // above, so the link itself is checked too.
    EXPECT_TRUE (link.isSymbolicLink());
}

TEST_F (ImpulseWriting, aFailedResaveLeavesTheOriginalByteForByte)
{
    const auto hall = tovi3 ("User/Hall.tovi3", 2, 4000);
    setFiles ({hall});
    const auto original = bytesOf (hall);

    juce::String error;
    {
        // A nearly full disk: the new file is cut short.
        tovi::test::ScopedFileSizeLimit limit (1000);
        // The result is declared outside this block because the limit must end with it, before the
        // checks run and the test program writes anything else.
        error = arrangement.resaveImpulseFile (attributes, picture ("new"));
    }

    EXPECT_EQ (error, "Couldn't write to file: " + hall);
    EXPECT_EQ (bytesOf (hall), original);
    // Hidden files count here, so a cut-off work copy would be found under any name.
    EXPECT_EQ (
        juce::File (hall).getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories),
        1);
}

TEST_F (ImpulseWriting, resavingAFileWhoseAudioCannotBeReadSaysSoAndKeepsIt)
{
    // A stored rate of 0 leaves nothing that could be written back at its own rate.
    const auto hall = tovi3 ("User/Hall.tovi3", 2, 100, 0.0, picture ("old"));
    setFiles ({hall});
    const auto original = bytesOf (hall);

    // Only the end is compared, as messages from reading the item may come before the summary.
    EXPECT_TRUE (arrangement.resaveImpulseFile (attributes, picture ("new"))
                     .endsWith ("Couldn't read impulse for re-save."));
    EXPECT_EQ (bytesOf (hall), original);
}
