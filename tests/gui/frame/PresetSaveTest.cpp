/*
 * Checks how presets are saved, both by calling the box directly and through its name dialog. A
 * direct save takes the typed name, replaces it with the id of the file it wrote, and reports a
 * refusal through the product's error list. The dialog path adds the choice of a free name and
 * makes the saved preset the active one. Tests compare the files on disk with the product's state,
 * or the folder's contents before and after. Taking the errors also empties the list, so a check
 * sees only what came since the last one.
 */
#include "PresetBoxTestSupport.h"

#include "support/FileSizeLimit.h"

using namespace tovi::test;
using namespace tovi::test::frame;

namespace
{
/** Every file and folder below the folder, as relative paths. */
juce::StringArray contentsOf (const juce::File& folder)
{
    // Links are not followed, so the listing stays within the folder. The search order depends on
    // the file system, hence the sort, which makes two listings comparable.
    juce::StringArray paths;

    for (const auto& entry : folder.findChildFiles (juce::File::findFilesAndDirectories, true, "*",
                                                    juce::File::FollowSymlinks::no))
        paths.add (entry.getRelativePathFrom (folder));

    paths.sort (false);
    return paths;
}

juce::MemoryBlock contentOf (const juce::File& file)
{
    // A missing file gives an empty block, which then fails the comparison with a product's state.
    juce::MemoryBlock data;
    file.loadFileAsData (data);
    return data;
}

/** Types a name into the box's name dialog and presses "Done". */
void saveThroughTheDialog (VantLib::PresetBox& box, const juce::String& name)
{
    // Opening the dialog fills in a suggested name, so the text has to be set afterwards. The
    // messages are worked off at the end because callers read the result at once. A failed
    // assertion leaves only this helper.
    box.buttonClicked (&box.getAddButton());
    auto* dialog = box.getNameDialog().getDialogContainer().getDialog();
    ASSERT_NE (dialog, nullptr);
    box.getNameDialog().getEditor().setText (name);
    dialog->buttonClicked (&dialog->getSecondButton());
    ASSERT_TRUE (drainPendingMessages());
}
} // namespace

TEST (PresetSave, aNameWithSlashesIsWrittenEscapedHoldingExactlyTheStateAndShownAsTyped)
{
    PresetProduct product;
    product.gain->setValueNotifyingHost (0.3f);
    BoxOnProduct fixture (product);
    auto& box = fixture.box;

    struct Case
    {
        const char* typed;
        const char* id;
    };

    for (const auto& c : {Case{"Bass/Drums", "Bass__slash__Drums.Tovi3Preset"},
                          Case{"Left\\Right", "Left__backslash__Right.Tovi3Preset"},
                          Case{"Big Hall #vocal", "Big Hall #vocal.Tovi3Preset"}})
    {
        // The name is passed by reference and comes back as the id: "Bass/Drums" returns as
        // "Bass__slash__Drums.Tovi3Preset". A copy is used to keep the typed text for the later
        // comparison.
        juce::String name (c.typed);
        ASSERT_TRUE (box.savePreset (name, {})) << c.typed;
        EXPECT_EQ (name, c.id) << "the new preset's id";

        const auto file = product.getPresetFolder().getChildFile (c.id);
        EXPECT_EQ (contentOf (file), product.getState()) << c.typed;

        // The new file is looked up in the list only after a refresh. The display name must turn
        // the escaped text back into the slash that was typed.
        box.refreshPresetList();
        const auto index = fixture.indexOf (c.id);
        ASSERT_GE (index, 0) << c.typed;
        EXPECT_EQ (box.getDisplayName (box.getPresetName (index)), c.typed);
    }

    EXPECT_TRUE (product.takeErrors().isEmpty());
}

