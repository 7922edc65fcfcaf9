/*
 * Saves the loaded impulse as a new file from the routing patch bay and checks the suggested name,
 * the menu and dialog, the reports and the written content. ExportFixture holds a product with two
 * mono waves loaded; exportAs goes straight to the export command, while the menu tests put the
 * bay on the desktop and press real menu items. Results are read from three places: the product's
 * message and error lists, the counter on impulseFileWritten, and a listing of the product's
 * folder taken before and after.
 */
#include "PatchbayTestSupport.h"

#include "gui/frame/PresetBoxTestSupport.h"
#include "impulse/ImpulseContainer.h"
#include "support/ChangeCounter.h"

using namespace tovi::test;
using namespace tovi::test::impulse;
using tovi::test::frame::findOpenMenu;
using tovi::test::frame::menuItemsOf;
using tovi::test::frame::openMenuItems;
using tovi::test::widgets::DesktopHost;
using VantLib::ConvolutionLayoutPatchbay;

namespace
{
/** A stereo product whose impulse is "Hall_L.wav" and "Hall_R.wav" (one channel each, 48 kHz),
    with its routing patch bay. */
struct ExportFixture
{
    // The bay already exists when the impulse is loaded here, so the messages are drained to let
    // it catch up before a test begins.
    ExportFixture()
    {
        product.loadImpulse ({left.getFullPathName(), right.getFullPathName()});
        EXPECT_TRUE (drainPendingMessages());
    }

    /** Types the name into the box and presses "Done". */
    void exportAs (const juce::String& name)
    {
        // The handler is called directly, so no dialog has to be open and no posted command has to
        // be waited for.
        bay.getFilenameBox().getEditor().setText (name);
        bay.handleCommandMessage (ConvolutionLayoutPatchbay::exportCommand);
    }

    /** Every file and folder below the product's folder. */
    juce::StringArray listing() const
    {
        juce::StringArray paths;

        for (const auto& entry :
             juce::RangedDirectoryIterator (product.folder, true, "*", juce::File::findFilesAndDirectories))
            paths.add (entry.getFile().getFullPathName());

        // The iterator promises no order, so the paths are sorted to make two listings comparable.
        // Case counts in the sort.
        paths.sort (false);
        return paths;
    }

    // The declaration order is needed: the product writes the two waves, and the bay and the
    // counter refer to its model. Destruction runs the other way, so both are gone before the
    // product.
    RoutingProduct product;
    juce::File left = product.writeWave ("Hall_L.wav", 1);
    juce::File right = product.writeWave ("Hall_R.wav", 1);
    ConvolutionLayoutPatchbay bay{product.mainData};
    ChangeCounter written{product.mainData.impulseFileWritten};
};

void closeExportMenus()
{
    // Menus are dismissed through messages, so they have gone only after these are handled.
    juce::PopupMenu::dismissAllActiveMenus();
    EXPECT_TRUE (drainPendingMessages());
}

/** Gives the window keyboard focus, as the user's click would: a popup menu of a process that is
    not the foreground one closes itself at its first look at the mouse. */
bool focusWindowOf (juce::Component& component)
{
    // Focus is requested again on every round, because the system may grant it late or ignore an
    // early request. The result is false if the process is still not in front after 5 seconds.
    return pumpMessagesUntil (
        [&component]
        {
            if (auto* peer = component.getPeer())
                peer->grabFocus();

            return juce::Process::isForegroundProcess();
        },
        5000);
}

/** Presses a point of the bay that holds no pin, as a right click (the press carries the right
    button), a control-click or a plain click; answers the items of the menu that opened. */
juce::StringArray pressOffThePins (DesktopHost& host, juce::ModifierKeys modifiers)
{
    // Menus left from an earlier press are closed first, so the items returned belong to this
    // press. If no menu opens, the array is empty.
    closeExportMenus();
    host.press ({200.0f, 5.0f}, modifiers);
    host.release ({200.0f, 5.0f}, modifiers);
    EXPECT_TRUE (drainPendingMessages());
    return openMenuItems();
}

/** Presses a menu item without letting its action run yet. */
bool pressMenuItem (const juce::String& text)
{
    // The result is false if no menu is open or no item has exactly this title. The caller must
    // drain the messages before the item's action can run, which lets a test destroy things in
    // between.
    if (auto* menu = findOpenMenu())
        for (auto* item : menuItemsOf (*menu))
            if (item->getTitle() == text)
                return item->getActions().invoke (juce::AccessibilityActionType::press);

    return false;
}
} // namespace

