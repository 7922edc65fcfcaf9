/*
 * Builds processors over prepared folders and stored properties, and checks the state they are in
 * right after construction. An Installation supplies the folder table and a StoredProperties
 * holder keeps the process-wide properties object alive, so values set through it are there when a
 * processor is built later in the same test. Since that object is shared and counted by reference,
 * the order in which holders come and go decides when it is written to its file and read again.
 * The tests cover the content library, the user impulse folder, the panel layout, the reference
 * count, the saved state and the preset folder.
 */
#include "reverb/ReverbTestSupport.h"

#include "reverb/PanelLayout.h"
#include "support/FileOpenCounter.h"

#include <gtest/gtest.h>

using tovi::test::Installation;
using tovi::test::ReverbUnderTest;
using Properties = Tovi3AudioProcessor::MyProperties;

namespace
{
/** A reference of the test's own on the process-wide properties, so that values can be stored
    before a processor is built (and it outlives the processors of one test). */
struct StoredProperties
{
    // Both keys are removed because the properties are shared by the whole process: a value left
    // by an earlier test would otherwise decide what the next processor does. Tests store their
    // own values after this.
    StoredProperties()
    {
        for (auto* key : {"ImpulseLibraryPath", "PanelLayout"})
            properties->propertiesFile->removeValue (key);
    }

    juce::String getImpulseLibraryPath() const
    {
        return properties->propertiesFile->getValue ("ImpulseLibraryPath");
    }

    VantLib::SharedPluginProperties<Properties> properties;
};

/** Where the older plug-in's files are, in a folder table. */
juce::File olderSettingsFile (const VantLib::Platform::FolderLocations& folders)
{
    // The path goes through the same folder table that the processor receives, so both look at one
    // place inside the test's installation.
    return folders.translate ("~/Music/Audio Music Apps/Kelvarn/Tovi.settings");
}

juce::File defaultImpulseFolder (const VantLib::Platform::FolderLocations& folders)
{
    return folders.translate ("~/Music/Audio Music Apps/Kelvarn/Tovi Impulses");
}

// Must run before the processor is built, as the file is looked at during construction. A failed
// ASSERT in here leaves only this helper, and the calling test goes on.
void writeOlderSettings (const VantLib::Platform::FolderLocations& folders, const juce::String& impulsePath)
{
    juce::PropertiesFile::Options options;
    options.storageFormat = juce::PropertiesFile::storeAsBinary;
    options.millisecondsBeforeSaving = 0;
    const auto file = olderSettingsFile (folders);
    // The folder has to be there before the file can be written into it.
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    juce::PropertiesFile older (file, options);
    older.setValue ("DEFAULT_IMPULSE_PATH", impulsePath);
    // With a delay of 0 setValue already writes the file, but it reports no result. The explicit
    // save tells whether writing works.
    ASSERT_TRUE (older.save());
}
} // namespace

//==============================================================================
TEST (ProcessorConstruction, installedLibraryLoadsTheDefaultImpulseAsTrueStereoWithoutAnyMessage)
{
    Installation installation;
    installation.installLibrary();
    ReverbUnderTest processor (installation.folders);

    EXPECT_EQ (processor.getContentLibraryFolder(), installation.getLibraryFolder().getFullPathName());
    EXPECT_TRUE (processor.getMessages().getLines().isEmpty());
    EXPECT_TRUE (processor.getErrors().getLines().isEmpty());

    auto& mainData = processor.getMainData();
    // The arrangement is filled although prepareLikeHost was never called: loading the default
    // impulse belongs to construction.
    EXPECT_EQ (mainData.getArrangement().getDistinctFilePaths(),
               juce::StringArray (installation.getDefaultImpulse().getFullPathName()));
    EXPECT_EQ (mainData.getArrangement().getNumChannels(), 4);
    EXPECT_EQ (mainData.getParameters().getInt ("DirectImpulseMode", 0), 1);
    // Four file channels go with layout code 4000, one for each pairing of two inputs with two
    // outputs. A processor prepared with a mono input has code 2000 instead.
    EXPECT_EQ (mainData.getParameters().getChannelLayoutCode(), 4000);
}

