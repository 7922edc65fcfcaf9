/*
 * Checks the generated impulse files against values worked out here from the table of rooms,
 * outdoor places and devices. getRows joins the three lists into one row type, and the
 * parameterised suites pick rows from it with getRowsWhere. Each of their cases generates its
 * file, reads it back and measures decay, arrival of the direct sound or correlation between
 * channels. The helpers follow pointers that only some kinds of row set, so the filter given to
 * each suite is part of what makes its test valid. The plain tests cover the whole library,
 * repeatable output, installation and failed writes.
 */
#include "tools/ImpulseMeasurements.h"
#include "tools/ToolsTestSupport.h"

#include "reverb/Tovi3AudioProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <ostream>

using namespace ContentLibrary;

namespace
{
/** One row of the table, whichever list it is in. */
struct Row
{
    juce::String fileName;
    Format format;
    // getRows sets exactly one of these three pointers and leaves the others null, which is how
    // the filters and helpers tell the kinds apart. They point at the table's own entries and own
    // nothing.
    const Room* room = nullptr;
    const Outdoor* outdoor = nullptr;
    const Device* device = nullptr;

    // The position getters take a row without a room to be outdoors. A device row has neither, so
    // it must not reach them.
    Vec3 sourceLeft() const { return room != nullptr ? room->sourceLeft : outdoor->sourceLeft; }
    Vec3 sourceRight() const { return room != nullptr ? room->sourceRight : outdoor->sourceRight; }
    Vec3 micLeft() const { return room != nullptr ? room->micLeft : outdoor->micLeft; }
    Vec3 micRight() const { return room != nullptr ? room->micRight : outdoor->micRight; }
};

// GoogleTest finds this by argument lookup, so it has to stay in Row's namespace. A failing case
// is then shown by its file name and not as raw bytes.
void PrintTo (const Row& row, std::ostream* os)
{
    *os << row.fileName;
}

std::vector<Row> getRows()
{
    std::vector<Row> rows;

    for (const auto& r : rooms)
        rows.push_back ({getFileName (r.name, r.format), r.format, &r, nullptr, nullptr});

    for (const auto& o : outdoors)
        rows.push_back ({getFileName (o.name, o.format), o.format, nullptr, &o, nullptr});

    for (const auto& d : devices)
        rows.push_back ({getFileName (d.name, d.format), d.format, nullptr, nullptr, &d});

    return rows;
}

// The filter is a plain function pointer, so a lambda passed here cannot capture anything.
std::vector<Row> getRowsWhere (bool (*keep) (const Row&))
{
    auto rows = getRows();
    rows.erase (std::remove_if (rows.begin(), rows.end(), [keep] (const Row& r) { return ! keep (r); }),
                rows.end());
    return rows;
}

// GoogleTest accepts only letters, digits and underscores in a case name, so the extension and the
// spaces are dropped: "Church Cabinet true stereo.tovi3" becomes "ChurchCabinettruestereo". Two
// files whose names differ only in dropped characters would clash.
std::string testName (const testing::TestParamInfo<Row>& info)
{
    return info.param.fileName.upToLastOccurrenceOf (".", false, false)
        .retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789")
        .toStdString();
}

/** The reverberation time the row implies: Eyring's formula with air absorption for a room,
    computed here from its size and absorption; the setting of a device. */
Bands impliedDecay (const Row& row)
{
    // An outdoor row must not come this far: it has neither a device nor the room that is read
    // next.
    if (row.device != nullptr)
        return row.device->decay;

    const auto [x, y, z] = row.room->size;
    const double volume = x * y * z, surface = 2.0 * (x * y + x * z + y * z);
    Bands decay{};

    // A room of 10 by 8 by 5 m has a volume of 400 and a surface of 340. With an absorption of 0.2
    // and no air loss, the band decays in 0.161 * 400 / (340 * 0.223), about 0.85 s. The
    // absorption must stay below 1 for the logarithm to be finite.
    for (size_t b = 0; b < decay.size(); ++b)
        decay[b] = 0.161 * volume /
                   (-surface * std::log (1.0 - row.room->absorption[b]) + 4.0 * airAttenuation[b] * volume);

    return decay;
}

double distanceBetween (Vec3 a, Vec3 b)
{
    return std::sqrt ((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

/** Source and microphone of each channel: LL, LR, RL, RR, or centre to left and right. */
std::vector<std::pair<Vec3, Vec3>> channelPaths (const Row& row)
{
    // A stereo row keeps its single source in sourceLeft, and sourceRight is not read. The order
    // of the pairs must match the channel order of the file, since the arrival test looks them up
    // by channel number.
    if (row.format == Format::stereo)
        return {{row.sourceLeft(), row.micLeft()}, {row.sourceLeft(), row.micRight()}};

    return {{row.sourceLeft(), row.micLeft()},
            {row.sourceLeft(), row.micRight()},
            {row.sourceRight(), row.micLeft()},
            {row.sourceRight(), row.micRight()}};
}

/** The length of the shortest path with one reflection: off a wall, the floor or the ceiling of
    a room; off the ground outdoors. */
double firstReflectionDistance (const Row& row, Vec3 source, Vec3 microphone)
{
    // The straight line from the source's mirror image is as long as the reflected path. With
    // source and microphone both 1.5 m above the ground and 4 m apart, it is the root of 16 + 9,
    // or 5 m.
    if (row.outdoor != nullptr)
        return distanceBetween ({source.x, source.y, -source.z}, microphone);

    const auto size = row.room->size;
    // One image for each of the six surfaces, which lie at 0 and at the room's size on each axis.
    // In a room 10 m long in x, a source at 3 has images at -3 and 17.
    const std::vector<Vec3> images{
        {-source.x, source.y, source.z}, {2.0 * size.x - source.x, source.y, source.z},
        {source.x, -source.y, source.z}, {source.x, 2.0 * size.y - source.y, source.z},
        {source.x, source.y, -source.z}, {source.x, source.y, 2.0 * size.z - source.z}};
    double shortest = std::numeric_limits<double>::max();

    for (const auto& image : images)
        shortest = std::min (shortest, distanceBetween (image, microphone));

    return shortest;
}

// The decay test uses one index for this list and for the row's Bands, so these must be the first
// bands of that type, in the same order.
const std::vector<double> measuredBands{125.0, 250.0, 500.0, 1000.0, 2000.0, 4000.0};

/** The first sample at which the Schroeder curve of the channel falls below level dB. */
int timeOfDecay (const juce::AudioBuffer<float>& impulse, int channel, double level)
{
    std::vector<double> samples (impulse.getReadPointer (channel),
                                 impulse.getReadPointer (channel) + impulse.getNumSamples());
    const auto curve = tovi::test::schroederDecay (samples);
    // The curve sums the energy still to come, so it never rises and its first crossing is its
    // only one. If it stays at or above the level, the result is the length of the curve.
    const auto found =
        std::find_if (curve.begin(), curve.end(), [level] (double value) { return value < level; });
    return (int) std::distance (curve.begin(), found);
}
} // namespace

//==============================================================================
TEST (ContentLibrary, writesTheThirtyFourFilesOfTheTableWhichReadBackWithTheirChannelCounts)
{
    // The empty list stands for the whole library here, as the count of 34 below requires.
    const auto folder = tovi::test::generateLibrary ({});
    const auto written =
        folder.getChildFile ("Library.Tovi3").findChildFiles (juce::File::findFiles, false, "*");

    // The search takes any file name, so a stray extra file in the folder fails the test as surely
    // as a missing one. The table is counted separately, to catch a row added or dropped there.
    EXPECT_EQ (written.size(), 34);
    EXPECT_EQ (getRows().size(), 34u);

    for (const auto& row : getRows())
    {
        SCOPED_TRACE (row.fileName);
        const auto impulse = tovi::test::readLibraryFile (folder, row.fileName);

        EXPECT_EQ (impulse.getNumChannels(), row.format == Format::trueStereo ? 4 : 2);
        EXPECT_GT (impulse.getNumSamples(), 0);
        // The peak is taken over all channels together, so a single channel may stay below 0.5.
        EXPECT_NEAR (impulse.getMagnitude (0, impulse.getNumSamples()), 0.5f, 1.0e-6f);

        // ASSERT ends the test at the first NaN or infinity, where EXPECT could report a failure
        // for every sample.
        for (int c = 0; c < impulse.getNumChannels(); ++c)
            for (int i = 0; i < impulse.getNumSamples(); ++i)
                ASSERT_TRUE (std::isfinite (impulse.getSample (c, i)));
    }
}

TEST (ContentLibrary, twoRunsWriteTheSameBytes)
{
    const juce::StringArray files{"Church Cabinet true stereo.tovi3", "Strings Retro stereo.tovi3",
                                  "Clearing true stereo.tovi3", "Spring Reverb Retro true stereo.tovi3",
                                  "Vocal Plate small Retro true stereo.tovi3"};
    // Under ctest the first is the shared library, made by the generator program in its own process.
    const auto first = tovi::test::generateLibrary (files);
    // This set has to be generated anew, since comparing the shared folder with itself would prove
    // nothing.
    const auto second = tovi::test::generateFreshLibrary (files);

    for (const auto& name : files)
    {
        juce::MemoryBlock a, b;
        // Both loads must succeed before the comparison, or two empty blocks would count as equal.
        ASSERT_TRUE (first.getChildFile ("Library.Tovi3").getChildFile (name).loadFileAsData (a));
        ASSERT_TRUE (second.getChildFile ("Library.Tovi3").getChildFile (name).loadFileAsData (b));
        EXPECT_EQ (a, b) << name;
    }
}

TEST (ContentLibrary, largerSpacesOfAFamilyDecayLonger)
{
    // Each family from small to large.
    const std::vector<juce::StringArray> families{
        {"Church Cabinet true stereo.tovi3", "Church medium true stereo.tovi3", "Church true stereo.tovi3"},
        {"Concert Hall medium true stereo.tovi3", "Concert Hall Square true stereo.tovi3",
         "Concert Hall Arena true stereo.tovi3"},
        {"Jazz Studio small true stereo.tovi3", "Jazz Studio large true stereo.tovi3"},
        {"Recording Studio small true stereo.tovi3", "Recording Studio true stereo.tovi3"},
        {"Vocal Plate small Retro true stereo.tovi3", "Vocal Plate medium Retro true stereo.tovi3"},
    };

    // The names are gathered first so that one call generates the files of all families.
    juce::StringArray all;

    for (const auto& family : families)
        all.addArray (family);

    const auto folder = tovi::test::generateLibrary (all);

    for (const auto& family : families)
    {
        // Starting again from zero for each family means that sizes are compared only within it.
        // The smallest member just needs a decay time above zero.
        double previous = 0.0;

        for (const auto& name : family)
        {
            const auto times = tovi::test::bandReverberationTimes (tovi::test::readLibraryFile (folder, name),
                                                                   {500.0, 1000.0}, sampleRate);
            // The mean of the 500 Hz and 1 kHz bands stands for the space. Times of 1.8 and 1.6 s
            // give 1.7 s, which the next larger space must exceed, as an equal time fails.
            const double midBand = 0.5 * (times[0] + times[1]);
            EXPECT_GT (midBand, previous) << name;
            previous = midBand;
        }
    }
}

//==============================================================================
class LibraryDecay : public testing::TestWithParam<Row>
{
};

TEST_P (LibraryDecay, eachOctaveBandDecaysWithinTenPercentOfTheTimeTheRowImplies)
{
    const auto& row = GetParam();
    const auto impulse =
        tovi::test::readLibraryFile (tovi::test::generateLibrary ({row.fileName}), row.fileName);
    const auto implied = impliedDecay (row);

    const auto measured = tovi::test::bandReverberationTimes (impulse, measuredBands, sampleRate);

    // The tolerance scales with the time itself: an implied 2.0 s accepts 1.8 to 2.2 s.
    for (size_t b = 0; b < measuredBands.size(); ++b)
        EXPECT_NEAR (measured[b], implied[b], 0.1 * implied[b]) << measuredBands[b] << " Hz";
}

// Outdoor rows are left out because impliedDecay has no formula for them and would follow a null
// room.
INSTANTIATE_TEST_SUITE_P (RoomsAndDevices, LibraryDecay,
                          testing::ValuesIn (getRowsWhere ([] (const Row& r)
                                                           { return r.outdoor == nullptr; })),
                          testName);

//==============================================================================
class LibrarySpace : public testing::TestWithParam<Row>
{
};

TEST_P (LibrarySpace, directSoundArrivesAfterItsDistanceAtTheSpeedOfSound)
{
    const auto& row = GetParam();
    const auto impulse =
        tovi::test::readLibraryFile (tovi::test::generateLibrary ({row.fileName}), row.fileName);
    const auto paths = channelPaths (row);
    // A mismatch has to stop the test here, because the loop below indexes paths by the file's
    // channel number.
    ASSERT_EQ ((int) paths.size(), impulse.getNumChannels());

    for (int c = 0; c < impulse.getNumChannels(); ++c)
    {
        const auto [source, microphone] = paths[(size_t) c];
        // Written out here and not taken from sampleRate, so a library at another rate needs this
        // line changed too. A distance of 3.43 m gives 480 samples.
        const double samplesPerMetre = 48000.0 / 343.0;
        const double expected = distanceBetween (source, microphone) * samplesPerMetre;

        // The loudest sample before the first reflection can take over: under a low ceiling it
        // follows the direct sound within a few samples, as loud.
        const double reflection = firstReflectionDistance (row, source, microphone) * samplesPerMetre;
        // The search stops halfway between the two arrivals. With the direct sound at 480 and the
        // reflection at 700, it covers samples 0 to 589. The jmin keeps it inside a short file.
        const int searchEnd =
            juce::jmin (impulse.getNumSamples(), (int) std::ceil (0.5 * (expected + reflection)));
        int loudest = 0;

        // The strict comparison keeps the earliest of equally loud samples. A silent channel
        // leaves the index at 0, which fails for any real distance.
        for (int i = 0; i < searchEnd; ++i)
            if (std::abs (impulse.getSample (c, i)) > std::abs (impulse.getSample (c, loudest)))
                loudest = i;

        // The expected arrival is a fraction of a sample while the peak is a whole index, so one
        // sample either way is allowed.
        EXPECT_NEAR (loudest, expected, 1.0) << "channel " << c;
    }
}

// Devices have no source or microphone positions, so no arrival can be worked out for them.
INSTANTIATE_TEST_SUITE_P (RoomsAndOutdoors, LibrarySpace,
                          testing::ValuesIn (getRowsWhere ([] (const Row& r)
                                                           { return r.device == nullptr; })),
                          testName);

//==============================================================================
class LibraryTrueStereo : public testing::TestWithParam<Row>
{
};

TEST_P (LibraryTrueStereo, leftAndRightTailsAreDecorrelated)
{
    const auto& row = GetParam();
    const auto impulse =
        tovi::test::readLibraryFile (tovi::test::generateLibrary ({row.fileName}), row.fileName);

    // The tail: from 10 dB to 40 dB below the start of LL's energy decay, and no earlier than
    // 50 ms after the direct sound. The direct sound and the first reflections of these mirrored
    // layouts reach LL and RR alike (outdoors the ground reflection can still be above -10 dB).
    const auto* left = impulse.getReadPointer (0);
    // The loudest sample of LL, of either sign, is taken as the direct sound.
    const auto direct = (int) std::distance (
        left, std::max_element (left, left + impulse.getNumSamples(),
                                [] (float a, float b) { return std::abs (a) < std::abs (b); }));
    // The later of the two limits wins. At 48 kHz, with the direct sound at sample 480, the tail
    // starts at 2880 or later.
    const int start = juce::jmax (timeOfDecay (impulse, 0, -10.0), direct + (int) (0.05 * sampleRate));
    const int end = timeOfDecay (impulse, 0, -40.0);
    // Rejects an empty, reversed or very short window, in which a correlation would say little
    // about the tail.
    ASSERT_GT (end - start, 1000);

    // Channels 0 and 3 are LL and RR. The absolute value matters because a tail that is an
    // inverted copy of the other correlates at -1 and is just as dependent.
    EXPECT_LT (std::abs (tovi::test::correlation (impulse, 0, 3, start, end)), 0.3);
}

// Stereo files have two channels, so there would be no channel 3 to compare.
INSTANTIATE_TEST_SUITE_P (TrueStereoFiles, LibraryTrueStereo,
                          testing::ValuesIn (getRowsWhere ([] (const Row& r)
                                                           { return r.format == Format::trueStereo; })),
                          testName);

//==============================================================================
TEST (ContentLibrary, installationRecordedForAUserOrForAllUsersIsWhereThePlugInFindsItsDefaultImpulse)
{
    using Scope = InstarroProperties::Scope;

    for (const auto scope : {Scope::currentUser, Scope::allUsers})
    {
        SCOPED_TRACE (scope == Scope::allUsers ? "all users" : "this user");
        // Each scope gets its own home and root, so what the first pass recorded cannot satisfy
        // the second.
        const auto home = tovi::test::makeTemporaryFolder ("home");
        const auto root = tovi::test::makeTemporaryFolder ("root");
        const auto folders = VantLib::Platform::FolderLocations::forHomeFolder (home, root);
        const auto installed = getDefaultInstallFolder (scope, folders);
        juce::String error;

        // The order matters: the library is written, then its place is recorded, and only then is
        // the processor built, which is expected to have found its impulse by the end of its
        // constructor.
        ASSERT_TRUE (writeLibrary (installed, {"Church true stereo.tovi3"}, error)) << error;
        ASSERT_TRUE (recordInstallation (installed, scope, folders, error)) << error;

        EXPECT_EQ (InstarroProperties::readContentLibraryLocation ("Tovi3", folders),
                   installed.getFullPathName());
        EXPECT_TRUE (installed.isAChildOf (scope == Scope::allUsers ? root : home));

        Tovi3AudioProcessor processor (folders);
        EXPECT_TRUE (processor.getMessages().getLines().isEmpty());
        // Four channels match the true stereo file just installed.
        EXPECT_EQ (processor.getMainData().getArrangement().getNumChannels(), 4);
        EXPECT_EQ (processor.getMainData().getParameters().getChannelLayoutCode(), 4000);
    }
}

TEST (ContentLibrary, writingWhereNoFolderCanBeMadeOrAnUnknownFileFailsWithAMessageAndWritesNothing)
{
    const auto base = tovi::test::makeTemporaryFolder ("unwritable");
    // An ordinary file stands where a parent folder is needed, so creating the folder fails
    // whatever rights the user running the test has.
    const auto blocker = base.getChildFile ("a file");
    ASSERT_TRUE (blocker.replaceWithText ("in the way"));

    juce::String error;
    EXPECT_FALSE (writeLibrary (blocker.getChildFile ("Tovi3"), {"Minibus true stereo.tovi3"}, error));
    EXPECT_TRUE (error.contains (blocker.getFullPathName())) << error;

    // Cleared so that the message of the first failure cannot pass for that of the second.
    error.clear();
    const auto folder = base.getChildFile ("ok");
    // The known name comes first on purpose: even so, neither its file nor the folder may be left
    // behind when a later name is unknown.
    EXPECT_FALSE (writeLibrary (folder, {"Minibus true stereo.tovi3", "Nowhere.tovi3"}, error));
    EXPECT_TRUE (error.contains ("Nowhere.tovi3")) << error;
    EXPECT_FALSE (folder.exists());
}
