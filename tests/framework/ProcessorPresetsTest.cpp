/*
 * Exercises preset files, switching between two states, the default state, the version text and
 * the writing of factory presets. The first half saves a chunk from one TestProcessor, writes it
 * to a temporary folder and loads it into another, then checks parameters, suspension and change
 * messages. The second half scans a preset folder below a temporary home and compares the files
 * and the stored digest string with known contents. A ChangeCounter must be attached before the
 * action it watches, and its dispatch gives a running total.
 */
#include "framework/PluginProperties.h"
#include "support/ChangeCounter.h"
#include "support/TemporaryHome.h"
#include "support/TestProcessor.h"

#include <gtest/gtest.h>

#include <thread>

using tovi::test::TestProcessor;

namespace
{
using MessageCounter = tovi::test::ChangeCounter;

/** Notes, while its state is loaded, whether processing was suspended and a fade-out had been
    asked for. */
struct LoadObserver : public TestProcessor
{
    // Calls the base first so that the data is applied, then samples the processor while the load
    // is still under way. After loadStateFile has returned the suspension is lifted again, so
    // these facts could not be seen from outside.
    void loadState (const juce::ValueTree& data, bool isPresetLoad) override
    {
        TestProcessor::loadState (data, isPresetLoad);
        suspendedWhileLoading = isProcessingSuspended();

        const juce::ScopedLock sl (getCallbackLock());
        fadedOutBeforeLoading = getNumQueuedJobs() > 0 || getOutputRamp().target == 0.0f;
    }

    // Both flags start as false, so a test that expects true also proves that loadState ran. A
    // test that expects false has to check loadCalls as well.
    bool suspendedWhileLoading = false;
    bool fadedOutBeforeLoading = false;
};

juce::MemoryBlock saveChunk (TestProcessor& processor)
{
    juce::MemoryBlock chunk;
    processor.getStateInformation (chunk);
    return chunk;
}

// The file holds exactly the bytes of the chunk, with no header added. A failed write is reported
// by EXPECT because gtest's ASSERT macros return without a value and do not compile in a function
// that returns a file.
juce::File writePresetFile (TestProcessor& source, const juce::String& name)
{
    const auto file = tovi::test::makeTemporaryFolder ("presets").getChildFile (name);
    const auto chunk = saveChunk (source);
    EXPECT_TRUE (file.replaceWithData (chunk.getData(), chunk.getSize()));
    return file;
}

float valueOf (juce::AudioProcessorParameter* parameter)
{
    return parameter->getValue();
}
} // namespace

//==============================================================================
TEST (ProcessorPresets, stateFileIsLoadedAsAPreset)
{
    TestProcessor source;
    source.gain->setValueNotifyingHost (0.3f);
    // This name travels in the chunk, yet the loading processor must keep its own "mine": a preset
    // load leaves the permanent data alone.
    source.setActivePreset ("from the file");
    const auto file = writePresetFile (source, "Hall.Tovi3Preset");

    LoadObserver processor;
    processor.setActivePreset ("mine");
    MessageCounter loaded (processor.getStateLoadedBroadcaster());
    EXPECT_TRUE (processor.loadStateFile (file, true)) << "a readable chunk was applied";

    EXPECT_NEAR (valueOf (processor.gain), 0.3f, 1.0e-6f);
    EXPECT_TRUE (processor.lastLoadWasPresetLoad);
    EXPECT_TRUE (processor.suspendedWhileLoading);
    EXPECT_TRUE (processor.fadedOutBeforeLoading);
    EXPECT_EQ (processor.getActivePreset(), "mine");
    EXPECT_EQ (loaded.dispatch(), 1);
    EXPECT_EQ (processor.getSuspendCount(), 0);
    EXPECT_FALSE (processor.isProcessingSuspended());
}