TEST (ProcessorConstruction, withoutAnInstalledLibraryTheUserIsToldOnceAndNothingIsLoaded)
{
    struct Case
    {
        const char* what;
        // Runs before the processor is built and leaves behind what the installer would have
        // recorded, or part of it. The first case does nothing, so there is no record at all.
        std::function<void (Installation&)> setUp;
    };

    const Case cases[] = {
        {"no installer settings", [] (Installation&) {}},
        {"a folder without Library.Tovi3",
         [] (Installation& i)
         {
             ASSERT_TRUE (i.installFolder.createDirectory());
             // The recorded folder exists but the library folder inside it doesn't, so a check of
             // the recorded path alone wouldn't be enough.
             i.record (i.installFolder.getFullPathName());
         }},
        {"a folder that is gone", [] (Installation& i) { i.record (i.installFolder.getFullPathName()); }},
        {"a relative path", [] (Installation& i) { i.record ("installed/Kelvarn/Tovi3"); }},
        {"Library.Tovi3 as a file",
         [] (Installation& i)
         {
             ASSERT_TRUE (i.installFolder.createDirectory());
             // Makes a plain file where the library folder belongs. A test for mere existence
             // would take it for the library.
             ASSERT_TRUE (i.getLibraryFolder().create());
             i.record (i.installFolder.getFullPathName());
         }},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Installation installation;
        c.setUp (installation);
        ReverbUnderTest processor (installation.folders);

        // Compares the whole list, so a second message, or the same one twice, fails as well.
        EXPECT_EQ (processor.getMessages().getLines(), juce::StringArray (tovi::test::libraryMissing));
        EXPECT_TRUE (processor.getContentLibraryFolder().isEmpty());
        EXPECT_EQ (processor.getMainData().getArrangement().getNumChannels(), 0);

        processor.prepareLikeHost (48000.0, 256);
        const auto input = tovi::test::makeBurst (2, 4 * 256, 2 * 256, 5);
        // Exactly 0, with no tolerance: without an impulse the input has to pass through
        // unchanged, bit for bit.
        EXPECT_EQ (tovi::test::largestDifference (processor.render (input, {256}), input), 0.0f);
        // Still one message after preparing and rendering, so the user isn't told again when the
        // host starts playback.
        EXPECT_EQ (processor.getMessages().getLines().size(), 1);
    }
}

TEST (ProcessorConstruction, libraryWithoutTheDefaultImpulseLoadsNothingAndSaysNothing)
{
    for (const bool asFolder : {false, true})
    {
        Installation installation;
        // The library folder is there but the default impulse is left out, so the library is found
        // and only the loading has nothing to do.
        installation.installLibrary (false);

        if (asFolder)
        {
            // A folder with the impulse's name must be treated like a missing file, not handed to
            // the reader.
            ASSERT_TRUE (installation.getDefaultImpulse().createDirectory());
        }

        ReverbUnderTest processor (installation.folders);

        EXPECT_TRUE (processor.getMessages().getLines().isEmpty());
        EXPECT_EQ (processor.getContentLibraryFolder(), installation.getLibraryFolder().getFullPathName());
        EXPECT_EQ (processor.getMainData().getArrangement().getNumChannels(), 0);
    }
}

