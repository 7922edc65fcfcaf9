/*
 * Follows the colours of the user interface from a stored text through the shared skin store and
 * back. Processors register the factory presets as they are built. The first holder of a new store
 * restores the "Appearance" property, and each teardown writes it again. StoredAppearance keeps
 * the process-wide properties alive between processors, while SkinStore gives a test access to the
 * store that the processors use. Because a store lives as long as its holders, closing a scope
 * with all of them stands in for a restart of the process.
 */
#include "reverb/ReverbTestSupport.h"

#include "skins/SkinTestSupport.h"

#include <gtest/gtest.h>

#include <optional>

using tovi::test::Installation;
using tovi::test::presetNamesOf;
using tovi::test::ReverbUnderTest;
using tovi::test::shownColour;
using tovi::test::SkinStore;

namespace
{
// The id and the groups have to match what getSkinStoreInfo answers, since the presets are looked
// up under this client.
const VantLib::SkinDbClientDescription client{
    "Tovi3SKIN", {}, {"FlatDesignColourGroup", "DiagramColourGroup", "SpectrumDisplayColourGroup"}};

/** The process-wide properties, held by the test so that values can be stored before a
    processor is built and read after the last one went. Starts without a stored appearance. */
struct StoredAppearance
{
    StoredAppearance() { properties->propertiesFile->removeValue ("Appearance"); }

    juce::String get() const { return properties->propertiesFile->getValue ("Appearance"); }
    // Needed beside get(), which gives empty text both for a missing key and for a stored empty
    // string.
    bool isStored() const { return properties->propertiesFile->containsKey ("Appearance"); }
    void set (const juce::String& text) { properties->propertiesFile->setValue ("Appearance", text); }

    VantLib::SharedPluginProperties<Tovi3AudioProcessor::MyProperties> properties;
};

/** Shown colours of the Standard skin, and of Earth Yellow, for a few ids. */
struct ShownColour
{
    const char* id;
    juce::uint32 standard;
    juce::uint32 earthYellow;
};

// The colours are alpha, red, green and blue with two hex digits each. The two columns differ in
// each row, so a look-up under the wrong skin can't pass.
const ShownColour shownColours[] = {
    {"FlatDesign__Text", 0xffffffff, 0xff000000},
    {"FlatDesign__Default_Background", 0xff000000, 0xffeae0c5},
    {"FlatDesign__Top_Gradient_1", 0xff4088d1, 0xffe2ba94},
    {"Spectrum_Display_Spectrum", 0xffc3e3ff, 0xffb15600},
    {"Diagram_Background", 0xff17395d, 0xfff6fae1},
};

/** The "colour" text of an id in a preset of the product's client. */
juce::String presetColourText (VantLib::SkinDb::SkinStoreInternal& store, const juce::String& preset,
                               const juce::String& id)
{
    // If the preset, the "Colours" child or the id is missing, the look-up ends in an invalid tree
    // and gives empty text, so the caller's comparison fails without a crash.
    const auto skin = store.findPreset (store.getClient (client.clientId), preset);
    return skin.getChildWithName ("Colours").getChildWithProperty ("id", id)["colour"].toString();
}
} // namespace

TEST (ProcessorSkins, firstInstanceWithoutStoredAppearanceHasTheThreeFactoryPresetsAndShowsStandard)
{
    StoredAppearance appearance;
    Installation installation;
    ReverbUnderTest processor (installation.folders);
    SkinStore store;

    EXPECT_EQ (presetNamesOf (*store, client),
               (juce::StringArray{"Earth Yellow", "Light Blue", "Shades Of Gray"}));
    // The Standard skin is what shows when no preset is selected, and isn't itself listed as a
    // preset.
    EXPECT_FALSE (store->presetExists (store->getClient (client.clientId), "_Standard_"));
    EXPECT_TRUE (store->isFactoryPreset (store->getClient (client.clientId), "Light Blue"));

    for (const auto& row : shownColours)
        EXPECT_EQ (shownColour (*store, row.id), row.standard) << row.id;

    EXPECT_EQ (presetColourText (*store, "Earth Yellow", "FlatDesign__Default_Background"), "ffeae0c5");
    EXPECT_EQ (presetColourText (*store, "Light Blue", "Spectrum_Display_Spectrum"), "ff005bb1");
    EXPECT_EQ (presetColourText (*store, "Shades Of Gray", "Diagram_Background"), "fff5f4fa");

    // One entry: the client is restored once, even when nothing was stored.
    EXPECT_EQ (store->getRestoredClients(), juce::StringArray ("Tovi3SKIN"));
}