TEST (ProcessorPresets, stateFileLoadedOnAnotherThreadIsSuspendedButNotFaded)
{
    TestProcessor source;
    const auto file = writePresetFile (source, "Room.Tovi3Preset");

    LoadObserver processor;
    // The join has to come before the checks, since the observer's flags are plain bools written
    // by the loader thread.
    std::thread loader ([&] { processor.loadStateFile (file, true); });
    loader.join();

    EXPECT_EQ (processor.loadCalls, 1);
    EXPECT_TRUE (processor.suspendedWhileLoading);
    EXPECT_FALSE (processor.fadedOutBeforeLoading);
    EXPECT_EQ (processor.getNumQueuedJobs(), 0);
}

TEST (ProcessorPresets, folderMissingFileOrEmptyPathLoadsNothing)
{
    const auto folder = tovi::test::makeTemporaryFolder ("notAFile");

    // An existing folder, a missing file and a default File are all refused before anything
    // changes, so even the fresh flag stays set. A file that exists but cannot be read is treated
    // differently, see damagedStateFileOnlyClearsTheFreshFlag.
    for (const auto& file : {folder, folder.getChildFile ("missing.Tovi3Preset"), juce::File()})
    {
        TestProcessor processor;
        MessageCounter loaded (processor.getStateLoadedBroadcaster());
        EXPECT_FALSE (processor.loadStateFile (file, true));

        EXPECT_EQ (processor.loadCalls, 0);
        EXPECT_EQ (loaded.dispatch(), 0);
        EXPECT_EQ (processor.getNumQueuedJobs(), 0);
        EXPECT_TRUE (processor.isStateFresh());
    }
}

TEST (ProcessorPresets, folderMissingFileOrEmptyPathNeverSuspends)
{
    // While the test holds suspensions back, a load that tried to suspend would wait, and the
    // loader would not return.
    const auto folder = tovi::test::makeTemporaryFolder ("notAFile");
    TestProcessor processor;
    juce::WaitableEvent returned;
    // Declared outside the block so that the join comes after the suspensions are released. A
    // loader that did wait is then set free, and the test fails instead of hanging.
    std::thread loader;
    bool loaderReturned = false;

    {
        const auto suspensionsHeldBack = processor.holdBackSuspensions();
        loader = std::thread (
            [&]
            {
                for (const auto& file : {folder, folder.getChildFile ("missing.Tovi3Preset"), juce::File()})
                    processor.loadStateFile (file, true);

                returned.signal();
            });

        // Waits at most 10 seconds. The result is kept for later because an ASSERT here would
        // leave the test with the thread still joinable, and destroying such a std::thread ends
        // the program.
        loaderReturned = returned.wait (10000);
    }

    loader.join();

    EXPECT_TRUE (loaderReturned);
    EXPECT_FALSE (processor.isProcessingSuspended());
    EXPECT_EQ (processor.getSuspendCount(), 0);
}

TEST (ProcessorPresets, damagedStateFileOnlyClearsTheFreshFlag)
{
    const auto file = tovi::test::makeTemporaryFolder ("damaged").getChildFile ("Broken.Tovi3Preset");
    // These four bytes spell the root name of a chunk without the zero byte that ends it or the
    // counts that follow, so the reader runs out of data.
    ASSERT_TRUE (file.replaceWithText ("Data"));

    TestProcessor processor;
    MessageCounter loaded (processor.getStateLoadedBroadcaster());
    bool applied = true;
    std::thread loader ([&] { applied = processor.loadStateFile (file, true); });
    loader.join();

    EXPECT_FALSE (applied);
    EXPECT_FALSE (processor.isStateFresh());
    EXPECT_EQ (processor.loadCalls, 0);
    EXPECT_EQ (loaded.dispatch(), 1);
}