//==============================================================================
TEST (ProcessorConstruction, userImpulseFolderIsSettledFromStoredOlderAndDefaultPaths)
{
    // The paths are functions because they depend on the installation, which is made anew for each
    // case. An empty function, written {} in the table, means that there is nothing to store.
    struct Case
    {
        const char* what;
        std::function<juce::String (Installation&)> storedPath;   // what "ImpulseLibraryPath" holds
        std::function<juce::String (Installation&)> olderPath;    // "DEFAULT_IMPULSE_PATH" (none: no file)
        std::function<juce::File (Installation&)> expectedFolder; // the folder stored afterwards
        // Whether the folder is there afterwards. Only the last level of a path is made: "new"
        // lies directly in the home folder and appears, while "gone/deeper" lacks its parent and
        // doesn't, though its path stays stored.
        bool expectCreated;
    };

    const auto home = [] (Installation& i, const char* path) { return i.home.getChildFile (path); };

    const Case cases[] = {
        {"stored folder that exists",
         [&] (Installation& i) { return home (i, "mine").getFullPathName(); },
         {},
         [&] (Installation& i) { return home (i, "mine"); },
         true},
        {"stored folder that is missing is made",
         [&] (Installation& i) { return home (i, "new").getFullPathName(); },
         {},
         [&] (Installation& i) { return home (i, "new"); },
         true},
        {"stored folder below a missing folder is not made",
         [&] (Installation& i) { return home (i, "gone/deeper").getFullPathName(); },
         {},
         [&] (Installation& i) { return home (i, "gone/deeper"); },
         false},
        {"nothing stored, no older file",
         {},
         {},
         [] (Installation& i) { return defaultImpulseFolder (i.folders); },
         true},
        {"nothing stored, older file names a folder",
         {},
         [&] (Installation& i) { return home (i, "older").getFullPathName(); },
         [&] (Installation& i) { return home (i, "older"); },
         true},
        {"nothing stored, older file names a file",
         {},
         [&] (Installation& i) { return home (i, "older.txt").getFullPathName(); },
         [] (Installation& i) { return defaultImpulseFolder (i.folders); },
         true},
        {"nothing stored, older file names a relative path",
         {},
         [] (Installation&) { return juce::String ("older"); },
         [] (Installation& i) { return defaultImpulseFolder (i.folders); },
         true},
        {"a relative stored path counts as none",
         [] (Installation&) { return juce::String ("relative/folder"); },
         {},
         [] (Installation& i) { return defaultImpulseFolder (i.folders); },
         true},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Installation installation;
        // These are made for each case, needed or not, so that the cases differ only in the stored
        // paths.
        ASSERT_TRUE (installation.home.getChildFile ("mine").createDirectory());
        ASSERT_TRUE (installation.home.getChildFile ("older").createDirectory());
        ASSERT_TRUE (installation.home.getChildFile ("older.txt").create());
        // The parent of the default folder must exist, as a folder below a missing one isn't made.
        ASSERT_TRUE (defaultImpulseFolder (installation.folders).getParentDirectory().createDirectory());

        // Has to come before setValue below, because its constructor removes the key.
        StoredProperties stored;

        if (c.storedPath)
            stored.properties->propertiesFile->setValue ("ImpulseLibraryPath", c.storedPath (installation));

        if (c.olderPath)
            writeOlderSettings (installation.folders, c.olderPath (installation));

        // A missing file loads as empty text, so the comparison at the end also fails if the
        // processor writes a settings file where there was none.
        const auto olderBefore = olderSettingsFile (installation.folders).loadFileAsString();
        ReverbUnderTest processor (installation.folders);
        const auto expected = c.expectedFolder (installation);

        // The folder that was settled on is written back. In the last case the stored
        // "relative/folder" is replaced by the full path of the default folder.
        EXPECT_EQ (stored.getImpulseLibraryPath(), expected.getFullPathName());
        EXPECT_EQ (processor.getUserImpulsesDirectory(), expected);
        EXPECT_EQ (processor.getBaseDirectoryPath(), expected.getFullPathName());
        EXPECT_EQ (expected.isDirectory(), c.expectCreated);
        EXPECT_EQ (olderSettingsFile (installation.folders).loadFileAsString(), olderBefore);
    }
}

