/*
 * Checks the export of a product's state as JSON text and its import through the preset box.
 * ArrangedProduct adds nested children of the same type to the state, the shape that has to become
 * a JSON array and come back in order. The tests hold the import to one rule: it either takes
 * effect with a state-loaded broadcast and no error, or it is refused with one error and an
 * unchanged chunk. Fixed cases pin down the messages, and mutate feeds the last test with randomly
 * damaged exports.
 */
#include "PresetBoxTestSupport.h"

using namespace tovi::test;
using namespace tovi::test::frame;

namespace
{
/** A product whose state also holds an impulse arrangement: four items (a true-stereo impulse),
    each with envelope points. */
class ArrangedProduct : public PresetProduct
{
public:
    // Every point's y depends on both its place and its item, so mixed-up items or points change
    // the chunk. Item 2, point 1 gets 1.0 - 0.25 - 0.02 = 0.73.
    ArrangedProduct()
    {
        for (int item = 0; item < 4; ++item)
        {
            juce::ValueTree entry ("Item"), envelope ("Envelope");
            entry.setProperty ("Channel", item, nullptr);
            entry.setProperty ("Path", "Church true stereo.tovi3", nullptr);

            for (int point = 0; point < 3; ++point)
            {
                juce::ValueTree p ("Point");
                p.setProperty ("x", point * 0.5, nullptr);
                p.setProperty ("y", 1.0 - 0.25 * point - 0.01 * item, nullptr);
                envelope.appendChild (p, nullptr);
            }

            entry.appendChild (envelope, nullptr);
            arrangement.appendChild (entry, nullptr);
        }
    }

    void saveState (juce::ValueTree& data) override
    {
        PresetProduct::saveState (data);
        // A ValueTree can have only one parent, so a copy is appended and the member stays free
        // for the next save.
        data.appendChild (arrangement.createCopy(), nullptr);
    }

    void loadState (const juce::ValueTree& data, bool isPresetLoad) override
    {
        PresetProduct::loadState (data, isPresetLoad);
        // The copy is detached from the loaded tree, so later edits of the arrangement do not
        // reach into it. Without such a child the arrangement becomes an invalid tree.
        arrangement = data.getChildWithName ("Arrangement").createCopy();
    }

    juce::ValueTree arrangement{"Arrangement"};
};

/** A random change of the text: a character replaced, removed or put in, or a stretch doubled. */
juce::String mutate (const juce::String& text, juce::Random& random)
{
    static const juce::String characters ("{}[]\",:.-+eE0123456789 \\'tfnulx#/");
    const auto position = random.nextInt (text.length());
    const auto character = juce::String::charToString (characters[random.nextInt (characters.length())]);

    switch (random.nextInt (4))
    {
        case 0:
            return text.replaceSection (position, 1, character);
        case 1:
            return text.replaceSection (position, 1, {});
        case 2:
            return text.replaceSection (position, 0, character);
        // Puts a copy of 0 to 39 characters in front of the stretch itself, cut short at the end
        // of the text. For "abcd" at position 1 with length 2 the result is "abcbcd".
        default:
            return text.replaceSection (position, 0,
                                        text.substring (position, position + random.nextInt (40)));
    }
}
} // namespace

TEST (PresetJson, aStateWithRepeatedChildrenComesBackToTheSameChunk)
{
    ArrangedProduct product;
    product.gain->setValueNotifyingHost (0.3f);
    const auto saved = product.getState();
    BoxOnProduct fixture (product);
    const auto text = fixture.box.exportJson();
    EXPECT_TRUE (text.contains ("\"Item\": [")) << text;

    // Three kinds of damage, a parameter, a missing child and a changed property, so the import
    // has to restore each of them. The check below makes sure the state really differs before the
    // import.
    product.gain->setValueNotifyingHost (0.9f);
    product.arrangement.removeChild (3, nullptr);
    product.arrangement.getChild (0).setProperty ("Channel", 7, nullptr);
    ASSERT_NE (product.getState(), saved);

    EXPECT_TRUE (fixture.box.importJson (text));

    EXPECT_EQ (product.getState(), saved);
    EXPECT_EQ (product.arrangement.getNumChildren(), 4);
    EXPECT_TRUE (product.takeErrors().isEmpty());
    EXPECT_TRUE (product.getMessages().getLines().isEmpty());
}