TEST (ImpulseExport, theSuggestedNameComesFromOneFileOrALeftAndRightPair)
{
    struct Case
    {
        juce::StringArray paths;
        const char* suggestion;
    };

    // A pair may come in either order, but needs the same stem and exactly one capital L and one
    // capital R. A single file ending in C becomes "stereo", and its underscores turn into spaces,
    // while an old .tovi file keeps its name as it is, underscores included. Letter case counts in
    // the side letters and in the extension. Whatever does not fit, an empty list and three files
    // among it, gets the general name.
    const Case cases[] = {
        {{"/i/Hall_L.wav", "/i/Hall_R.wav"}, "Hall true stereo.tovi3"},
        {{"/i/Hall R.wav", "/i/Hall L.wav"}, "Hall true stereo.tovi3"},
        {{"/i/Hall L.wav", "/i/Room R.wav"}, "New Impulse.tovi3"},
        {{"/i/Hall_l.wav", "/i/Hall_r.wav"}, "New Impulse.tovi3"},
        {{"/i/Hall L.wav", "/i/Hall L.wav"}, "New Impulse.tovi3"},
        {{"/i/Plate C.wav"}, "Plate stereo.tovi3"},
        {{"/i/Big_Plate_C.aiff"}, "Big Plate stereo.tovi3"},
        {{"/i/Old.tovi"}, "Old.tovi3"},
        {{"/i/Old_Room.tovi"}, "Old_Room.tovi3"},
        {{"/i/Old.TOVI"}, "New Impulse.tovi3"},
        {{"/i/Hall.wav"}, "New Impulse.tovi3"},
        {{}, "New Impulse.tovi3"},
        {{"/i/A L.wav", "/i/B L.wav", "/i/A R.wav"}, "New Impulse.tovi3"},
    };

    for (const auto& c : cases)
        EXPECT_EQ (ConvolutionLayoutPatchbay::suggestFileName (c.paths), c.suggestion)
            << c.paths.joinIntoString (", ");
}

TEST (ImpulseExport, theMenuOffersSavingAndShowingReferencedFilesOnlyWhenSet)
{
    ExportFixture fixture;
    DesktopHost host (fixture.bay);
    ASSERT_TRUE (focusWindowOf (fixture.bay));
    const juce::StringArray save ("Save as new impulse file");
    const juce::StringArray both ("Save as new impulse file", "Show referenced files");

    EXPECT_EQ (pressOffThePins (host, juce::ModifierKeys::rightButtonModifier), save);
    EXPECT_EQ (pressOffThePins (host, juce::ModifierKeys::ctrlModifier), save);
    EXPECT_EQ (pressOffThePins (host, {}), juce::StringArray()) << "a left click shows nothing";

    int shown = 0;
    // The second menu item appears only from here on, because it depends on this callback being
    // set.
    fixture.bay.showReferencedFiles = [&shown] { ++shown; };
    EXPECT_EQ (pressOffThePins (host, juce::ModifierKeys::rightButtonModifier), both);
    ASSERT_TRUE (frame::chooseMenuItem ("Show referenced files"));
    EXPECT_EQ (shown, 1);

    // Saving asks for the name, offering the suggestion; "Done" exports.
    EXPECT_EQ (pressOffThePins (host, juce::ModifierKeys::rightButtonModifier), both);
    ASSERT_TRUE (frame::chooseMenuItem ("Save as new impulse file"));
    auto* dialog = fixture.bay.getFilenameBox().getDialogContainer().getDialog();
    ASSERT_NE (dialog, nullptr);
    EXPECT_TRUE (dialog->isVisible());
    EXPECT_EQ (fixture.bay.getFilenameBox().getEditor().getText(), "Hall true stereo.tovi3");

    // The second button is "Done". triggerClick only posts the click, so the export has run only
    // after the messages are drained.
    dialog->getSecondButton().triggerClick();
    ASSERT_TRUE (drainPendingMessages());
    const auto file = fixture.product.userFolder.getChildFile ("Hall true stereo.tovi3");
    EXPECT_TRUE (file.existsAsFile());
    EXPECT_EQ (fixture.product.takeMessages(),
               juce::StringArray ("File was exported to:" + file.getFullPathName()));
    // Still 1, so saving did not also call the callback of the other item.
    EXPECT_EQ (shown, 1);
    closeExportMenus();
}