TEST (PresetSave, aTakenNameIsNumberedAndAGroupGetsItsFolder)
{
    PresetProduct product;
    BoxOnProduct fixture (product);

    struct Case
    {
        const char* name;
        const char* group;
        const char* id;
    };

    // The order matters, since each case finds the files of those before it. Numbers count per
    // folder: the second "Kit" in "Live/Drums" becomes "Kit (1)", whatever "Hall" has reached at
    // the top level. "Snapshot" is accepted as a group, though it is refused as a name.
    for (const auto& c :
         {Case{"Hall", "", "Hall.Tovi3Preset"}, Case{"Hall", "", "Hall (1).Tovi3Preset"},
          Case{"Hall", "", "Hall (2).Tovi3Preset"}, Case{"Kit", "Live/Drums", "Live/Drums/Kit.Tovi3Preset"},
          Case{"Kit", "Live/Drums", "Live/Drums/Kit (1).Tovi3Preset"},
          Case{"Take", "Snapshot", "Snapshot/Take.Tovi3Preset"}})
    {
        juce::String name (c.name);
        EXPECT_TRUE (fixture.box.savePreset (name, c.group)) << c.id;
        EXPECT_EQ (name, c.id);
    }

    // A directory with the preset's full file name blocks that name too, so the save has to move
    // on to "Room (1)".
    ASSERT_TRUE (product.getPresetFolder().getChildFile ("Room.Tovi3Preset").createDirectory());
    juce::String name ("Room");
    EXPECT_TRUE (fixture.box.savePreset (name, {}));
    EXPECT_EQ (name, "Room (1).Tovi3Preset") << "a folder of the name counts as taken";
}

