/*
 * Checks that a client's skin state survives from one store to the next through its properties. A
 * run sets up the client, which restores what was saved, then uses the store and saves the state
 * again. A second store set up from the same properties then shows what came back: presets,
 * selection, changed flag and colours. Damaged, partial or missing states are covered as well, and
 * in those cases whatever the state does not supply stays as it was after set-up.
 */
#include "framework/PluginProperties.h"
#include "skins/SkinClientSetUp.h"
#include "skins/SkinTestSupport.h"

#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

using namespace tovi::test;
using VantLib::PluginProperties;
namespace Ids = VantLib::SkinColourIds;
namespace SkinDb = VantLib::SkinDb;

namespace
{
// Opening the same folder again gives access to what an earlier object saved there.
std::unique_ptr<PluginProperties> openProperties (const juce::File& home)
{
    return std::make_unique<PluginProperties> ("Tovi3", "Kelvarn", home.getFullPathName(), false);
}

/** A processor's life as far as skins go: set up with the store, then save on destruction. */
void runInstance (PluginProperties& properties, const std::function<void (SkinDb::SkinStoreInternal&)>& use)
{
    // The store lives only for this call, so a SkinStore made after it has to get its contents
    // from the properties.
    SkinStore store;
    const auto client = productSkinClient();
    SkinDb::setUpSkinClient (*store, client, properties.propertiesFile.get());
    use (*store);
    // Must come last, while the store still exists and after the use whose results are to be
    // saved. It puts the state into the properties file object; writing that to disk is a separate
    // step.
    SkinDb::saveSkinClientState (*store, client, properties.propertiesFile.get());
}
} // namespace

TEST (SkinStatePersistence, theStateIsSavedUnderAppearanceAsOneLineWithoutDeclaration)
{
    const auto home = makeTemporaryFolder ("home");
    auto properties = openProperties (home);

    // Nothing is done with the store, so the text comes from set-up and saving alone.
    runInstance (*properties, [] (auto&) {});

    const auto text = properties->propertiesFile->getValue ("Appearance");
    EXPECT_TRUE (text.startsWith ("<CurrentState>")) << text.substring (0, 40);
    EXPECT_FALSE (text.containsAnyOf ("\r\n"));
    EXPECT_FALSE (text.contains ("<?xml"));
    // parse returns null for text that is not well-formed XML.
    EXPECT_NE (juce::XmlDocument::parse (text), nullptr);
}