TEST (ImpulseExport, aMenuItemChosenAfterThePatchBayWentDoesNothing)
{
    RoutingProduct product;
    // Held by pointer and not through ExportFixture, so that the bay can be destroyed while the
    // product and the counter variable live on.
    auto bay = std::make_unique<ConvolutionLayoutPatchbay> (product.mainData);
    int shown = 0;
    bay->showReferencedFiles = [&shown] { ++shown; };

    {
        // The inner scope takes the bay off the desktop before it is destroyed. The pressed item's
        // action is still waiting at that point.
        DesktopHost host (*bay);
        ASSERT_TRUE (focusWindowOf (*bay));
        EXPECT_EQ (pressOffThePins (host, juce::ModifierKeys::rightButtonModifier).size(), 2);
        ASSERT_TRUE (pressMenuItem ("Show referenced files"));
    }

    bay.reset();
    // Delivers the waiting action with the bay already gone; it must end there without calling the
    // callback.
    ASSERT_TRUE (drainPendingMessages());
    EXPECT_EQ (shown, 0);
    closeExportMenus();
}

TEST (ImpulseExport, theNameGetsTheExtensionUnlessItEndsWithItExactly)
{
    ExportFixture fixture;

    // "Room.TOVI3" gets a second extension because the comparison respects case. The three written
    // names differ, as they must: an export onto an existing name is refused.
    const std::pair<const char*, const char*> cases[] = {
        {"Room", "Room.tovi3"},
        {"Room.TOVI3", "Room.TOVI3.tovi3"},
        {"Hall.tovi3", "Hall.tovi3"},
    };

    int exports = 0;

    for (const auto& [typed, written] : cases)
    {
        fixture.exportAs (typed);
        // dispatch answers a running total, so the expected value grows by one with every export:
        // 1, 2, 3.
        EXPECT_EQ (fixture.written.dispatch(), ++exports);
        const auto file = fixture.product.userFolder.getChildFile (written);
        EXPECT_TRUE (file.existsAsFile()) << typed;
        EXPECT_EQ (fixture.product.takeMessages(),
                   juce::StringArray ("File was exported to:" + file.getFullPathName()));
        EXPECT_EQ (fixture.product.takeErrors(), juce::StringArray());
    }
}

TEST (ImpulseExport, eachOutcomeIsReportedWithItsTextInItsList)
{
    // A situation and its expected outcome. prepare runs after the impulse was loaded and before
    // the export, so it can change files or the folder under a loaded model. isError picks the
    // list that holds the line, writes says whether Room.tovi3 appears, and announces whether
    // impulseFileWritten fires.
    struct Case
    {
        const char* situation;
        std::function<juce::String (ExportFixture&)> prepare; // answers the expected line
        bool isError, writes, announces;
    };

    const Case cases[] = {
        {"no folder",
         [] (ExportFixture& f)
         {
             f.product.impulseFolderPath = {};
             return juce::String ("No default folder specified");
         },
         true, false, false},
        {"a missing folder",
         [] (ExportFixture& f)
         {
             f.product.impulseFolderPath = f.product.folder.getChildFile ("Gone").getFullPathName();
             return "This folder doesn't exist: " + f.product.impulseFolderPath;
         },
         true, false, false},
        {"a file folder",
         [] (ExportFixture& f)
         {
             // The path exists but is a file, which is reported with the same text as a missing
             // folder.
             f.product.impulseFolderPath = f.left.getFullPathName();
             return "This folder doesn't exist: " + f.left.getFullPathName();
         },
         true, false, false},
        {"an existing file",
         [] (ExportFixture& f)
         {
             const auto file = f.product.userFolder.getChildFile ("Room.tovi3");
             EXPECT_TRUE (file.replaceWithText ("mine"));
             return "A file with the same name exists: " + file.getFullPathName();
         },
         true, false, false},
        {"an existing folder",
         [] (ExportFixture& f)
         {
             // A folder of that name blocks the export just as a file does.
             const auto folder = f.product.userFolder.getChildFile ("Room.tovi3");
             EXPECT_TRUE (folder.createDirectory());
             return "A file with the same name exists: " + folder.getFullPathName();
         },
         true, false, false},
        {"a file that vanished after loading",
         [] (ExportFixture& f)
         {
             // The export reads the source files again, so a loaded impulse is not enough. This is
             // the one error that is still announced, although nothing was written.
             EXPECT_TRUE (f.right.deleteFile());
             return juce::String ("A problem occurred:\nFile not found\nCouldn't read impulse for re-save.");
         },
         true, false, true},
        {"files at one rate",
         [] (ExportFixture& f) {
             return "File was exported to:" +
                    f.product.userFolder.getChildFile ("Room.tovi3").getFullPathName();
         },
         false, true, true},
        {"files at two rates",
         [] (ExportFixture& f)
         {
             // Replaces the loaded 48 kHz file on disk by one at 44.1 kHz. The new rate is noticed
             // because the export reads the file again, and the text then mentions the resampling.
             EXPECT_TRUE (writeFloatWave (f.right, 1, 64, 44100.0, [] (int, int) { return 0.5f; }));
             return "File was exported and resampled to:" +
                    f.product.userFolder.getChildFile ("Room.tovi3").getFullPathName();
         },
         false, true, true},
    };

    for (const auto& c : cases)
    {
        // Each case gets a fresh product, since prepare damages the folder or the files.
        ExportFixture fixture;
        const auto line = c.prepare (fixture);
        // Taken after prepare, so its own changes are part of the baseline and only those of the
        // export can show up.
        const auto before = fixture.listing();
        fixture.exportAs ("Room");

        EXPECT_EQ (fixture.product.takeErrors(), c.isError ? juce::StringArray (line) : juce::StringArray())
            << c.situation;
        EXPECT_EQ (fixture.product.takeMessages(), c.isError ? juce::StringArray() : juce::StringArray (line))
            << c.situation;
        EXPECT_EQ (fixture.written.dispatch(), c.announces ? 1 : 0) << c.situation;

        // Exactly one path more than before, sorted again to match listing(). A temporary file
        // left behind would fail the comparison too.
        auto after = before;
        after.add (fixture.product.userFolder.getChildFile ("Room.tovi3").getFullPathName());
        after.sort (false);
        EXPECT_EQ (fixture.listing(), c.writes ? after : before) << c.situation << ": nothing else written";
    }
}