//==============================================================================
TEST (ProcessorPresets, switchingTwiceReturnsToTheFirstStateAndSide)
{
    TestProcessor processor;
    processor.gain->setValueNotifyingHost (0.2f);
    processor.setActivePreset ("kept");

    // With an empty slot the first switch stores the state there and reloads it.
    processor.switchAB();
    EXPECT_FALSE (processor.isStateAActive());
    EXPECT_FALSE (processor.getAlternateState().isEmpty());
    EXPECT_NEAR (valueOf (processor.gain), 0.2f, 1.0e-6f);

    // The sides now differ: 0.7 is live and 0.2 lies in the slot. A switch exchanges them, so the
    // second one brings back 0.2 on side A and the third 0.7 on the other side.
    processor.gain->setValueNotifyingHost (0.7f);
    processor.switchAB();
    EXPECT_TRUE (processor.isStateAActive());
    EXPECT_NEAR (valueOf (processor.gain), 0.2f, 1.0e-6f);

    processor.switchAB();
    EXPECT_FALSE (processor.isStateAActive());
    EXPECT_NEAR (valueOf (processor.gain), 0.7f, 1.0e-6f);

    EXPECT_EQ (processor.getActivePreset(), "kept");
    EXPECT_EQ (processor.getSuspendCount(), 0);
    EXPECT_FALSE (processor.isProcessingSuspended());
}

TEST (ProcessorPresets, defaultStateIsLoadedAsAPresetAndClearsTheActivePreset)
{
    TestProcessor processor;
    processor.gain->setValueNotifyingHost (0.3f);
    processor.storeDefaultState();

    processor.gain->setValueNotifyingHost (0.8f);
    processor.setActivePreset ("Factory Presets/Hall.Tovi3Preset");
    processor.restoreDefaultState();

    EXPECT_NEAR (valueOf (processor.gain), 0.3f, 1.0e-6f);
    EXPECT_TRUE (processor.lastLoadWasPresetLoad);
    EXPECT_EQ (processor.getActivePreset(), "");
    EXPECT_EQ (processor.getSuspendCount(), 0);
}

TEST (ProcessorPresets, withoutADefaultStateOnlyTheActivePresetIsCleared)
{
    TestProcessor processor;
    processor.setActivePreset ("Mine.Tovi3Preset");
    MessageCounter presetChanges (processor.getActivePresetBroadcaster());

    processor.restoreDefaultState();

    EXPECT_EQ (processor.loadCalls, 0);
    EXPECT_EQ (processor.getActivePreset(), "");
    EXPECT_EQ (presetChanges.dispatch(), 1);
}

TEST (ProcessorPresets, settingTheSameActivePresetAgainChangesNothing)
{
    TestProcessor processor;
    MessageCounter presetChanges (processor.getActivePresetBroadcaster());

    // The totals run 1, 1, 2: the repeated "A" is recognised as no change and sends nothing, while
    // "B" does.
    processor.setActivePreset ("A");
    EXPECT_EQ (presetChanges.dispatch(), 1);
    processor.setActivePreset ("A");
    EXPECT_EQ (presetChanges.dispatch(), 1);
    processor.setActivePreset ("B");
    EXPECT_EQ (presetChanges.dispatch(), 2);
    EXPECT_EQ (processor.getActivePreset(), "B");
}

TEST (ProcessorPresets, versionTextInTheVst2Wrapper)
{
    // The AudioProcessor constructor takes its wrapper type from this setting, so it must be made
    // before construction. It is put back afterwards, or processors built later on this thread
    // would take the VST type too.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_VST);
    TestProcessor processor;
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);

    EXPECT_EQ (processor.getVersionText(), "v1.1.038 R VST 64i  plugin J v7.0.5");
}