TEST (SkinStatePersistence, aNewStoreAfterEveryHolderIsGoneRestoresColoursPresetsAndSelection)
{
    const auto home = makeTemporaryFolder ("home");
    const auto client = productSkinClient();

    {
        // The block ends the life of these properties before the folder is opened again, so the
        // second half depends on what reached the disk.
        auto properties = openProperties (home);
        runInstance (*properties,
                     [&] (SkinDb::SkinStoreInternal& store)
                     {
                         auto& record = store.getClient (client.clientId);
                         // Selecting comes before the single colours are read, because the preset
                         // would otherwise overwrite those it lists.
                         store.selectPreset (client, "Light Blue", false);
                         store.addPreset (
                             record, makeSkinDocument ({{"Diagram_Marker", "ff0a0b0c", "1", {}}}), "Mine");
                         // Swaps a factory preset for a user preset of the same name, to see which
                         // of the two comes back.
                         store.removePreset (client, "Earth Yellow");
                         store.addPreset (record,
                                          makeSkinDocument ({{"Diagram_Marker", "ff0d0e0f", "1", {}}}),
                                          "Earth Yellow");
                         store.readColours (makeSkinDocument ({{"Diagram_Lines", "ff102030", "1", {}},
                                                               {"FlatDesign__Text", "ff405060", "0", {}}}),
                                            false);
                     });
        // Without this the state might exist only in memory.
        ASSERT_TRUE (properties->propertiesFile->saveIfNeeded());
    }

    auto properties = openProperties (home);
    SkinStore store;
    SkinDb::setUpSkinClient (*store, client, properties->propertiesFile.get());
    auto& record = store->getClient (client.clientId);

    // Factory presets come first, followed by the user's own.
    EXPECT_EQ (presetNamesOf (*store, client),
               (juce::StringArray{"Earth Yellow", "Light Blue", "Shades Of Gray", "Mine"}));

    for (const auto* name : {"Earth Yellow", "Light Blue", "Shades Of Gray"})
        EXPECT_TRUE (store->isFactoryPreset (record, name)) << name;

    EXPECT_FALSE (store->isFactoryPreset (record, "Mine"));
    // The user preset of this name had a single colour, so the count tells the two apart.
    EXPECT_EQ (store->findPreset (record, "Earth Yellow").getChildWithName ("Colours").getNumChildren(), 87)
        << "the factory skin, not the user preset of its name";
    EXPECT_EQ (store->getLastPresetSelected (record), "Light Blue");
    EXPECT_FALSE (store->getWasChanged (record)) << "the selected preset exists";

    // Read after the selection, so it has to win over the selected preset even after the restore.
    EXPECT_EQ (shownColour (*store, Ids::Diagram_Lines), 0xff102030u);
    EXPECT_EQ (shownColour (*store, Ids::FlatDesign__Default_Background), 0xffc5cfeau) << "from Light Blue";
    EXPECT_EQ (shownColour (*store, Ids::FlatDesign__Text), 0xffffffffu)
        << "saved unset: the Standard default";
    // "Mine" was added but never selected, so its ff0a0b0c must not appear.
    EXPECT_EQ (shownColour (*store, Ids::Diagram_Marker), 0xffff0c00u) << "Light Blue's marker";
}

// The transform raises the flag in all three cases before saving. If the selected preset is found
// again the flag comes back lowered, and only the case with "Mine" removed keeps it raised.
TEST (SkinStatePersistence, wasChangedComesBackAsSavedOnlyWhenTheSelectedPresetIsGone)
{
    const struct
    {
        const char* selected;
        bool removeSelected;
        bool wasChanged;
    } cases[] = {{"Mine", false, false}, {"Mine", true, true}, {"Shades Of Gray", false, false}};

    const auto client = productSkinClient();

    for (const auto& c : cases)
    {
        const auto home = makeTemporaryFolder ("home");
        auto properties = openProperties (home);

        runInstance (*properties,
                     [&] (SkinDb::SkinStoreInternal& store)
                     {
                         auto& record = store.getClient (client.clientId);
                         store.addPreset (record, makeSkinDocument ({}), "Mine");
                         store.selectPreset (client, c.selected, false);
                         // Has to follow selectPreset, which clears the flag.
                         store.transformColours (SkinDb::SkinStoreInternal::darker, client);

                         if (c.removeSelected)
                             store.removePreset (client, c.selected);
                     });

        SkinStore store;
        // Uses the same properties object as the run before, so nothing needs to be written to
        // disk.
        SkinDb::setUpSkinClient (*store, client, properties->propertiesFile.get());

        SCOPED_TRACE (juce::String (c.selected) + (c.removeSelected ? " removed" : ""));
        EXPECT_EQ (store->getWasChanged (store->getClient (client.clientId)), c.wasChanged);
        // The selected name is kept even when its preset no longer exists.
        EXPECT_EQ (store->getLastPresetSelected (store->getClient (client.clientId)), c.selected);
    }
}