TEST (ProcessorSkins, secondInstanceRegistersThePresetsAgainButDoesNotReadTheAppearance)
{
    StoredAppearance appearance;
    Installation installation;
    ReverbUnderTest first (installation.folders);
    SkinStore store;

    // A stored state that would select Earth Yellow, written after the first instance read.
    {
        juce::ValueTree presets ("Presets");
        presets.setProperty ("lastPresetSelected", "Earth Yellow", nullptr);
        juce::ValueTree state ("CurrentState");
        state.appendChild (presets, nullptr);
        appearance.set (state.toXmlString (juce::XmlElement::TextFormat().singleLine().withoutHeader()));
    }

    // Removed so that its return can only come from the second instance, which has to register the
    // factory presets again.
    store->removePreset (client, "Light Blue");
    ASSERT_FALSE (store->presetExists (store->getClient (client.clientId), "Light Blue"));

    ReverbUnderTest second (installation.folders);

    EXPECT_TRUE (store->presetExists (store->getClient (client.clientId), "Light Blue"));
    // Empty although the stored state names Earth Yellow: the second instance joins a store that
    // is already there and leaves the property unread.
    EXPECT_EQ (store->getLastPresetSelected (store->getClient (client.clientId)), "");

    for (const auto& row : shownColours)
        EXPECT_EQ (shownColour (*store, row.id), row.standard) << row.id;
}

TEST (ProcessorSkins, everyTeardownWritesTheAppearanceAsOneLineOfXmlWithoutDeclaration)
{
    StoredAppearance appearance;
    Installation installation;

    {
        ReverbUnderTest processor (installation.folders);
        // Construction alone must not store anything, so the text read after this block can only
        // come from the teardown.
        ASSERT_FALSE (appearance.isStored());
    }

    const auto text = appearance.get();
    EXPECT_TRUE (text.startsWith ("<CurrentState>")) << text;
    // A line break would show that the XML was written in its indented form.
    EXPECT_FALSE (text.containsAnyOf ("\r\n"));

    const auto xml = juce::XmlDocument::parse (text);
    ASSERT_NE (xml, nullptr);
    ASSERT_EQ (xml->getNumChildElements(), 2);
    EXPECT_EQ (xml->getChildElement (0)->getTagName(), "Skin");
    EXPECT_EQ (xml->getChildElement (1)->getTagName(), "Presets");

    // Each instance writes again, whether or not it read the stored state.
    appearance.set ("written by someone else");

    {
        ReverbUnderTest first (installation.folders);
        ReverbUnderTest second (installation.folders);
        // Set after both constructors ran, so only a teardown can replace it. The second processor
        // goes first, then the first one.
        appearance.set ("overwritten in between");
    }

    EXPECT_TRUE (appearance.get().startsWith ("<CurrentState>"));
}

TEST (ProcessorSkins, aChangedColourComesBackInAFreshProcessAndColoursTheAnalyser)
{
    StoredAppearance appearance;
    Installation installation;

    {
        // The store holder is declared last and so goes first; the processor then writes the
        // selected preset as it is destroyed. `appearance` lives outside the block and keeps that
        // text for the next instance.
        ReverbUnderTest processor (installation.folders);
        SkinStore store;
        store->selectPreset (client, "Earth Yellow", false);
    }

    // Every holder of the store has gone: the next instance is the first of a new store, as in a
    // fresh process.
    ReverbUnderTest processor (installation.folders);
    SkinStore store;

    for (const auto& row : shownColours)
        EXPECT_EQ (shownColour (*store, row.id), row.earthYellow) << row.id;

    EXPECT_EQ (store->getLastPresetSelected (store->getClient (client.clientId)), "Earth Yellow");
    // The same value as Earth Yellow's Spectrum_Display_Spectrum in the table above.
    EXPECT_EQ ((juce::uint32) processor.getAnalyzerConfiguration().getChannelColours()[0], 0xffb15600u)
        << "the analyser's first channel takes the restored spectrum colour";
}

TEST (ProcessorSkins, anAppearanceThatIsNoSkinStateLeavesTheStandardSkinAndTheFactoryPresets)
{
    // No text, text that isn't XML, a state cut off in the middle of a colour, and well-formed XML
    // of another kind. The third names Diagram_Background, which is also in the table, so a colour
    // taken from the broken part would show.
    const char* const texts[] = {
        "",
        "not XML at all",
        "<CurrentState><Skin><Colours><c id=\"Diagram_Background\" colour=\"ff0000",
        "<Unrelated answer=\"42\"/>",
    };

    for (const auto* text : texts)
    {
        SCOPED_TRACE (text);
        // Made inside the loop: the processor of the previous round wrote its own appearance on
        // teardown, and the constructor removes that before the next text is set.
        StoredAppearance appearance;
        appearance.set (text);
        Installation installation;
        ReverbUnderTest processor (installation.folders);
        SkinStore store;

        EXPECT_EQ (presetNamesOf (*store, client),
                   (juce::StringArray{"Earth Yellow", "Light Blue", "Shades Of Gray"}));

        for (const auto& row : shownColours)
            EXPECT_EQ (shownColour (*store, row.id), row.standard) << row.id;
    }
}