TEST (ProcessorPresets, versionTextNamesTheWrapperBetweenReleaseAndBits)
{
    // The wrapper's short name stands between "R" and "64i". Undefined and LV2 add no name, so
    // both expect the same text with a single space there; VST has its own test above.
    const std::pair<juce::AudioProcessor::WrapperType, const char*> cases[] = {
        {juce::AudioProcessor::wrapperType_Undefined, "v1.1.038 R 64i  plugin J v7.0.5"},
        {juce::AudioProcessor::wrapperType_VST3, "v1.1.038 R VST3 64i  plugin J v7.0.5"},
        {juce::AudioProcessor::wrapperType_AudioUnit, "v1.1.038 R AU 64i  plugin J v7.0.5"},
        {juce::AudioProcessor::wrapperType_AudioUnitv3, "v1.1.038 R AU3 64i  plugin J v7.0.5"},
        {juce::AudioProcessor::wrapperType_AAX, "v1.1.038 R AAX 64i  plugin J v7.0.5"},
        {juce::AudioProcessor::wrapperType_Standalone, "v1.1.038 R StandAlone 64i  plugin J v7.0.5"},
        {juce::AudioProcessor::wrapperType_Unity, "v1.1.038 R Unity 64i  plugin J v7.0.5"},
        {juce::AudioProcessor::wrapperType_LV2, "v1.1.038 R 64i  plugin J v7.0.5"},
    };

    for (const auto& [wrapper, expected] : cases)
    {
        juce::AudioProcessor::setTypeOfNextNewPlugin (wrapper);
        TestProcessor processor;
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);

        EXPECT_EQ (processor.getVersionText(), expected);
    }
}

//==============================================================================
namespace
{
/** RFC 1321's test digests of the entry data used below. */
const juce::String md5OfEmpty = "d41d8cd98f00b204e9800998ecf8427e";
const juce::String md5OfA = "0cc175b9c0f1b6a831c399e269772661";
const juce::String md5OfAbc = "900150983cd24fb0d6963f7d28e17f72";
const juce::String md5OfMessageDigest = "f96b697d7cb7938d525a2f31aaf161d0";

// A product with three factory presets whose home, properties and preset folder lie in a temporary
// folder. Tests change entries before a scan to stand for a different preset list.
struct FactoryProduct : public TestProcessor
{
    FactoryProduct()
    {
        // Assigned in the constructor body, when pluginProperties has been built. While properties
        // is null, a scan remembers the extension and creates no folder.
        properties = &pluginProperties;
        entries.add ({"Hall #large", juce::MemoryBlock ("abc", 3)});
        entries.add ({"Plate #small", juce::MemoryBlock ("a", 1)});
        entries.add ({"Empty", {}});
    }

    juce::Array<FactoryPreset> getFactoryPresetNames() override { return entries; }

    void scan() { scanPresetFolder (folder, "Tovi3Preset", true); }

    juce::String storedHash() { return pluginProperties.propertiesFile->getValue ("FactoryPresetHash"); }

    juce::File factoryFile (const juce::String& name) const
    {
        return folder.getChildFile ("Factory Presets").getChildFile (name + ".Tovi3Preset");
    }

    // Must stay ahead of pluginProperties and folder: members are initialised in the order of
    // declaration, and both are built from this path.
    juce::File home = tovi::test::makeTemporaryFolder ("home");
    VantLib::PluginProperties pluginProperties{"Tovi3", "Kelvarn", home.getFullPathName(), true};
    juce::File folder = home.getChildFile ("Tovi3 Presets");
    juce::Array<FactoryPreset> entries;
};

// Gives an empty string for a missing file as well as for an empty one, so tests for empty presets
// check existsAsFile and getSize.
juce::String contentOf (const juce::File& file)
{
    return file.loadFileAsString();
}
} // namespace

TEST (ProcessorFactoryPresets, everyEntryIsWrittenWithAnEmptyDefaultAndItsDigestIsStored)
{
    FactoryProduct product;
    product.scan();

    EXPECT_EQ (product.getPresetFolder(), product.folder);
    EXPECT_EQ (product.getPresetFileExtension(), "Tovi3Preset");
    EXPECT_EQ (contentOf (product.factoryFile ("Hall #large")), "abc");
    EXPECT_EQ (contentOf (product.factoryFile ("Plate #small")), "a");
    ASSERT_TRUE (product.factoryFile ("Empty").existsAsFile());
    EXPECT_EQ (product.factoryFile ("Empty").getSize(), 0);
    ASSERT_TRUE (product.factoryFile ("Default").existsAsFile());
    EXPECT_EQ (product.factoryFile ("Default").getSize(), 0);

    // Three digests of 32 characters in the order of the entries. The Default file is written in
    // addition to the entries and has no share in the string.
    EXPECT_EQ (product.storedHash(), md5OfAbc + md5OfA + md5OfEmpty);

    juce::Array<juce::File> written;
    product.folder.getChildFile ("Factory Presets").findChildFiles (written, juce::File::findFiles, true);
    EXPECT_EQ (written.size(), 4);
}

