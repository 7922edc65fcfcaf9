/*
 * Checks the presets of a client and the operations that change many colours at once. Presets, the
 * last selected name and the changed flag are reached through the client's record, while the
 * colours belong to the store and are limited to a client by its groups. Selecting a preset or
 * resetting clears the changed flag, and a transform sets it, so tests put the flag in the
 * opposite state beforehand. Colours outside the client's groups serve as controls that must stay
 * as they were.
 */
#include "skins/ExpectedSkinTables.h"
#include "skins/SkinClientSetUp.h"
#include "skins/SkinTestSupport.h"

#include <gtest/gtest.h>

using namespace tovi::test;
using VantLib::SkinDb::SkinStoreInternal;
namespace Ids = VantLib::SkinColourIds;

namespace
{
// Builds a saved state holding two presets of one name. addPreset replaces a preset of the same
// name, so such a list has to come in through setState.
juce::ValueTree presetsWithTwoOfOneName()
{
    juce::ValueTree presets ("Presets");

    for (const auto* name : {"Twice", "Other", "Twice"})
    {
        auto preset = makeSkinDocument ({});
        preset.setProperty ("name", name, nullptr);
        presets.appendChild (preset, nullptr);
    }

    juce::ValueTree state ("CurrentState");
    state.appendChild (presets, nullptr);
    return state;
}
} // namespace

TEST (SkinPresets, addingAnExistingNameReplacesThePresetAndMovesItToTheEnd)
{
    SkinStore store;
    const auto client = productSkinClient();
    auto& record = store->getClient (client.clientId);

    store->addPreset (record, makeSkinDocument ({{"Diagram_Marker", "ff000001", "1", {}}}), "A");
    store->addPreset (record, makeSkinDocument ({}), "B");
    // The tree already has a name, which must yield to the one passed to addPreset.
    auto named = makeSkinDocument ({{"Diagram_Marker", "ff000002", "1", {}}});
    named.setProperty ("name", "an old name", nullptr);
    store->addPreset (record, named, "A");

    // A was added first, but its replacement goes to the end, after B.
    EXPECT_EQ (presetNamesOf (*store, client), (juce::StringArray{"B", "A"}));
    EXPECT_EQ (store->findPreset (record, "A").getChildWithName ("Colours").getChild (0)["colour"].toString(),
               "ff000002");
    EXPECT_FALSE (store->isFactoryPreset (record, "A"));
}

TEST (SkinPresets, removingANameRemovesEveryPresetOfThatName)
{
    SkinStore store;
    const auto client = productSkinClient();
    store->setState (client, presetsWithTwoOfOneName());
    ASSERT_EQ (presetNamesOf (*store, client), (juce::StringArray{"Twice", "Other", "Twice"}));

    // Removing just the first match would leave "Other" and the second "Twice".
    store->removePreset (client, "Twice");

    EXPECT_EQ (presetNamesOf (*store, client), (juce::StringArray{"Other"}));
}

TEST (SkinPresets, selectingAppliesSetColoursShowsDefaultsForUnsetOnesAndLeavesUnlistedOnes)
{
    SkinStore store;
    const auto client = productSkinClient();
    auto& record = store->getClient (client.clientId);
    // Gives two colours values before the selection: Diagram_Lines, which the preset lists as
    // unset, and Diagram_Outline, which it does not list. The first must fall back to its default
    // and the second must keep ff0b0b0b.
    store->readColours (
        makeSkinDocument ({{"Diagram_Lines", "ff0a0a0a", "1", {}}, {"Diagram_Outline", "ff0b0b0b", "1", {}}}),
        false);
    // Set to true so that the clearing by selectPreset can be seen.
    store->setWasChanged (record, true);
    store->addPreset (
        record,
        makeSkinDocument ({{"Diagram_Marker", "ff0c0c0c", "1", {}}, {"Diagram_Lines", "ff0d0d0d", "0", {}}}),
        "Mine");

    store->selectPreset (client, "Mine", false);

    EXPECT_EQ (shownColour (*store, Ids::Diagram_Marker), 0xff0c0c0cu) << "set by the preset";
    EXPECT_EQ (shownColour (*store, Ids::Diagram_Lines), 0xff000000u) << "the code default";
    EXPECT_EQ (shownColour (*store, Ids::Diagram_Outline), 0xff0b0b0bu) << "not in the preset";
    EXPECT_EQ (store->getLastPresetSelected (record), "Mine");
    EXPECT_FALSE (store->getWasChanged (record));
}

TEST (SkinPresets, unknownPresetNamesChangeNothing)
{
    SkinStore store;
    const auto client = productSkinClient();
    VantLib::SkinDb::setUpSkinClient (*store, client, nullptr);
    // A real selection and a raised changed flag give the state something to lose if an unknown
    // name were acted on.
    store->selectPreset (client, "Light Blue", false);
    auto& record = store->getClient (client.clientId);
    store->setWasChanged (record, true);
    const auto before = store->getState (client);

    store->selectPreset (client, "No Such Skin", false);
    store->selectPreset (client, "No Such Skin", true);
    store->removePreset (client, "No Such Skin");
    // Preset names are case-sensitive, so this does not find "Light Blue".
    store->selectPreset (client, "light blue", false);

    EXPECT_TRUE (store->getState (client).isEquivalentTo (before));
}