TEST (PresetSave, refusedNamesAndGroupsSayWhyAndWriteNothing)
{
    PresetProduct product;
    BoxOnProduct fixture (product);
    const auto folder = product.getPresetFolder();

    product.writeFile ("Full.Tovi3Preset", juce::MemoryBlock ("x", 1));

    // Together with the unnumbered file this takes "Full" and the numbers 1 to 99, after which the
    // save gives up.
    for (int number = 1; number <= 99; ++number)
        product.writeFile ("Full (" + juce::String (number) + ").Tovi3Preset", juce::MemoryBlock ("x", 1));

    // A plain file where a group folder would have to be, so that creating "Blocked/Sub" fails.
    product.writeFile ("Blocked", juce::MemoryBlock ("x", 1));

    const juce::String nameText (
        "A preset name must not contain control characters or be longer than 200 bytes.");
    const juce::String groupText ("A preset group must not begin with \"/\" or contain \"..\" or \"\\\".");

    struct Case
    {
        juce::String name;
        juce::String group;
        juce::String text;
    };

    // Length is counted in UTF-8 bytes after escaping. An e with an acute accent takes two bytes,
    // so 100 of them plus "a" make 201. Each slash grows to the nine characters of "__slash__", so
    // 23 slashes make 207, while 22 would make 198.
    const Case cases[] = {
        {"", "", "Please enter a name for the preset."},
        {" \t ", "", "Please enter a name for the preset."},
        {"Tab\there", "", nameText},
        {"Line\nbreak", "", nameText},
        {juce::String::fromUTF8 ("Del\x7f"), "", nameText},
        {juce::String::repeatedString ("a", 201), "", nameText},
        {juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\xa9"), 100) + "a", "", nameText},
        {juce::String::repeatedString ("/", 23), "", nameText}, // 207 bytes once escaped
        {"Hall", "../outside", groupText},
        {"Hall", "Live/../../outside", groupText},
        {"Hall", "/tmp", groupText},
        {"Hall", "Live\\Drums", groupText},
        {"Snapshot", "", "The name \"Snapshot\" is reserved for snapshots."},
        {"Full", "", "Could not save the preset: \"Full\" and all its numbered names exist."},
        {"Hall", "Blocked/Sub",
         "Could not save the preset to " + folder.getChildFile ("Blocked/Sub").getFullPathName() + "."},
    };

    // The listing starts one level above the preset folder, so a file written through "../outside"
    // would show up as well.
    const auto before = contentsOf (folder.getParentDirectory());

    for (const auto& c : cases)
    {
        auto name = c.name;
        EXPECT_FALSE (fixture.box.savePreset (name, c.group)) << c.text;
        EXPECT_EQ (product.takeErrors(), juce::StringArray (c.text)) << c.name;
    }

    EXPECT_EQ (contentsOf (folder.getParentDirectory()), before);

    // The same limit from the other side: 200 one-byte and 100 two-byte characters both come to
    // exactly 200 bytes. The 12 bytes of the file ending are not counted.
    for (const auto& fit : {juce::String::repeatedString ("a", 200),
                            juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\xa9"), 100)})
    {
        auto name = fit;
        EXPECT_TRUE (fixture.box.savePreset (name, {})) << "200 bytes fit";
    }
}

TEST (PresetSave, aFullDiskLeavesNoPartOfAFile)
{
    PresetProduct product;
    BoxOnProduct fixture (product);
    const auto folder = product.getPresetFolder();
    const auto target = folder.getChildFile ("Hall.Tovi3Preset");
    // The state has to be larger than the limit below, or the write would succeed and the test
    // would prove nothing.
    ASSERT_GT (product.getState().getSize(), 64u);

    juce::String name ("Hall");
    bool saved = true;

    {
        // The block keeps the limit to the save alone, so that it is lifted before the checks run
        // and write any output.
        const ScopedFileSizeLimit nearlyFull (64);
        saved = fixture.box.savePreset (name, {});
    }

    EXPECT_FALSE (saved);
    EXPECT_EQ (product.takeErrors(),
               juce::StringArray ("Could not save the preset to " + target.getFullPathName() + "."));
    // The product's folder already holds "Factory Presets", so that is the one entry expected; a
    // temporary file left beside the target would appear here too.
    EXPECT_EQ (contentsOf (folder), juce::StringArray ("Factory Presets"))
        << "neither the preset nor a part of it";
}

TEST (PresetSave, theNameDialogSavesUnderAFreeNameAndMakesItTheActiveUnmodifiedPreset)
{
    PresetProduct product;
    BoxOnProduct fixture (product);
    auto& box = fixture.box;

    struct Case
    {
        const char* typed;
        const char* id;
    };

    // The first save makes the list non-empty, where "Snapshot" is reserved.
    for (const auto& c :
         {Case{"Hall", "Hall.Tovi3Preset"}, Case{"Snapshot", "Snapshot (1).Tovi3Preset"},
          Case{"hall", "hall (1).Tovi3Preset"}, Case{"Bass/Drums", "Bass__slash__Drums.Tovi3Preset"}})
    {
        // The flag is set before each save so that its clearing can be seen. The dialog looks for
        // a free name without regard to case, so "hall" becomes "hall (1)" because "Hall" exists.
        product.setActivePresetModified (true);
        saveThroughTheDialog (box, c.typed);

        EXPECT_EQ (product.getActivePreset(), c.id) << c.typed;
        EXPECT_FALSE (product.isActivePresetModified()) << c.typed;
        EXPECT_TRUE (product.getPresetFolder().getChildFile (c.id).existsAsFile()) << c.typed;
    }

    EXPECT_TRUE (product.takeErrors().isEmpty());
}

// With an empty list, "Snapshot" is not renumbered as it is in the test above, but reaches the
// save as typed and is refused. The refusal must come before the active preset or its modified
// flag is touched.
TEST (PresetSave, aRefusedDialogSaveLeavesTheActivePresetAndItsFlag)
{
    PresetProduct product;
    BoxOnProduct fixture (product);
    product.setActivePreset ("Mine.Tovi3Preset");
    product.setActivePresetModified (true);

    struct Case
    {
        const char* typed;
        const char* text;
    };

    for (const auto& c : {Case{"Snapshot", "The name \"Snapshot\" is reserved for snapshots."},
                          Case{"  ", "Please enter a name for the preset."}})
    {
        saveThroughTheDialog (fixture.box, c.typed);

        EXPECT_EQ (product.takeErrors(), juce::StringArray (c.text)) << "with an empty list";
        EXPECT_EQ (product.getActivePreset(), "Mine.Tovi3Preset");
        EXPECT_TRUE (product.isActivePresetModified());
        EXPECT_EQ (fixture.box.getNumPresets(), 0);
    }
}

TEST (PresetSave, theNameDialogSuggestsTheActivePresetsName)
{
    PresetProduct product;
    // Written before the box is built, so that the box has it in its list.
    product.writePreset ("Bass__slash__Drums.Tovi3Preset");
    BoxOnProduct fixture (product);
    auto& box = fixture.box;

    struct Case
    {
        const char* active;
        const char* suggested;
    };

    // Only a preset in the list lends its name, with the escapes turned back into what was typed.
    // An id that is not listed and an empty one both fall back to "new Preset".
    for (const auto& c : {Case{"Bass__slash__Drums.Tovi3Preset", "Bass/Drums"},
                          Case{"Unlisted", "new Preset"}, Case{"", "new Preset"}})
    {
        product.setActivePreset (c.active);
        box.buttonClicked (&box.getAddButton());
        EXPECT_EQ (box.getNameDialog().getEditor().getText(), c.suggested) << c.active;
    }
}