TEST (ProcessorFactoryPresets, unchangedListOnlyWritesWhatIsMissingAndKeepsUserEdits)
{
    FactoryProduct product;
    product.scan();

    ASSERT_TRUE (product.factoryFile ("Hall #large").deleteFile());
    ASSERT_TRUE (product.factoryFile ("Plate #small").replaceWithText ("edited by the user"));

    // Dated far back, so that any rewrite of a file that is still there shows.
    const juce::Time longAgo (2001, 0, 1, 12, 0);
    const juce::StringArray kept ("Plate #small", "Empty", "Default");

    for (const auto& name : kept)
        ASSERT_TRUE (product.factoryFile (name).setLastModificationTime (longAgo)) << name;

    // The digests match the stored string, so this scan just fills gaps: Hall is written again,
    // while the edited Plate and the dated files are left as they are.
    product.scan();

    EXPECT_EQ (contentOf (product.factoryFile ("Hall #large")), "abc");
    EXPECT_EQ (contentOf (product.factoryFile ("Plate #small")), "edited by the user");

    for (const auto& name : kept)
        EXPECT_EQ (product.factoryFile (name).getLastModificationTime(), longAgo) << name;
}

TEST (ProcessorFactoryPresets, changedListReplacesUnchangedFactoryFilesAndKeepsEveryOtherFile)
{
    FactoryProduct product;
    product.scan();

    const auto factoryFolder = product.folder.getChildFile ("Factory Presets");
    const auto userFile = factoryFolder.getChildFile ("Mine.Tovi3Preset");
    const auto userFileInSubFolder = factoryFolder.getChildFile ("Sub/Mine too.Tovi3Preset");
    // Stored digests tell which files are still untouched factory presets. This copy will hold the
    // old bytes of Hall, so it goes although its name and folder are not those of an entry; files
    // with other contents stay.
    const auto copyOfAFactoryFile = factoryFolder.getChildFile ("Sub/Hall copy.Tovi3Preset");
    ASSERT_TRUE (userFile.replaceWithText ("user preset"));
    ASSERT_TRUE (userFileInSubFolder.getParentDirectory().createDirectory());
    ASSERT_TRUE (userFileInSubFolder.replaceWithText ("another user preset"));
    ASSERT_TRUE (copyOfAFactoryFile.replaceWithText ("abc"));
    ASSERT_TRUE (product.factoryFile ("Plate #small").replaceWithText ("edited by the user"));

    // Entry 0 is "Hall #large". Its new 14 bytes change the first digest in the string, and this
    // difference starts the replacement of old files.
    product.entries.getReference (0).data = juce::MemoryBlock ("message digest", 14);
    product.scan();

    EXPECT_EQ (product.storedHash(), md5OfMessageDigest + md5OfA + md5OfEmpty);
    EXPECT_EQ (contentOf (product.factoryFile ("Hall #large")), "message digest");
    EXPECT_EQ (contentOf (product.factoryFile ("Plate #small")), "edited by the user");
    EXPECT_EQ (contentOf (userFile), "user preset");
    EXPECT_EQ (contentOf (userFileInSubFolder), "another user preset");
    EXPECT_FALSE (copyOfAFactoryFile.exists()); // byte for byte the old factory preset
    EXPECT_TRUE (product.factoryFile ("Default").existsAsFile());
    EXPECT_EQ (product.factoryFile ("Default").getSize(), 0);
}

