/*
 * Checks the 55 factory presets against a table of expected rows, matched by position, so the
 * order of both lists matters. The helpers turn a preset's bytes into a value tree and pick out
 * its routing, its convolution settings and its stored parameter values. The first tests look only
 * at those trees; later ones apply the presets to a processor, with and without impulse files, and
 * check what it loads, reports and plays. The last ones cover the preset files on disk and the
 * archive format that packs names and data together. A test that needs a processor makes an
 * Installation first, because the processor is constructed from its folders.
 */
#include "reverb/FactoryPresetList.h"
#include "reverb/ParameterTable.h"
#include "reverb/ReverbTestSupport.h"

#include "platform/BoundedValueTreeReader.h"
#include "reverb/Tovi3FactoryPresetArchive.h"

#include <gtest/gtest.h>

#include <set>

using tovi::test::getExpectedFactoryPresets;
using tovi::test::Installation;
using tovi::test::ReverbUnderTest;

namespace
{
constexpr double factoryPresetsSampleRate = 48000.0;
constexpr int factoryPresetsBlockSize = 256;

using FactoryPreset = VantLib::VantAudioProcessor::FactoryPreset;

// Builds a new installation and processor on each call and returns the list by value, so the
// presets outlive both of them.
juce::Array<FactoryPreset> factoryPresets()
{
    Installation installation;
    ReverbUnderTest processor (installation.folders);
    return processor.getFactoryPresetNames();
}

// If the reader yields an invalid tree, the lookups below fall through to their fallback values,
// so a bad preset shows up as failed expectations.
juce::ValueTree parse (const juce::MemoryBlock& data)
{
    return VantLib::Platform::BoundedValueTreeReader().read (data.getData(), data.getSize());
}

/** The routing of a state as "in>impulse>out" entries. */
juce::StringArray routingOf (const juce::ValueTree& root)
{
    // A missing child gives an invalid tree on which the next lookup still works, so a state
    // without this path yields an empty list, which matches neither routing expected below.
    juce::StringArray routing;
    const auto layout = root.getChildWithName ("ConvolutionPluginMainData")
                            .getChildWithName ("Parameters")
                            .getChildWithName ("InterconnectionLayout")
                            .getChildWithName ("ConvChannelMixLayout");

    for (const auto& item : layout)
        routing.add (item["In"].toString() + ">" + item["IR"].toString() + ">" + item["Out"].toString());

    return routing;
}

// These are the plain settings of the impulse, such as a Pitch of -12, and not the root's own
// "Parameters" child, which holds normalised values.
juce::ValueTree editsOf (const juce::ValueTree& root)
{
    return root.getChildWithName ("ConvolutionPluginMainData").getChildWithName ("Parameters");
}

// Reads a normalised value from the root's "Parameters" child. The fallback of -1 lies outside 0
// to 1, so a missing identifier cannot pass for a stored value.
double storedParameter (const juce::ValueTree& root, const juce::String& id)
{
    return root.getChildWithName ("Parameters").getProperty ("id_" + id, -1.0);
}

/** Installs, in the installation's library, a small impulse of the right channel count under
    every file name the presets load. */
void installEveryPresetImpulse (Installation& installation)
{
    installation.installLibrary (false);

    for (const auto& expected : getExpectedFactoryPresets())
    {
        // Rows may name the same file; the first one writes it and later ones leave it alone, so
        // rows that share a file must agree on the channel count.
        const auto file = installation.getLibraryFolder().getChildFile (expected.impulseFile);

        if (! file.existsAsFile())
            tovi::test::writeImpulseFile (file, expected.numChannels, tovi::test::defaultImpulseLength);
    }
}
} // namespace