TEST (ProcessorConstruction, storedImpulseFolderLeavesTheOlderSettingsFileUnopened)
{
    Installation installation;
    // The older file names an existing folder, which would be a valid choice. It is passed over
    // only because a path is already stored.
    writeOlderSettings (installation.folders, installation.home.getFullPathName());
    StoredProperties stored;
    stored.properties->propertiesFile->setValue (
        "ImpulseLibraryPath", installation.home.getChildFile ("missing").getFullPathName());

    // Starts after the older file was written, so the test's own access isn't counted.
    tovi::test::FileOpenCounter opens (olderSettingsFile (installation.folders));
    // Without this a watcher that failed to start would report 0 opens, and the test would pass
    // without proving anything.
    ASSERT_TRUE (opens.isWatching());
    ReverbUnderTest processor (installation.folders);

    EXPECT_EQ (opens.takeCount(), 0);
    EXPECT_TRUE (installation.home.getChildFile ("missing").isDirectory());
}

TEST (ProcessorConstruction, storedPanelLayoutReplacesTheLayoutKeysOnly)
{
    Installation installation;
    StoredProperties stored;
    // Holds two layout keys with values of their own and one foreign key, to show that the
    // processor picks known keys and doesn't copy the whole tree.
    juce::ValueTree layout ("PanelLayout");
    layout.setProperty ("ShowEqPanel", false, nullptr);
    layout.setProperty ("IrBrowserSize", 321, nullptr);
    layout.setProperty ("NotALayoutKey", "kept out", nullptr);
    stored.properties->setValueTree ("PanelLayout", layout);

    ReverbUnderTest processor (installation.folders);
    auto& independent = *processor.getPresetIndependentState();
    const auto tree = independent.getStateCopy();

    // The fallbacks here and in the next line differ from the stored values, true against false
    // and 0 against 321, so a property that is missing can't pass.
    EXPECT_FALSE (independent.getBoolProperty ("ShowEqPanel", true));
    EXPECT_EQ (independent.getInt ("IrBrowserSize", 0), 321);
    EXPECT_FALSE (tree.hasProperty ("NotALayoutKey"));

    // Layout keys that weren't stored must stay absent from the state and not be filled in with
    // defaults.
    for (const auto& key : createDefaultPanelLayout())
    {
        if (key != juce::Identifier ("ShowEqPanel") && key != juce::Identifier ("IrBrowserSize"))
        {
            EXPECT_FALSE (tree.hasProperty (key)) << key.toString();
        }
    }
}

TEST (ProcessorConstruction, panelLayoutThatDoesNotDecodeLeavesTheSettingsAlone)
{
    // The stored text must decode as a whole before anything is applied. Each of these fails to,
    // and the state keeps no properties.
    for (const auto* text : {"", "garbage", "9999999999.AAAA", "12.abc"})
    {
        SCOPED_TRACE (text);
        Installation installation;
        StoredProperties stored;
        stored.properties->propertiesFile->setValue ("PanelLayout", text);

        ReverbUnderTest processor (installation.folders);
        const auto tree = processor.getPresetIndependentState()->getStateCopy();

        EXPECT_EQ (tree.getNumProperties(), 0);
        // The count must be 0 too: setting a property and removing it again would leave an empty
        // tree but still count as a change.
        EXPECT_EQ (processor.getPresetIndependentState()->changeCount.load(), 0);
    }
}