TEST (ImpulseExport, theWrittenFileHoldsTheImpulseAndItsAttributes)
{
    ExportFixture fixture;
    fixture.product.mainData.getImpulseFileAttributes().setString ("Description", "A hall, both sides");
    fixture.exportAs ("Both Sides");

    juce::String error;
    VantLib::Settings attributes ("ImpulseFileAttributes");
    const auto content = VantLib::readImpulseContainerFile (
        fixture.product.userFolder.getChildFile ("Both Sides.tovi3"), error, true, true, &attributes);
    ASSERT_NE (content, nullptr) << error;
    ASSERT_NE (content->audio, nullptr);

    // Channel j is item j: the one channel of Hall_L.wav, then that of Hall_R.wav.
    const auto& samples = content->audio->samples;
    EXPECT_EQ (content->audio->sampleRate, 48000.0);
    ASSERT_EQ (samples.getNumChannels(), 2);
    ASSERT_EQ (samples.getNumSamples(), 64);

    // The values run from 1.0 to 1.063 at i = 63, above full scale, so an exact match shows that
    // they are neither clipped nor rounded on the way into the file.
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 64; ++i)
            ASSERT_EQ (samples.getSample (c, i), 1.0f + (float) i / 1000.0f) << c << ", " << i;

    EXPECT_EQ (attributes.getString ("Description", {}), "A hall, both sides");
    EXPECT_TRUE (content->image.isEmpty()) << "plain audio files carry no picture";
}

TEST (ImpulseExport, namesThatWouldLeaveTheFolderAreRefused)
{
    // Covers a parent folder, a subfolder, an absolute path, the home sign and a backslash, which
    // separates folders only on some platforms. "sub/../x" would end up inside the folder and is
    // refused all the same.
    for (const juce::String name : {"../x", "sub/x", "/x", "~x", "a\\b", "sub/../x"})
    {
        ExportFixture fixture;
        // The subfolder exists, so "sub/x" is refused for its name and not because its folder is
        // missing.
        EXPECT_TRUE (fixture.product.userFolder.getChildFile ("sub").createDirectory());
        const auto before = fixture.listing();
        // "~x" could land outside the product's folder, where listing() does not look, so the
        // entries directly in the home folder are counted as well.
        const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
        const auto homeBefore = home.findChildFiles (juce::File::findFilesAndDirectories, false).size();

        fixture.exportAs (name);

        EXPECT_EQ (fixture.product.takeErrors(), juce::StringArray ("Invalid file name: " + name));
        EXPECT_EQ (fixture.product.takeMessages(), juce::StringArray());
        EXPECT_EQ (fixture.listing(), before) << name;
        EXPECT_EQ (home.findChildFiles (juce::File::findFilesAndDirectories, false).size(), homeBefore)
            << name;
        // A refused name is not announced, unlike a read failure during the export.
        EXPECT_EQ (fixture.written.dispatch(), 0);
    }
}