//==============================================================================
TEST (FactoryPresets, listHoldsTheFiftyFiveNamesInOrderWithTheirOddBlanksAndRepeatedTags)
{
    const auto presets = factoryPresets();
    const auto& expected = getExpectedFactoryPresets();
    // Both sizes have to be settled before the loop indexes the two lists with one counter.
    ASSERT_EQ (presets.size(), 55);
    ASSERT_EQ (expected.size(), (size_t) 55);

    for (int i = 0; i < presets.size(); ++i)
        EXPECT_EQ (presets[i].name, expected[(size_t) i].name) << "entry " << i + 1;

    // These literals pin the names independently of the table: the blank at the end of entry 31,
    // the double blank in entry 45 and the tags that occur twice in entries 30 and 51.
    EXPECT_EQ (presets.getFirst().name,
               "American Hall #medium #pure #voc #instr #orch #natural #hall #indoor #music #choir");
    EXPECT_EQ (presets.getLast().name, "Weird Vocal Chorus #effect #modulation");
    EXPECT_TRUE (presets[30].name.endsWith ("#drum ")) << presets[30].name;
    EXPECT_TRUE (presets[44].name.contains ("#instr  #voc")) << presets[44].name;
    EXPECT_EQ (presets[29].name, "Modulated Vocal FX #effect #modulation #sfx #effect");
    EXPECT_EQ (presets[50].name, "Vocal Plate small #retro #pure #small #pure #voc #drum #instr #music");

    // Each call hands out copies of its own.
    auto again = factoryPresets();
    // Wipes the bytes of one returned copy. If calls shared their storage, the next list would
    // show the same zeros and the two blocks would compare equal.
    again.getReference (0).data.fillWith (0);
    EXPECT_NE (factoryPresets().getFirst().data, again.getFirst().data);
}