//==============================================================================
TEST (ProcessorConstruction, instancesShareOnePropertiesObjectWhichTheLastOneWritesAndANewOneRereads)
{
    // There is no StoredProperties in this test, since its reference would keep the object alive
    // after the last processor and the file wouldn't be read again.
    Installation installation;
    juce::File propertiesFile;

    {
        auto first = std::make_unique<ReverbUnderTest> (installation.folders);
        auto second = std::make_unique<ReverbUnderTest> (installation.folders);
        auto& shared = first->getProperties();
        propertiesFile = shared.propertiesFile->getFile();

        // Compares addresses, not contents: both processors must use the very same object.
        EXPECT_EQ (&shared, &second->getProperties());
        shared.setImpulseLibraryPath (installation.home.getChildFile ("chosen"));
        EXPECT_EQ (second->getUserImpulsesDirectory(), installation.home.getChildFile ("chosen"));

        first.reset();
        EXPECT_EQ (second->getUserImpulsesDirectory(), installation.home.getChildFile ("chosen"));
        // The temporary counts itself, so 2 means the second processor and this temporary. After
        // the block only the temporary is left, which gives 1.
        EXPECT_EQ (VantLib::SharedPluginProperties<Properties>().getReferenceCount(), 2);
    }

    // The last one gone, the file holds the value; a new instance reads it from there.
    EXPECT_EQ (VantLib::SharedPluginProperties<Properties>().getReferenceCount(), 1);
    EXPECT_TRUE (propertiesFile.loadFileAsString().contains (
        installation.home.getChildFile ("chosen").getFullPathName()));

    // The file is changed while nobody holds the object. A living one would keep its own value in
    // memory and the edit wouldn't show.
    ASSERT_TRUE (propertiesFile.replaceWithText (propertiesFile.loadFileAsString().replace (
        installation.home.getChildFile ("chosen").getFullPathName(),
        installation.home.getChildFile ("edited").getFullPathName())));

    ReverbUnderTest third (installation.folders);
    EXPECT_EQ (third.getUserImpulsesDirectory(), installation.home.getChildFile ("edited"));
}

TEST (ProcessorConstruction, constructionThatThrowsGivesBackItsReferenceOnTheProperties)
{
    // Throws only after its base is complete: base classes are built before members, so the whole
    // processor exists when fail() runs. C++ then destroys the base but doesn't run the destructor
    // of FailingProcessor.
    struct FailingProcessor : public ReverbUnderTest
    {
        explicit FailingProcessor (const VantLib::Platform::FolderLocations& folderTable)
            : ReverbUnderTest (folderTable)
            , afterwards (fail())
        {
        }

        static int fail() { throw std::bad_alloc(); }

        int afterwards;
    };

    Installation installation;
    // Keeps the object alive, so that the count can be compared before and after the failed
    // construction.
    const VantLib::SharedPluginProperties<Properties> held;
    ASSERT_EQ (held.getReferenceCount(), 1);

    EXPECT_THROW (FailingProcessor failing (installation.folders), std::bad_alloc);
    EXPECT_EQ (held.getReferenceCount(), 1);

    ReverbUnderTest working (installation.folders);
    // The held reference and the new processor: a failed construction doesn't hinder the next one.
    EXPECT_EQ (held.getReferenceCount(), 2);
}

TEST (ProcessorConstruction, alternateStateAndFreshStateAreTheSameRightAfterConstruction)
{
    Installation installation;
    installation.installLibrary();
    ReverbUnderTest processor (installation.folders);

    juce::MemoryBlock current;
    processor.getStateInformation (current);

    // Guards the comparison below, which two empty blocks would pass.
    EXPECT_FALSE (processor.getAlternateState().isEmpty());
    EXPECT_EQ (processor.getAlternateState(), current);
}

TEST (ProcessorConstruction, presetsLiveBesideThePropertiesFile)
{
    Installation installation;
    ReverbUnderTest processor (installation.folders);
    // Derived from the properties file in use and not from a fixed path, so the test follows that
    // file wherever it lies.
    const auto expected =
        processor.getProperties().propertiesFile->getFile().getSiblingFile ("Tovi3 Presets");

    EXPECT_EQ (processor.getPresetFolder(), expected);
    EXPECT_EQ (processor.getPresetFileExtension(), "Tovi3Preset");
    EXPECT_TRUE (expected.getChildFile ("Factory Presets").isDirectory());
}
