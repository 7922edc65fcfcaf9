/*
 * Checks where the settings file is found or created, when it is written, and how values and value
 * trees survive the trip to disk. Each test but one builds its own temporary home, puts files in
 * some of the three possible places, opens the properties and looks at which place was chosen.
 * Changes wait in memory until the properties are destroyed, so inner scopes and temporaries in
 * these tests decide when the file is written. The later tests feed in damaged files and
 * implausible tree texts, which must give empty results.
 */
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

    // A file in preferred is used before one in legacy, and fresh is created when none of the
    // three exists. Legacy and fresh share the data folder, but legacy has no folder of its own
    // for the product.
    juce::File preferred, legacy, fresh;
};

// Writes the XML by hand, so the file has no "Touch_" entry and a later one must come from the
// code under test. The assertion leaves only this helper when it fails; the calling test goes on.
void writePropertiesFile (const juce::File& file, const juce::String& key, const juce::String& value)
{
    file.getParentDirectory().createDirectory();
    juce::XmlElement root ("PROPERTIES");
    auto* entry = root.createNewChildElement ("VALUE");
    entry->setAttribute ("name", key);
    entry->setAttribute ("val", value);
    ASSERT_TRUE (root.writeTo (file));
}

// The caller controls the lifetime: destroying the result writes the pending changes, unless
// doNotSave is set.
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
    // The properties are still open, so the file was written during construction and not on
    // destruction.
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
    // A folder now has the exact path of the settings file. A plain test for existence would
    // accept it, so the choice must ask for a file.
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
        // With saving switched off the new file cannot be created, which leads to the preferred
        // path. The value set below is then dropped on destruction and no file appears in either
        // place.
        auto properties = open (home, true);
        EXPECT_EQ (properties->propertiesFile->getFile(), places.preferred);
        properties->propertiesFile->setValue ("ScaleFactor", 2.0);
    }

    EXPECT_FALSE (places.fresh.exists());
    EXPECT_FALSE (places.preferred.exists()) << "saving is switched off";
}

TEST (PluginProperties, homeFolderTildeIsTheRunningUsersHome)
{
    // "~" stands for the real user's folders, so the expected path comes from the environment and
    // XDG_DATA_HOME must be set for this test. The separate product name keeps its file apart from
    // the Tovi3 ones.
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

    // Declared after the properties, the counter is destroyed before them, so it must be removed
    // as a listener first or they would keep a pointer to a dead object.
    struct Counter : juce::ChangeListener
    {
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
        int count = 0;
    } counter;

    properties->addChangeListener (&counter);
    properties->propertiesFile->setValue ("ScaleFactor", 1.5);

    // Change messages are delivered later by the message loop, so it has to run for up to two
    // seconds. Several changes may arrive as one message, hence "more than 0" and not an exact
    // count.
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
    // JUCE writes a memory block as its byte count, a dot and the encoded data, so the dot shows
    // that this form was used.
    EXPECT_TRUE (properties->propertiesFile->getValue ("PanelLayout").containsChar ('.'));

    // An invalid tree can be stored, and reading it back gives the same result as a key that was
    // never set.
    properties->setValueTree ("Empty", {});
    EXPECT_FALSE (properties->getValueTree ("Empty").isValid());
    EXPECT_FALSE (properties->getValueTree ("Absent").isValid());

    properties->propertiesFile->setValue ("NotBase64", "plain text");
    EXPECT_FALSE (properties->getValueTree ("NotBase64").isValid());
}

namespace
{
// Opens a second, short-lived PropertiesFile, so the value comes from the disk and not from the
// memory of the object under test. A missing key gives an empty string, which the tests use to
// show absence.
juce::String readFromDisk (const juce::File& file, const juce::String& key)
{
    juce::PropertiesFile::Options options;
    options.ignoreCaseOfKeyNames = true;
    return juce::PropertiesFile (file, options).getValue (key);
}

// Mixes a bool, an int, a double, text beyond ASCII, a nested child and an int64 of 2^40, which
// does not fit in 32 bits. A type lost or cut short in storage makes the comparison fail.
juce::ValueTree makeLayout()
{
    juce::ValueTree layout ("PanelLayout");
    layout.setProperty ("EqualizerVisible", true, nullptr);
    layout.setProperty ("Height", 412, nullptr);
    layout.setProperty ("Ratio", 0.375, nullptr);
    // The literal is split because a \x escape takes in every hex digit that follows, and the "e"
    // would be read as part of \x9f.
    layout.setProperty ("Name",
                        juce::String (juce::CharPointer_UTF8 ("Gr\xc3\xb6\xc3\x9f"
                                                              "e")),
                        nullptr);
    juce::ValueTree child ("Panel");
    child.setProperty ("Id", juce::int64 (1) << 40, nullptr);
    layout.appendChild (child, nullptr);
    return layout;
}
} // namespace

TEST (PluginProperties, newPlaceThatCannotBeCreatedGivesThePreferredPlaceWrittenOnlyByLaterSaves)
{
    const auto home = tovi::test::makeTemporaryFolder ("home");
    const Places places (home);
    // A plain file now sits where the company folder belongs, so the folders below it cannot be
    // made and creating the new file fails even though saving is allowed.
    ASSERT_TRUE (home.getChildFile (".local/share/Kelvarn").create().wasOk()); // a file, not a folder

    {
        auto properties = open (home);

        EXPECT_EQ (properties->propertiesFile->getFile(), places.preferred);
        // The fallback only picks the path. The file appears once a changed value is saved, here
        // by the destruction at the end of this scope.
        EXPECT_FALSE (places.preferred.exists());
        EXPECT_FALSE (properties->propertiesFile->containsKey ("Touch_"));

        properties->propertiesFile->setValue ("ScaleFactor", 1.5);
    }

    EXPECT_EQ (readFromDisk (places.preferred, "ScaleFactor"), "1.5");
    EXPECT_EQ (readFromDisk (places.preferred, "Touch_"), "");
}