TEST (FactoryPresets, everyPresetIsAStereoStateWithItsImpulseItsRoutingAndItsName)
{
    const auto presets = factoryPresets();
    const auto& expected = getExpectedFactoryPresets();
    const auto parameterTable = tovi::test::makeParameterTable();
    ASSERT_EQ (presets.size(), (int) expected.size());

    // The order counts as well as the names, since the list is compared with the root's children
    // as they come.
    const juce::StringArray children{
        "VantAudioProcessorData",    "Parameters",    "Tovi3",
        "ConvolutionPluginMainData", "EqualizerCore", "SpectrumAnalyzerConfiguration"};
    // With four impulse channels each input feeds both outputs: input 0 goes through channels 0
    // and 1, input 1 through channels 2 and 3. With two, each input keeps to its own side.
    const juce::StringArray trueStereo{"0>0>0", "0>1>1", "1>2>0", "1>3>1"};
    const juce::StringArray stereo{"0>0>0", "1>1>1"};

    for (int i = 0; i < presets.size(); ++i)
    {
        const auto& row = expected[(size_t) i];
        SCOPED_TRACE (row.name);
        const auto root = parse (presets[i].data);
        // Stops at a state that did not parse, before the many lookups below each report the same
        // cause.
        ASSERT_TRUE (root.hasType ("Data"));

        EXPECT_FALSE ((bool) root["StateIsFresh"]);
        EXPECT_EQ ((int) root["Tovi3StateAPILevel"], 2);
        EXPECT_EQ ((int) root["Tovi3TotalNumInChannelsWhenSaved"], 2);
        EXPECT_EQ ((int) root["Tovi3TotalNumOutChannelsWhenSaved"], 2);

        juce::StringArray types;

        for (const auto& child : root)
            types.add (child.getType().toString());

        EXPECT_EQ (types, children);

        const auto permanent =
            root.getChildWithName ("VantAudioProcessorData").getChildWithName ("PermanentData");
        // The path repeats the folder and file name under which the preset is written to disk, so
        // a renamed preset must change in both places.
        EXPECT_EQ (permanent["activePreset"].toString(), "Factory Presets/" + row.name + ".Tovi3Preset");
        EXPECT_TRUE (permanent.getChildWithName ("PresetIndependentState").isValid());

        // A missing child would also give a sum of 0; that it is present follows from the list of
        // child types above.
        const auto tovi3 = root.getChildWithName ("Tovi3");
        EXPECT_EQ (tovi3.getNumProperties() + tovi3.getNumChildren(), 0);

        const auto parameters = root.getChildWithName ("Parameters");
        EXPECT_EQ ((int) parameters["parametersAreIDs"], 1);
        // One property for each row of the table, and one more for the parametersAreIDs flag.
        EXPECT_EQ (parameters.getNumProperties(), (int) parameterTable.size() + 1);

        for (const auto& parameter : parameterTable)
        {
            // The fallback of -1 fails the range check, so a parameter that is absent is reported
            // along with one that is out of range.
            const double value = parameters.getProperty ("id_" + parameter.id, -1.0);
            EXPECT_TRUE (value >= 0.0 && value <= 1.0) << parameter.id << " " << value;
        }

        const auto arrangement =
            root.getChildWithName ("ConvolutionPluginMainData").getChildWithName ("AudioFileArrangement");
        // The arrangement holds one item per impulse channel, and all of them name the same file.
        // A four-channel preset therefore has tracks 0 to 3 with identical locations.
        ASSERT_EQ (arrangement.getNumChildren(), row.numChannels);

        for (int track = 0; track < arrangement.getNumChildren(); ++track)
        {
            const auto item = arrangement.getChild (track);
            const auto location = item.getChildWithName ("MultiPlatformFileLocation");
            EXPECT_EQ ((int) item["TrackNumber"], track);
            EXPECT_EQ (location["RelativePath"].toString(), row.impulseFile);
            EXPECT_EQ (location["ReferencePathType"].toString(), "Tovi3ContentLibrary");
            EXPECT_FALSE ((bool) location["SavedOnWindows"]);
            // The library of an installation for all users, whatever machine made the preset.
            EXPECT_EQ (location["AbsolutePath"].toString(),
                       "/var/lib/Kelvarn/Tovi3/Library.Tovi3/" + row.impulseFile);
        }

        EXPECT_EQ (routingOf (root), row.numChannels == 4 ? trueStereo : stereo);

        juce::StringArray equaliser;

        // Joined into one string, the types are checked for presence, number and order at once,
        // and a failure prints both lists in full.
        for (const auto& child : root.getChildWithName ("EqualizerCore"))
            equaliser.add (child.getType().toString());

        EXPECT_EQ (equaliser.joinIntoString (" "),
                   "FilterBand_0 FilterBand_1 FilterBand_2 FilterBand_3 FilterBand_4 "
                   "FilterBand_5 FilterBand_6 FilterBand_7 EqualizerBaseSettings "
                   "FIRConfiguration");

        // The analyser as a new instance sets it up, with the Standard skin's spectrum colour.
        const auto analyser = root.getChildWithName ("SpectrumAnalyzerConfiguration");
        EXPECT_EQ (analyser.getNumChildren(), 0);
        EXPECT_EQ ((int) analyser["AnalzerMode"], 2);
        EXPECT_EQ ((double) analyser["DisplayMinDb"], -66.0);
        EXPECT_EQ ((double) analyser["DisplayMaxDb"], -18.0);
        EXPECT_EQ ((int) analyser["ChannelCombinerMode"], 3);
        EXPECT_EQ ((int) analyser["NumberOfPeakFrequenciesToDetect"], 0);
        EXPECT_EQ ((double) analyser["ShineTrough"], 0.4);

        // getArray returns null when the property is not an array, so this has to be asserted
        // before the size and the first element are read.
        const auto* colours = analyser["ChannelColourArray"].getArray();
        ASSERT_NE (colours, nullptr);
        ASSERT_EQ (colours->size(), 16);
        // Read as an int, this colour is negative, because its alpha byte sets the top bit; the
        // cast to unsigned brings back 0xffc3e3ff for the comparison.
        EXPECT_EQ ((juce::uint32) (int) colours->getFirst(), 0xffc3e3ffu);
    }
}