TEST (ProcessorFactoryPresets, removedEntriesCountInTheDigestButAreNotWritten)
{
    FactoryProduct product;
    // The prefix keeps the entry from being written, under its full name or without the prefix,
    // but its digest still comes fourth in the stored string.
    product.entries.add ({"remove__Old Hall", juce::MemoryBlock ("a", 1)});
    product.scan();

    EXPECT_EQ (product.storedHash(), md5OfAbc + md5OfA + md5OfEmpty + md5OfA);
    EXPECT_FALSE (product.factoryFile ("remove__Old Hall").exists());
    EXPECT_FALSE (product.factoryFile ("Old Hall").exists());
}

TEST (ProcessorFactoryPresets, withoutPropertiesOnlyTheExtensionIsRemembered)
{
    FactoryProduct product;
    product.properties = nullptr;
    product.scan();

    EXPECT_EQ (product.getPresetFileExtension(), "Tovi3Preset");
    EXPECT_EQ (product.getPresetFolder(), juce::File());
    EXPECT_FALSE (product.folder.exists());
}

TEST (ProcessorFactoryPresets, aFileWhereTheFolderShouldBeStopsTheScan)
{
    FactoryProduct product;
    ASSERT_TRUE (product.folder.replaceWithText ("not a folder"));
    product.scan();

    EXPECT_EQ (product.getPresetFolder(), product.folder);
    // The folder's path is already remembered when the scan stops, but no digest is stored, so
    // nothing marks the presets as written.
    EXPECT_EQ (product.storedHash(), "");
}

TEST (ProcessorFactoryPresets, entriesWhoseNameIsNoPlainFileNameAreNeverWritten)
{
    // Refused are separators of both kinds, ".." even inside a name, control characters and an
    // empty name. Used as given, "../Escaped" would land one folder above Factory Presets.
    const juce::StringArray refused{"../Escaped",
                                    "Sub/Hall",
                                    "/tmp/Absolute",
                                    "Back\\slash",
                                    "Two..Dots",
                                    "Line\nBreak",
                                    juce::String ("Bell") + juce::String::charToString (7),
                                    juce::String ("Delete") + juce::String::charToString (0x7f),
                                    ""};

    FactoryProduct product;
    product.entries.clear();

    for (const auto& name : refused)
        product.entries.add ({name, juce::MemoryBlock ("abc", 3)});

    product.entries.add ({"Strings #retro #large #pure #music #instr  #voc", juce::MemoryBlock ("a", 1)});
    product.entries.add ({"Nonlinear Verb #nonlinear #effect #drum ", juce::MemoryBlock ("a", 1)});
    product.entries.add ({"Guitar Reverse + Modulation #effect #reverse", juce::MemoryBlock ("a", 1)});
    product.entries.add ({"Vocal Space Robot (use Time-Parameter) #effect", juce::MemoryBlock ("a", 1)});
    product.scan();

    juce::Array<juce::File> written;
    // Searching from home instead of the factory folder also finds a file that landed beside it;
    // its relative path would then spoil the comparison.
    product.home.findChildFiles (written, juce::File::findFiles, true, "*.Tovi3Preset");
    juce::StringArray names;

    for (const auto& file : written)
        names.add (file.getRelativePathFrom (product.folder.getChildFile ("Factory Presets")));

    names.sort (false);
    EXPECT_EQ (names.joinIntoString ("|"), "Default.Tovi3Preset|"
                                           "Guitar Reverse + Modulation #effect #reverse.Tovi3Preset|"
                                           "Nonlinear Verb #nonlinear #effect #drum .Tovi3Preset|"
                                           "Strings #retro #large #pure #music #instr  #voc.Tovi3Preset|"
                                           "Vocal Space Robot (use Time-Parameter) #effect.Tovi3Preset");
    EXPECT_FALSE (juce::File ("/tmp/Absolute.Tovi3Preset").exists());
}
