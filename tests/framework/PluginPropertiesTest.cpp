#include "framework/PluginProperties.h"
#include "support/MessageLoop.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <cstdlib>

using VantLib::PluginProperties;

namespace
{
/** The three places of the file for a user with this home folder: "Library/Application Support"
    is the configuration folder here, "Music/Audio Music Apps" the data folder. */
struct Places
{
    explicit Places (const juce::File& home)
        : preferred (home.getChildFile (".config/Kelvarn/Tovi3/Tovi3.settings"))
        , legacy (home.getChildFile (".local/share/Kelvarn/Tovi3.settings"))
        , fresh (home.getChildFile (".local/share/Kelvarn/Tovi3/Tovi3.settings"))
    {
    }

    juce::File preferred, legacy, fresh;
};

void writePropertiesFile (const juce::File& file, const juce::String& key, const juce::String& value)
{
    file.getParentDirectory().createDirectory();
    juce::XmlElement root ("PROPERTIES");
    auto* entry = root.createNewChildElement ("VALUE");
    entry->setAttribute ("name", key);
    entry->setAttribute ("val", value);
    ASSERT_TRUE (root.writeTo (file));
}

std::unique_ptr<PluginProperties> open (const juce::File& home, bool doNotSave = false)
{
    return std::make_unique<PluginProperties> ("Tovi3", "Kelvarn", home.getFullPathName(), doNotSave);
}
} // namespace

TEST (PluginProperties, firstRunCreatesTheNewFileAtOnceWithTouch)
{
    const auto home = tovi::test::makeTemporaryFolder ("home");
    const Places places (home);

    auto properties = open (home);

    EXPECT_EQ (properties->propertiesFile->getFile(), places.fresh);
    ASSERT_TRUE (places.fresh.existsAsFile());
    EXPECT_TRUE (places.fresh.loadFileAsString().contains ("Touch_"));
    EXPECT_FALSE (places.preferred.exists());
    EXPECT_FALSE (places.legacy.exists());
}

TEST (PluginProperties, preferredFileWinsOverTheOthers)
{
    const auto home = tovi::test::makeTemporaryFolder ("home");
    const Places places (home);
    writePropertiesFile (places.preferred, "Where", "preferred");
    writePropertiesFile (places.legacy, "Where", "legacy");

    auto properties = open (home);

    EXPECT_EQ (properties->propertiesFile->getFile(), places.preferred);
    EXPECT_EQ (properties->propertiesFile->getValue ("Where"), "preferred");
    EXPECT_FALSE (places.fresh.exists());
}

TEST (PluginProperties, lonelyLegacyFileIsUsedAsItIs)
{
    const auto home = tovi::test::makeTemporaryFolder ("home");
    const Places places (home);
    writePropertiesFile (places.legacy, "Where", "legacy");

    {
        auto properties = open (home);
        EXPECT_EQ (properties->propertiesFile->getFile(), places.legacy);
        EXPECT_EQ (properties->propertiesFile->getValue ("Where"), "legacy");
    }

    EXPECT_FALSE (places.fresh.exists());
    EXPECT_FALSE (places.legacy.loadFileAsString().contains ("Touch_"));
}

TEST (PluginProperties, existingNewFileIsUsedWithoutTouchingIt)
{
    const auto home = tovi::test::makeTemporaryFolder ("home");
    const Places places (home);
    writePropertiesFile (places.fresh, "Where", "fresh");

    {
        auto properties = open (home);
        EXPECT_EQ (properties->propertiesFile->getFile(), places.fresh);
    }

    EXPECT_FALSE (places.fresh.loadFileAsString().contains ("Touch_"));
}

TEST (PluginProperties, folderWhereAFileShouldBeDoesNotCount)
{
    const auto home = tovi::test::makeTemporaryFolder ("home");
    const Places places (home);
    places.preferred.createDirectory();
    writePropertiesFile (places.legacy, "Where", "legacy");

    auto properties = open (home);

    EXPECT_EQ (properties->propertiesFile->getFile(), places.legacy);
}

TEST (PluginProperties, unwritableNewPlaceFallsBackToThePreferredPlace)
{
    const auto home = tovi::test::makeTemporaryFolder ("home");
    const Places places (home);

    {
        auto properties = open (home, true);
        EXPECT_EQ (properties->propertiesFile->getFile(), places.preferred);
        properties->propertiesFile->setValue ("ScaleFactor", 2.0);
    }

    EXPECT_FALSE (places.fresh.exists());
    EXPECT_FALSE (places.preferred.exists()) << "saving is switched off";
}

TEST (PluginProperties, homeFolderTildeIsTheRunningUsersHome)
{
    auto properties = std::make_unique<PluginProperties> ("TildeTest", "Kelvarn", "~", false);
    const auto dataHome = juce::File (juce::String::fromUTF8 (std::getenv ("XDG_DATA_HOME")));

    EXPECT_EQ (properties->propertiesFile->getFile(),
               dataHome.getChildFile ("Kelvarn/TildeTest/TildeTest.settings"));
    EXPECT_TRUE (properties->propertiesFile->getFile().existsAsFile());
}

TEST (PluginProperties, keysIgnoreLetterCaseAndPendingChangesAreWrittenOnDestruction)
{
    const auto home = tovi::test::makeTemporaryFolder ("home");
    const Places places (home);

    {
        auto properties = open (home);
        properties->propertiesFile->setValue ("ImpulseLibraryPath", "/impulses");
        EXPECT_EQ (properties->propertiesFile->getValue ("impulselibrarypath"), "/impulses");
    }

    EXPECT_TRUE (places.fresh.loadFileAsString().contains ("/impulses"));
}

TEST (PluginProperties, fileChangesAreForwarded)
{
    const auto home = tovi::test::makeTemporaryFolder ("home");
    auto properties = open (home);

    struct Counter : juce::ChangeListener
    {
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
        int count = 0;
    } counter;

    properties->addChangeListener (&counter);
    properties->propertiesFile->setValue ("ScaleFactor", 1.5);

    EXPECT_TRUE (tovi::test::pumpMessagesUntil ([&] { return counter.count > 0; }, 2000));
    properties->removeChangeListener (&counter);
}

TEST (PluginProperties, treesComeBackFromTheirBase64Text)
{
    const auto home = tovi::test::makeTemporaryFolder ("home");
    auto properties = open (home);

    juce::ValueTree layout ("PanelLayout");
    layout.setProperty ("MixPanelOpen", true, nullptr);
    layout.appendChild (juce::ValueTree ("Panel"), nullptr);

    properties->setValueTree ("PanelLayout", layout);
    EXPECT_TRUE (properties->getValueTree ("PanelLayout").isEquivalentTo (layout));
    EXPECT_TRUE (properties->propertiesFile->getValue ("PanelLayout").containsChar ('.'));

    properties->setValueTree ("Empty", {});
    EXPECT_FALSE (properties->getValueTree ("Empty").isValid());
    EXPECT_FALSE (properties->getValueTree ("Absent").isValid());

    properties->propertiesFile->setValue ("NotBase64", "plain text");
    EXPECT_FALSE (properties->getValueTree ("NotBase64").isValid());
}