TEST (PresetJson, refusedTextChangesNothingAndSaysWhy)
{
    ArrangedProduct product;
    BoxOnProduct fixture (product);
    const juce::String prefix ("Import JSON from Clipboard: ");

    struct Case
    {
        juce::String text;
        juce::String message;
    };

    // The refusals run from the text as a whole to single values. The nested case opens 33 objects
    // and closes 33, so it is well formed and fails for its depth alone. Paths in the messages
    // count array entries from 0, so Item[1] is the second item. The last text has 65537 letters,
    // far below 1 MB, so it is refused for the value and not for the size.
    const Case cases[] = {
        {"", "the clipboard holds no preset."},
        {"Hall #vocal", "the clipboard holds no preset."},
        {"[{\"TestKey\": \"x\"}]", "the clipboard holds no preset."},
        {"{\"Unknown\": 1}", "the clipboard holds no preset."},
        {"{\"TestKey\": \"" + juce::String::repeatedString ("a", 1024 * 1024) + "\"}",
         "the text is larger than 1 MB."},
        {"{\"Parameters\": " + juce::String::repeatedString ("{\"a\": ", 32) + "1" +
             juce::String::repeatedString ("}", 33),
         "the text is nested too deeply."},
        {"{\"Parameters\": {\"id_GAIN\": \"loud\"}}", "invalid value for Parameters/id_GAIN."},
        {"{\"StateIsFresh\": 1}", "invalid value for StateIsFresh."},
        {"{\"Arrangement\": {\"Item\": [{\"Channel\": 1}, {\"Channel\": [1, {}]}]}}",
         "invalid value for Arrangement/Item[1]/Channel."},
        {"{\"TestKey\": \"" + juce::String::repeatedString ("a", 64 * 1024 + 1) + "\"}",
         "invalid value for TestKey."},
    };

    product.gain->setValueNotifyingHost (0.4f);
    // Taken once ahead of the loop, so a change slipped in by one case would also show in those
    // after it.
    const auto before = product.getState();

    for (const auto& c : cases)
    {
        ChangeCounter loaded (product.getStateLoadedBroadcaster());

        EXPECT_FALSE (fixture.box.importJson (c.text)) << c.message;

        // Compared with a whole list, so a second error for the same text would fail as well.
        EXPECT_EQ (product.takeErrors(), juce::StringArray (prefix + c.message));
        EXPECT_EQ (product.getState(), before) << c.message;
        EXPECT_EQ (loaded.dispatch(), 0) << c.message;
    }
}

TEST (PresetJson, unknownEntriesAreIgnoredWithANotice)
{
    PresetProduct product;
    BoxOnProduct fixture (product);

    // The two unknown entries are Colour at the top and id_WIDTH among the parameters. The known
    // values beside them still have to arrive.
    EXPECT_TRUE (fixture.box.importJson (
        R"({"TestKey": "pasted", "Colour": "red", "Parameters": {"parametersAreIDs": 1, "id_GAIN": 0.25, "id_WIDTH": 1}})"));

    EXPECT_EQ (product.lastLoadedTestKey, "pasted");
    EXPECT_NEAR (product.gain->get(), 0.25f, 1.0e-6f);
    EXPECT_EQ (product.getMessages().getLines(),
               juce::StringArray ("Import JSON from Clipboard: 2 unknown entries were ignored."));
    EXPECT_TRUE (product.takeErrors().isEmpty());
}

TEST (PresetJson, randomChangesToAnExportEndRefusedOrFullyImported)
{
    ArrangedProduct product;
    BoxOnProduct fixture (product);
    const auto text = fixture.box.exportJson();
    // A fixed seed repeats the same changes on every run, so a failure can be reproduced.
    juce::Random random (20240612);
    int numRefused = 0;

    for (int i = 0; i < 1000; ++i)
    {
        auto changed = text;

        // Applies one to three changes, each to the result of the one before, and every round
        // starts again from the untouched export.
        for (int n = 1 + random.nextInt (3); --n >= 0;)
            changed = mutate (changed, random);

        // Taken anew in each round, because an accepted text may have changed the product.
        const auto before = product.getState();
        ChangeCounter loaded (product.getStateLoadedBroadcaster());

        if (fixture.box.importJson (changed))
        {
            ASSERT_EQ (loaded.dispatch(), 1) << changed;
            ASSERT_TRUE (product.takeErrors().isEmpty()) << changed;
        }
        else
        {
            ++numRefused;
            ASSERT_EQ (product.getState(), before) << changed;
            ASSERT_EQ (loaded.dispatch(), 0) << changed;
            ASSERT_EQ (product.takeErrors().size(), 1) << changed;
        }

        // An accepted text may leave notices about unknown entries, which would pile up over the
        // thousand rounds.
        product.getMessages().clear();
    }

    // The two bounds watch over the test itself: if nearly all texts were refused or nearly all
    // accepted, one of the branches above would hardly be tried.
    EXPECT_GT (numRefused, 100) << "the changes reach the refusals";
    EXPECT_LT (numRefused, 900) << "and leave texts that still read";
}