TEST (SkinStatePersistence, anEmptyUnparsableOrTruncatedAppearanceRestoresNothing)
{
    const auto client = productSkinClient();
    juce::String saved;

    {
        juce::PropertySet properties;
        SkinStore store;
        SkinDb::setUpSkinClient (*store, client, nullptr);
        // Selection, user preset and colours all differ from a fresh set-up, so a partial restore
        // would be noticed.
        store->selectPreset (client, "Earth Yellow", false);
        store->addPreset (store->getClient (client.clientId), makeSkinDocument ({}), "Mine");
        SkinDb::saveSkinClientState (*store, client, &properties);
        saved = properties.getValue ("Appearance");
    }

    // The texts are empty, plain words, a tag cut short, the first half of a real state, and a
    // real state lacking just its closing tag. The last one has all its content and must still be
    // refused as a whole.
    for (const auto& text : {juce::String(), juce::String ("Earth Yellow"), juce::String ("<CurrentState"),
                             saved.substring (0, saved.length() / 2),
                             saved.upToLastOccurrenceOf ("</CurrentState>", false, false)})
    {
        juce::PropertySet properties;
        properties.setValue ("Appearance", text);
        SkinStore store;

        EXPECT_NO_THROW (SkinDb::setUpSkinClient (*store, client, &properties));

        SCOPED_TRACE (text.substring (0, 30));
        EXPECT_EQ (presetNamesOf (*store, client),
                   (juce::StringArray{"Earth Yellow", "Light Blue", "Shades Of Gray"}));
        EXPECT_EQ (store->getLastPresetSelected (store->getClient (client.clientId)), juce::String());
        // Earth Yellow was selected when the state was saved, but none of its colours may show.
        EXPECT_EQ (shownColour (*store, Ids::FlatDesign__Default_Background), 0xff000000u)
            << "the Standard default";
    }
}

TEST (SkinStatePersistence, aStateWithoutPresetsKeepsThePresetsAndOneWithoutSkinKeepsTheColours)
{
    const auto client = productSkinClient();
    SkinStore store;
    SkinDb::setUpSkinClient (*store, client, nullptr);
    store->readColours (makeSkinDocument ({{"Diagram_Lines", "ff102030", "1", {}}}), false);

    juce::ValueTree onlySkin ("CurrentState");
    // A state with a skin but no Presets child must not be taken as an empty preset list.
    onlySkin.appendChild (makeSkinDocument ({{"Diagram_Marker", "ff0a0b0c", "1", {}}}), nullptr);
    store->setState (client, onlySkin);

    EXPECT_EQ (presetNamesOf (*store, client),
               (juce::StringArray{"Earth Yellow", "Light Blue", "Shades Of Gray"}));
    EXPECT_EQ (shownColour (*store, Ids::Diagram_Marker), 0xff0a0b0cu);

    juce::ValueTree onlyPresets ("CurrentState");
    juce::ValueTree presets ("Presets");
    // Only "Mine" is listed, yet the factory presets have to remain in front of it.
    presets.appendChild (makeSkinDocument ({}).setProperty ("name", "Mine", nullptr), nullptr);
    onlyPresets.appendChild (presets, nullptr);
    store->setState (client, onlyPresets);

    EXPECT_EQ (presetNamesOf (*store, client),
               (juce::StringArray{"Earth Yellow", "Light Blue", "Shades Of Gray", "Mine"}));
    // The second state has no skin, so the colours set before it must stay, including the one from
    // the first state.
    EXPECT_EQ (shownColour (*store, Ids::Diagram_Marker), 0xff0a0b0cu);
    EXPECT_EQ (shownColour (*store, Ids::Diagram_Lines), 0xff102030u);
}

TEST (SkinStatePersistence, withoutPropertiesNothingIsRestoredOrSaved)
{
    const auto client = productSkinClient();
    SkinStore store;

    // A null properties pointer is accepted by both calls and means there is nothing to restore
    // from or save to.
    SkinDb::setUpSkinClient (*store, client, nullptr);
    EXPECT_NO_THROW (SkinDb::saveSkinClientState (*store, client, nullptr));

    // A client set up without properties is not counted as restored.
    EXPECT_TRUE (store->getRestoredClients().isEmpty());
    // This is the key under which the other tests here find the saved text.
    EXPECT_EQ (SkinDb::getSkinStateKey (client), "Appearance");
}
