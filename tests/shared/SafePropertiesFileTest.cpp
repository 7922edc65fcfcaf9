/*
 * Checks a properties file class that writes the XML form plain JUCE reads and protects what is
 * already on disk. The tests take a path in a fresh temporary folder, change values, and let them
 * be saved by an explicit call, by the timer or by the destructor. Where the content matters, they
 * read it back, often with a plain juce::PropertiesFile as an independent reader. A file that
 * cannot be parsed is kept under another name before a save replaces it, and a failed write leaves
 * both the old file and the unsaved change in place.
 */
#include "shared/SafePropertiesFile.h"
#include "support/FileSizeLimit.h"
#include "support/MessageLoop.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

namespace
{
using VantLib::SafePropertiesFile;

// The class under test and the plain JUCE reader get the same options, so both ignore the letter
// case of keys. The short delay keeps the timer tests quick.
juce::PropertiesFile::Options makeOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = "Test";
    options.filenameSuffix = "settings";
    options.ignoreCaseOfKeyNames = true;
    options.millisecondsBeforeSaving = 100;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    return options;
}

juce::File makeSettingsFile()
{
    // The folder "sub" does not exist yet, so a save has to create it. Its absence later proves
    // that nothing was written.
    return tovi::test::makeTemporaryFolder ("properties").getChildFile ("sub/Test.settings");
}

TEST (SafePropertiesFile, WritesJuceXmlFormThatJuceReadsBack)
{
    const auto file = makeSettingsFile();
    {
        SafePropertiesFile properties (file, makeOptions());
        properties.setValue ("ImpulseLibraryPath", "/some/folder");
        // A value that is itself XML is stored as a child element and not in the "val" attribute,
        // which the checks on "Skin" below rely on.
        properties.setValue ("Appearance", "<Skin name=\"a\"/>");
        properties.setValue ("ScaleFactor", 1.25);
        ASSERT_TRUE (properties.save());
    }

    const auto xml = juce::parseXML (file);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "PROPERTIES");
    ASSERT_EQ (xml->getNumChildElements(), 3);

    for (auto* element : xml->getChildIterator())
        EXPECT_EQ (element->getTagName(), "VALUE");

    const auto* appearance = xml->getChildByAttribute ("name", "Appearance");
    ASSERT_NE (appearance, nullptr);
    ASSERT_NE (appearance->getFirstChildElement(), nullptr);
    EXPECT_EQ (appearance->getFirstChildElement()->getTagName(), "Skin");
    EXPECT_EQ (xml->getChildByAttribute ("name", "ImpulseLibraryPath")->getStringAttribute ("val"),
               "/some/folder");

    juce::PropertiesFile plain (file, makeOptions());
    EXPECT_TRUE (plain.isValidFile());
    EXPECT_EQ (plain.getValue ("impulselibrarypath"), "/some/folder");
    EXPECT_DOUBLE_EQ (plain.getDoubleValue ("ScaleFactor"), 1.25);
    EXPECT_EQ (plain.getXmlValue ("Appearance")->getStringAttribute ("name"), "a");
}

TEST (SafePropertiesFile, ChangeIsSavedShortlyAfterwardsByItsTimer)
{
    const auto file = makeSettingsFile();
    SafePropertiesFile properties (file, makeOptions());

    properties.setValue ("Key", 7);

    // The timer needs the message loop, so the change is still unsaved here. It is written only
    // while messages are pumped.
    EXPECT_TRUE (properties.needsToBeSaved());
    EXPECT_TRUE (tovi::test::pumpMessagesUntil ([&] { return file.existsAsFile(); }, 5000));
    EXPECT_FALSE (properties.needsToBeSaved());
    EXPECT_EQ (juce::PropertiesFile (file, makeOptions()).getIntValue ("Key"), 7);
}

TEST (SafePropertiesFile, PendingChangesAreWrittenWhenDestroyed)
{
    const auto file = makeSettingsFile();
    {
        SafePropertiesFile properties (file, makeOptions());
        // There is no save call and no pumping, so only the destructor can write this value.
        properties.setValue ("Key", "value");
    }

    EXPECT_EQ (juce::PropertiesFile (file, makeOptions()).getValue ("Key"), "value");
}

TEST (SafePropertiesFile, DoNotSaveNeverWrites)
{
    const auto file = makeSettingsFile();
    auto options = makeOptions();
    options.doNotSave = true;
    {
        SafePropertiesFile properties (file, options);
        properties.setValue ("Key", "value");
        // All three ways to save are tried: this call, the timer interval on the next line, and
        // the destructor at the end of the block.
        EXPECT_FALSE (properties.save());
        ASSERT_TRUE (tovi::test::pumpMessagesPastTimerInterval (options.millisecondsBeforeSaving));
    }

    EXPECT_FALSE (file.getParentDirectory().exists());
}