TEST (PluginProperties, fileIsJuceXmlWithOneValueElementPerKey)
{
    const auto home = tovi::test::makeTemporaryFolder ("home");
    // The temporary is destroyed at the end of this statement, which saves the value before the
    // file is parsed below.
    open (home)->propertiesFile->setValue ("ImpulseLibraryPath", "/my/impulses");

    const auto xml = juce::parseXML (Places (home).fresh);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "PROPERTIES");

    juce::StringArray entries;

    for (auto* element : xml->getChildIterator())
    {
        EXPECT_EQ (element->getTagName(), "VALUE");
        entries.add (element->getStringAttribute ("name") + "=" + element->getStringAttribute ("val"));
    }

    // Sorting makes the check independent of the order in the file. The joined text also fails if
    // there is an extra entry besides the value and the "Touch_" mark from creation.
    entries.sort (false);
    EXPECT_EQ (entries.joinIntoString (";"), "ImpulseLibraryPath=/my/impulses;Touch_=1");
}

TEST (PluginProperties, damagedFileDoesNotCrashAndIsKeptAsideWhenReplaced)
{
    const auto home = tovi::test::makeTemporaryFolder ("home");
    const Places places (home);
    ASSERT_TRUE (places.fresh.getParentDirectory().createDirectory());
    // The text stops inside the VALUE element, so it is not valid XML. The path in it is not
    // recovered, although it is readable by eye.
    ASSERT_TRUE (
        places.fresh.replaceWithText ("<PROPERTIES><VALUE name=\"ImpulseLibraryPath\" val=\"/mine\""));

    {
        auto properties = open (home);
        EXPECT_EQ (properties->propertiesFile->getFile(), places.fresh);
        EXPECT_TRUE (properties->propertiesFile->wasUnreadable());
        EXPECT_EQ (properties->propertiesFile->getValue ("ImpulseLibraryPath"), "");
        // A changed value forces a save over the damaged file, and this is when the old content
        // must be kept in the ".damaged" file beside it.
        properties->propertiesFile->setValue ("ScaleFactor", 1.5);
    }

    EXPECT_EQ (readFromDisk (places.fresh, "ScaleFactor"), "1.5");
    EXPECT_TRUE (
        places.fresh.getSiblingFile ("Tovi3.settings.damaged").loadFileAsString().contains ("/mine"));
}

TEST (PluginProperties, treeIsStoredAsTheBase64TextOfItsStreamAndReadBackFromTheFile)
{
    const auto home = tovi::test::makeTemporaryFolder ("home");
    const auto layout = makeLayout();

    open (home)->setValueTree ("PanelLayout", layout);

    juce::MemoryOutputStream stream;
    layout.writeToStream (stream);
    // The stored text must match JUCE's own encoding of the tree's stream character for character,
    // so another way of encoding fails even if it can be read back.
    EXPECT_EQ (readFromDisk (Places (home).fresh, "PanelLayout"), stream.getMemoryBlock().toBase64Encoding());
    // A new object has to load the file again, so the tree cannot come from memory. The lower-case
    // key checks that letter case is ignored for trees too.
    EXPECT_TRUE (open (home)->getValueTree ("panellayout").isEquivalentTo (layout));
}

TEST (PluginProperties, implausibleTreeTextGivesAnInvalidTreeWithoutReservingWhatItClaims)
{
    const auto home = tovi::test::makeTemporaryFolder ("home");
    auto properties = open (home);

    juce::MemoryOutputStream stream;
    makeLayout().writeToStream (stream);
    const auto valid = stream.getMemoryBlock().toBase64Encoding();

    // Type "P", no properties, then a child count of 2^31 - 1 (JUCE's compressed int: size byte 4).
    const char claimsManyChildren[] = {'P', 0, 0, 4, '\xff', '\xff', '\xff', '\x7f'};

    // The number before the dot claims how many bytes follow, and it must be checked before memory
    // is reserved. "1000.ABCD" claims 1000 bytes, while four characters of 6 bits carry only 3.
    // The text cut short keeps its full count but lacks the last 5 characters. In the last entry
    // the byte count is right, so it passes that check and must be refused for the child count
    // inside the tree data.
    const std::pair<const char*, juce::String> texts[] = {
        {"no count", ".abcdef"},
        {"negative count", "-1.abcdef"},
        {"zero bytes", "0."},
        {"count larger than the text", "1000.ABCD"},
        {"count far beyond memory", "2000000000.ABCD"},
        {"count above the limit", juce::String (PluginProperties::maxValueTreeBytes + 1) + "."},
        {"cut short", valid.dropLastCharacters (5)},
        {"claims many children",
         juce::MemoryBlock (claimsManyChildren, sizeof (claimsManyChildren)).toBase64Encoding()},
    };

    for (const auto& [name, text] : texts)
    {
        // The name serves as both the key and the failure message, so each text has its own entry.
        properties->propertiesFile->setValue (name, text);
        EXPECT_FALSE (properties->getValueTree (name).isValid()) << name;
    }
}