TEST (FactoryPresets, effectPresetsCarryTheirTellingSettingsAndRoomsKeepTheImpulseAsRecorded)
{
    const auto presets = factoryPresets();
    ASSERT_EQ (presets.size(), 55);

    struct Telling
    {
        // Counted from 1, like the sets further down, so the preset is found at number - 1. The
        // edits are plain values of the convolution settings, the parameters normalised values of
        // the root.
        int number;
        std::vector<std::pair<const char*, double>> edits, parameters;
    };

    const Telling rows[] = {
        {13, {{"Direction", 2}, {"BeginPosition", 0.969}}, {{"DYNBYPASS", 0.0}, {"DYNSIDECHAIN", 1.0}}},
        {15,
         {{"Direction", 1},
          {"Pitch", 0.0},
          {"BeginPosition", 0.0},
          {"EndPosition", 1.0},
          {"DecayPerSecond", 0.0}},
         {{"DYNBYPASS", 0.0}, {"DYNMODE", 0.25}}},
        {48,
         {{"Pitch", -3.4}, {"DecayPerSecond", 8.6}, {"ModulationEffect", 2}, {"ModulationTarget", 3}},
         {{"DRYONOFF", 1.0}}},
        {54, {{"Pitch", -12.0}, {"ModulationEffect", 3}, {"ModulationTarget", 4}}, {{"Wet Gain", 0.747}}},
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.number);
        const auto root = parse (presets[row.number - 1].data);

        // The fallback of -1000 is far from every value listed, so a missing key fails. The edits
        // have to match almost exactly, while the parameters are given to three decimals at most
        // and get a tolerance of half a unit in the third.
        for (const auto& [key, value] : row.edits)
            EXPECT_NEAR ((double) editsOf (root).getProperty (key, -1000.0), value, 1.0e-9) << key;

        for (const auto& [id, value] : row.parameters)
            EXPECT_NEAR (storedParameter (root, id), value, 5.0e-4) << id;
    }

    // The usual wet level against which the quieter one stands out.
    EXPECT_NEAR (storedParameter (parse (presets[3].data), "Wet Gain"), 0.833, 5.0e-4);

    // Each preset in this set must have Direction 2 and each one outside it Direction 1. Number 13
    // is also in the rows above with Direction 2, so the two have to be changed together.
    const std::set<int> reversed{13, 17, 18, 24, 37, 38, 39};
    // Must share no number with the reversed set, since the neutral settings checked for these
    // presets include Direction 1.
    const std::set<int> rooms{1,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 14, 19, 21, 22, 23,
                              26, 27, 28, 33, 34, 35, 36, 41, 43, 45, 46, 47, 49, 50, 51, 52};

    const std::vector<std::pair<const char*, double>> neutral{
        {"Direction", 1},        {"Pitch", 0.0},          {"BeginPosition", 0.0}, {"EndPosition", 1.0},
        {"DecayPerSecond", 0.0}, {"ModulationEffect", 1}, {"ModulationTarget", 1}};

    for (int number = 1; number <= presets.size(); ++number)
    {
        SCOPED_TRACE (presets[number - 1].name);
        const auto edits = editsOf (parse (presets[number - 1].data));
        // Checked for each preset, before the numbers outside the rooms are skipped; the fallback
        // of -1 matches neither direction.
        EXPECT_EQ ((int) edits.getProperty ("Direction", -1), reversed.count (number) > 0 ? 2 : 1);

        if (rooms.count (number) == 0)
            continue;

        for (const auto& [key, value] : neutral)
            EXPECT_EQ ((double) edits.getProperty (key, -1000.0), value) << key;
    }
}

TEST (FactoryPresets, presetsFindTheirImpulseInALibraryInstalledElsewhereByItsRelativePath)
{
    Installation installation;
    // Every impulse is in place before the processor is constructed and the first preset is
    // applied.
    installEveryPresetImpulse (installation);
    ReverbUnderTest processor (installation.folders);
    const auto presets = processor.getFactoryPresetNames();
    ASSERT_EQ (presets.size(), 55);

    for (int i = 0; i < presets.size(); ++i)
    {
        const auto& row = getExpectedFactoryPresets()[(size_t) i];
        SCOPED_TRACE (row.name);
        // One processor takes all the presets in turn, so each one also has to replace the
        // arrangement that the one before it left behind.
        processor.applyStateData (presets[i].data.getData(), (int) presets[i].data.getSize(), false, true);

        EXPECT_EQ (processor.getMainData().getArrangement().getNumChannels(), row.numChannels);
        // The states carry an absolute path below /var/lib, yet the one path found must lie in
        // this installation's library folder, which shows that the relative path led there.
        EXPECT_EQ (processor.getMainData().getArrangement().getDistinctFilePaths(),
                   juce::StringArray (
                       installation.getLibraryFolder().getChildFile (row.impulseFile).getFullPathName()));
    }

    // Looked at once after the loop, so a single message from any of the loads fails the test; the
    // joined text tells which file it was about.
    EXPECT_EQ (processor.getErrors().getLines().size(), 0)
        << processor.getErrors().getLines().joinIntoString ("|");
}