TEST (SafePropertiesFile, DamagedFileStartsEmptyAndIsSetAsideBeforeItIsReplaced)
{
    const auto file = makeSettingsFile();
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    // The text breaks off inside an attribute, so it cannot be parsed although it begins like a
    // proper settings file.
    const juce::String damaged (
        "<?xml version=\"1.0\"?>\n<PROPERTIES>\n  <VALUE name=\"ImpulseLibraryPath\" val=\"/mine");
    ASSERT_TRUE (file.replaceWithText (damaged, false, false, "\n"));

    SafePropertiesFile properties (file, makeOptions());

    EXPECT_TRUE (properties.wasUnreadable());
    EXPECT_EQ (properties.getAllProperties().size(), 0);
    EXPECT_EQ (file.loadFileAsString(), damaged); // opening alone touches nothing

    properties.setValue ("ScaleFactor", 2.0);
    // The first save after a failed load moves the damaged text aside and then writes the new
    // file, which holds only the values set since.
    ASSERT_TRUE (properties.save());

    const auto setAside = properties.getSetAsideFile();
    EXPECT_EQ (setAside, file.getSiblingFile ("Test.settings.damaged"));
    EXPECT_EQ (setAside.loadFileAsString(), damaged);
    EXPECT_DOUBLE_EQ (juce::PropertiesFile (file, makeOptions()).getDoubleValue ("ScaleFactor"), 2.0);

    properties.setValue ("ScaleFactor", 3.0);
    // The file is valid by now, so a second save must not set anything aside again.
    ASSERT_TRUE (properties.save());
    EXPECT_EQ (setAside.loadFileAsString(), damaged); // set aside once, never overwritten
    EXPECT_FALSE (file.getSiblingFile ("Test.settings.damaged2").exists());
}

TEST (SafePropertiesFile, EarlierSetAsideFileIsKept)
{
    const auto file = makeSettingsFile();
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    const auto earlier = file.getSiblingFile ("Test.settings.damaged");
    ASSERT_TRUE (earlier.replaceWithText ("earlier"));
    ASSERT_TRUE (file.replaceWithText ("not xml at all"));

    SafePropertiesFile properties (file, makeOptions());
    properties.setValue ("Key", 1);
    ASSERT_TRUE (properties.save());

    EXPECT_EQ (earlier.loadFileAsString(), "earlier");
    // The usual name is taken, so another must be chosen. The test leaves open which one.
    EXPECT_NE (properties.getSetAsideFile(), earlier);
    EXPECT_EQ (properties.getSetAsideFile().loadFileAsString(), "not xml at all");
}

TEST (SafePropertiesFile, EmptyFileIsNotTreatedAsDamaged)
{
    const auto file = makeSettingsFile();
    // Creates a file of zero bytes, which counts as having no settings yet and not as damage.
    ASSERT_TRUE (file.create().wasOk());

    SafePropertiesFile properties (file, makeOptions());
    properties.setValue ("Key", 1);
    ASSERT_TRUE (properties.save());

    EXPECT_FALSE (properties.wasUnreadable());
    EXPECT_EQ (properties.getSetAsideFile(), juce::File());
    // One file means just the settings: no copy set aside and no temporary file left behind.
    EXPECT_EQ (file.getParentDirectory().getNumberOfChildFiles (juce::File::findFiles), 1);
}

TEST (SafePropertiesFile, FailedWriteKeepsTheOldFileAndTheChangeForTheNextSave)
{
    const auto file = makeSettingsFile();
    {
        SafePropertiesFile first (file, makeOptions());
        // Written by the destructor at the end of the block, so the failing save below has an
        // older file to preserve.
        first.setValue ("Old", "kept");
    }

    SafePropertiesFile properties (file, makeOptions());
    properties.setValue ("Big", juce::String::repeatedString ("x", 100000));
    {
        // The value of 100000 characters cannot fit under this limit, so the write fails partway.
        // The limit ends with the block, which lets the later save succeed.
        tovi::test::ScopedFileSizeLimit limit (1000);
        EXPECT_FALSE (properties.save());
    }

    // A failed save must keep the change marked as unsaved, or saveIfNeeded below would have
    // nothing to write.
    EXPECT_TRUE (properties.needsToBeSaved());
    EXPECT_EQ (juce::PropertiesFile (file, makeOptions()).getValue ("Old"), "kept");

    ASSERT_TRUE (properties.saveIfNeeded());
    EXPECT_EQ (juce::PropertiesFile (file, makeOptions()).getValue ("Big").length(), 100000);
}

TEST (SafePropertiesFile, ChangeMessageIsSentForEveryChange)
{
    SafePropertiesFile properties (makeSettingsFile(), makeOptions());
    int changes = 0;

    struct Counter : juce::ChangeListener
    {
        int& count;
        explicit Counter (int& c)
            : count (c)
        {
        }
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
    } counter (changes);

    properties.addChangeListener (&counter);
    properties.setValue ("Key", 1);

    // JUCE delivers change messages later through the message loop and may merge several into one,
    // so the test pumps and asks for at least one.
    EXPECT_TRUE (tovi::test::pumpMessagesUntil ([&] { return changes > 0; }, 2000));
    // The counter is destroyed before the properties, so it has to be removed first or the
    // broadcaster would keep a pointer to a dead listener.
    properties.removeChangeListener (&counter);
}

} // namespace