TEST (SkinPresets, resettingReturnsTheClientsGroupsToTheirDefaultsAndSparesOtherGroups)
{
    SkinStore store;
    const auto client = productSkinClient();
    VantLib::SkinDb::setUpSkinClient (*store, client, nullptr);
    store->selectPreset (client, "Earth Yellow", false);
    // These two ids lie outside the client's groups and have to survive the reset.
    store->readColours (makeSkinDocument ({{"Tool_Tip_Colour", "ff0e0e0e", "1", {}},
                                           {"Scrolling_Waveform_Labels", "ff0f0f0f", "1", {}}}),
                        false);
    auto& record = store->getClient (client.clientId);
    store->setWasChanged (record, true);

    store->resetColours (client);

    for (const auto& entry : store->getColourEntries())
        EXPECT_FALSE (client.groups.contains (entry.group) && entry.colourInitialized)
            << entry.colourId.toString();

    EXPECT_EQ (shownColour (*store, Ids::Diagram_Background), 0xff17395du) << "the Standard default";
    EXPECT_EQ (shownColour (*store, Ids::Tool_Tip_Colour), 0xff0e0e0eu);
    EXPECT_EQ (shownColour (*store, Ids::Scrolling_Waveform_Labels), 0xff0f0f0fu);
    EXPECT_EQ (store->getLastPresetSelected (record), juce::String());
    EXPECT_FALSE (store->getWasChanged (record));
}

// Darker multiplies each channel by 1/1.2 and drops the fraction: 255 gives 212, or d4. Brighter
// does the same to the distance from 255: 212 is 43 away, which shrinks to 35.8 and gives 219, or
// db. So brighter does not undo darker, while inverting twice restores the colour. Alpha is kept
// throughout, as 0x80336699 and 0x00ffffff show.
TEST (SkinPresets, transformsWorkOnTheClientsGroupsByTheirArithmetic)
{
    const struct
    {
        std::vector<int> modes;
        juce::uint32 from, to;
    } cases[] = {
        {{SkinStoreInternal::darker}, 0xffffffff, 0xffd4d4d4},
        {{SkinStoreInternal::darker, SkinStoreInternal::brighter}, 0xffffffff, 0xffdbdbdb},
        {{SkinStoreInternal::darker}, 0x80336699, 0x802a557f},
        {{SkinStoreInternal::brighter}, 0xff000000, 0xff2a2a2a},
        {{SkinStoreInternal::invert}, 0xff2c7eba, 0xffd38145},
        {{SkinStoreInternal::invert}, 0x00ffffff, 0x00000000},
        {{SkinStoreInternal::invert, SkinStoreInternal::invert}, 0x7f123456, 0x7f123456},
        {{6}, 0xff2c7eba, 0xff2c7eba},
        {{-1}, 0xff2c7eba, 0xff2c7eba},
    };

    for (const auto& c : cases)
    {
        SkinStore store;
        const auto client = productSkinClient();
        store->readColours (
            makeSkinDocument ({{"Diagram_Marker", juce::String::toHexString (c.from), "1", {}},
                               {"Tool_Tip_Colour", "ffffffff", "1", {}}}),
            false);
        auto& record = store->getClient (client.clientId);
        // Lowered first, so that the flag found below comes from the transforms. Modes 6 and -1
        // leave the colour alone but still raise it.
        store->setWasChanged (record, false);

        for (const auto mode : c.modes)
            store->transformColours (mode, client);

        SCOPED_TRACE (juce::String::toHexString (c.from) + " mode " + juce::String (c.modes.front()));
        EXPECT_EQ (shownColour (*store, Ids::Diagram_Marker), c.to);
        EXPECT_EQ (shownColour (*store, Ids::Tool_Tip_Colour), 0xffffffffu) << "not a group of the client";
        EXPECT_TRUE (store->getWasChanged (record));
    }
}

TEST (SkinPresets, aTransformSetsEveryColourOfTheGroupsEvenUnread)
{
    SkinStore store;
    const auto client = productSkinClient();

    store->transformColours (SkinStoreInternal::invert, client);

    // This colour was never read from a skin. The transform starts from its black default and
    // stores the result as a set skin colour, so a later change of the default would no longer
    // show.
    const auto entry = entryOf (*store, Ids::Diagram_Button_Text);
    EXPECT_TRUE (entry.colourInitialized);
    EXPECT_EQ (entry.skinColour.getARGB(), 0xffffffffu) << "inverted black";
    EXPECT_FALSE (entryOf (*store, Ids::Tool_Tip_Colour).colourInitialized);
}

TEST (SkinPresets, hueRotationsTurnByThirtyAndOneDegreeKeepingSaturationAndBrightness)
{
    const struct
    {
        int mode;
        // The expected hue as a fraction of a full turn. Pure red has hue 0, so turning back by
        // one degree wraps round to 359/360.
        float turn;
    } cases[] = {{SkinStoreInternal::rotatePlus30Degrees, 30.0f / 360.0f},
                 {SkinStoreInternal::rotatePlus1Degree, 1.0f / 360.0f},
                 {SkinStoreInternal::rotateMinus1Degree, 1.0f - 1.0f / 360.0f}};

    for (const auto& c : cases)
    {
        SkinStore store;
        store->readColours (makeSkinDocument ({{"Diagram_Marker", "80ff0000", "1", {}}}), false);

        store->transformColours (c.mode, productSkinClient());

        const juce::Colour rotated (shownColour (*store, Ids::Diagram_Marker));
        SCOPED_TRACE (c.mode);
        // Half a degree allows for 8-bit channels. One degree from red needs 4.25 steps of green,
        // and storing 4 gives about 0.94 degrees. An unturned hue would still fail.
        EXPECT_NEAR (rotated.getHue(), c.turn, 0.5f / 360.0f);
        EXPECT_NEAR (rotated.getSaturation(), 1.0f, 0.01f);
        EXPECT_NEAR (rotated.getBrightness(), 1.0f, 0.01f);
        EXPECT_EQ (rotated.getAlpha(), 0x80);
    }
}