TEST (FactoryPresets, aPresetWhoseImpulseIsMissingAppliesItsParametersAndPlaysDryWithTheReason)
{
    const auto presets = factoryPresets();
    ASSERT_EQ (presets.size(), 55);

    // Counted from 1: number 4 is a room with neutral settings, 13 is reversed and 54 is pitched
    // down and modulated, so the dry fallback is tried with different kinds of settings.
    for (const int number : {4, 13, 54})
    {
        const auto& preset = presets[number - 1];
        SCOPED_TRACE (preset.name);
        Installation installation; // no content library at all
        ReverbUnderTest processor (installation.folders);
        // The processor is already prepared when the state arrives, as when a preset is chosen
        // during a session.
        processor.prepareLikeHost (factoryPresetsSampleRate, factoryPresetsBlockSize);
        processor.applyStateData (preset.data.getData(), (int) preset.data.getSize(), false, true);

        const auto root = parse (preset.data);

        // The stored value is a double and the live one a float, so it is narrowed before the
        // comparison.
        for (const auto& id : {"PREDELAY", "10", "14", "DYNBYPASS"})
        {
            EXPECT_FLOAT_EQ (tovi::test::parameterWithId (processor, id).getValue(),
                             (float) storedParameter (root, id))
                << id;
        }

        const auto errors = processor.getErrors().getLines();
        // Exactly one line is expected although the arrangement names the missing file once per
        // channel.
        ASSERT_EQ (errors.size(), 1) << errors.joinIntoString ("|");
        EXPECT_TRUE (errors[0].contains (getExpectedFactoryPresets()[(size_t) number - 1].impulseFile))
            << errors[0];

        const auto input =
            tovi::test::makeBurst (2, 8 * factoryPresetsBlockSize, 4 * factoryPresetsBlockSize, 3);
        // A limit of 0 asks for the input back sample for sample, even though the preset's own
        // parameter values have been applied.
        EXPECT_LE (tovi::test::largestDifference (processor.render (input, {factoryPresetsBlockSize}), input),
                   0.0f);
    }
}

TEST (FactoryPresets, presetFolderGetsEveryPresetOnceAndASecondScanWritesNothing)
{
    Installation installation;
    // Nothing but this construction and the two getters below runs before the files are counted.
    ReverbUnderTest first (installation.folders);
    const auto factoryFolder = first.getPresetFolder().getChildFile ("Factory Presets");
    const auto presets = first.getFactoryPresetNames();
    ASSERT_EQ (presets.size(), 55);

    juce::Array<juce::File> written;
    factoryFolder.findChildFiles (written, juce::File::findFiles, true);
    EXPECT_EQ (written.size(), 56); // and "Default.Tovi3Preset"

    // Months count from 0 in juce::Time, so this is noon on 1 January 2001. A file written again
    // would carry the present time, which no coarse file clock could confuse with this date.
    const juce::Time longAgo (2001, 0, 1, 12, 0);

    for (const auto& preset : presets)
    {
        const auto file = factoryFolder.getChildFile (preset.name + ".Tovi3Preset");
        juce::MemoryBlock content;
        ASSERT_TRUE (file.loadFileAsData (content)) << preset.name;
        // The file holds the preset's bytes and nothing else, with no header of its own.
        EXPECT_EQ (content, preset.data) << preset.name;
        ASSERT_TRUE (file.setLastModificationTime (longAgo));
    }

    // Uses the same folders while the first processor is still alive. The count then rules out
    // extra copies under other names, and the old dates rule out files rewritten in place.
    ReverbUnderTest second (installation.folders);
    juce::Array<juce::File> afterSecondScan;
    factoryFolder.findChildFiles (afterSecondScan, juce::File::findFiles, true);
    EXPECT_EQ (afterSecondScan.size(), 56);

    for (const auto& preset : presets)
        EXPECT_EQ (factoryFolder.getChildFile (preset.name + ".Tovi3Preset").getLastModificationTime(),
                   longAgo)
            << preset.name;
}

TEST (FactoryPresets, aPresetFolderThatCannotBeMadeGetsNothingAndTheInstanceStillPlays)
{
    Installation installation;
    installation.installLibrary();
    juce::File presetFolder;

    {
        // This processor only reveals where the folder is and is destroyed at the end of the
        // block, before the folder is deleted.
        ReverbUnderTest first (installation.folders);
        presetFolder = first.getPresetFolder();
    }

    // Another instance of the process keeps the shared properties, and with them the digest.
    ASSERT_TRUE (presetFolder.deleteRecursively());
    // A plain file of the same name prevents a directory from being created at this path. Its text
    // is compared afterwards to show that the constructor left it as it was.
    ASSERT_TRUE (presetFolder.replaceWithText ("a file where the folder belongs"));

    ReverbUnderTest processor (installation.folders);
    EXPECT_TRUE (presetFolder.existsAsFile());
    EXPECT_EQ (presetFolder.loadFileAsString(), "a file where the folder belongs");

    processor.prepareLikeHost (factoryPresetsSampleRate, factoryPresetsBlockSize);
    const auto input = tovi::test::makeBurst (2, 8 * factoryPresetsBlockSize, factoryPresetsBlockSize, 5);
    const auto output = processor.render (input, {factoryPresetsBlockSize});
    // At least one sample has to differ clearly from the input, so a processor that merely passes
    // the signal through would fail.
    EXPECT_GT (tovi::test::largestDifference (output, input), 1.0e-3f);
}

TEST (FactoryPresets, archiveReadsBackItsEntriesAndStopsBeforeOneThatIsCutShort)
{
    juce::Array<FactoryPreset> entries;
    // The three entries cover an ordinary name, an empty name with no data, and a UTF-8 name
    // ending in a blank whose data starts with a zero byte. The last one fails if data is taken to
    // end at a zero.
    entries.add ({"Hall #large", juce::MemoryBlock ("abc", 3)});
    entries.add ({"", {}});
    entries.add (
        {juce::String (juce::CharPointer_UTF8 ("R\xc3\xa4um #small ")), juce::MemoryBlock ("\0\1\2", 3)});

    const auto archive = Tovi3FactoryPresetArchive::write (entries);
    const auto whole = Tovi3FactoryPresetArchive::read (archive.getData(), archive.getSize());
    ASSERT_EQ (whole.size(), 3);

    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ (whole[i].name, entries[i].name);
        // Compared as Base64 so that a mismatch prints readable text.
        EXPECT_EQ (whole[i].data.toBase64Encoding(), entries[i].data.toBase64Encoding());
    }

    // Entry boundaries: "Hall #large\0" + 4 + 3 bytes, then "\0" + 4 bytes.
    const size_t firstEnd = 12 + 4 + 3, secondEnd = firstEnd + 1 + 4;

    // Tries every length short of the whole archive, so the third entry is never complete. The
    // boundaries are 19 and 24: a cut at 18 gives no entry, 19 to 23 give one, and 24 or more give
    // two.
    for (size_t cut = 0; cut < archive.getSize(); ++cut)
    {
        const auto read = Tovi3FactoryPresetArchive::read (archive.getData(), cut);
        const int complete = cut >= secondEnd ? 2 : (cut >= firstEnd ? 1 : 0);
        EXPECT_EQ (read.size(), complete) << cut;
    }

    EXPECT_TRUE (Tovi3FactoryPresetArchive::read (nullptr, 0).isEmpty());
}
