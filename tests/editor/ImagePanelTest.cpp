/*
 * Drives the image panel in a desktop window with synthetic clicks, drops and menu choices, and
 * checks what it shows, which messages it queues and what ends up in the impulse file. Most tests
 * share one fixture, whose load step runs the message loop until the picture look-up has settled
 * and then empties the message queue, so that later checks see just the effects of the test's own
 * action. The file dialog is replaced by a callback that the fixture stores, and the test answers
 * it by calling it. Changes reach the panel through the message loop, so the loop has to run
 * between an action and its check.
 */
#include "editor/ImagePanel.h"

#include "MessageBoxTexts.h"
#include "PictureTestSupport.h"
#include "editor/ReverbEditorTestSupport.h"
#include "gui/frame/MenuTestSupport.h"
#include "support/ComponentSnapshot.h"
#include "support/FileSizeLimit.h"
#include "support/MessageLoop.h"
#include "support/UnprivilegedUser.h"

using namespace tovi::test::reverbeditor;
using namespace tovi::test::pictures;
using tovi::test::frame::chooseMenuItem;
using tovi::test::frame::findOpenMenu;
using tovi::test::frame::openMenuItems;
using tovi::test::widgets::DesktopHost;

namespace
{
// The path of the impulse file follows directly, so the trailing space is part of the menu text.
// The tests find and compare items by the whole text.
const juce::String changeText ("Change image of "), removeText ("Remove image of ");

// Returns its argument so that the size can be set inside a member initialiser, before the desktop
// host receives the panel.
ImagePanel& sizedPanel (ImagePanel& panel)
{
    panel.setSize (300, 200);
    return panel;
}

/** A picture panel of 300 x 200 on the desktop, on a plug-in instance with its editor, and a test
    chooser in place of the file dialog. */
struct PanelOnDesktop
{
    // No test waits on a real dialog: the panel's request for a file ends in this lambda, which
    // records it and keeps the panel's callback until the test calls it. The lambda captures the
    // fixture itself, so the fixture must stay where it was built.
    PanelOnDesktop()
    {
        panel.launchChooser =
            [this] (juce::FileChooser&, int flags, std::function<void (const juce::File&)> done)
        {
            ++chooserLaunches;
            chooserFlags = flags;
            finishChooser = std::move (done);
        };
        connectMessageBox (harness.editor());
        // The result is dropped on purpose: texts queued while the editor was being built must not
        // count towards the first check.
        messages();
    }

    // The body of a destructor runs before the members are destroyed, so an open menu is dismissed
    // while the panel it belongs to still exists.
    ~PanelOnDesktop() { juce::PopupMenu::dismissAllActiveMenus(); }

    VantLib::ConvolutionPluginV2_MainData& mainData() { return harness.processor->getMainData(); }
    VantLib::ImpulseFileAttributes& attributes() { return mainData().getImpulseFileAttributes(); }

    /** Makes the files the impulse, as the editor's drop does, and lets the views follow. */
    void load (const juce::StringArray& paths)
    {
        // The order matters. The pending messages tell the views about the new files, and that is
        // what starts the look-up showPicture() waits for. Texts queued by the load are thrown
        // away last. A failed ASSERT in a helper leaves just the helper: the failure is recorded,
        // but the calling test carries on.
        mainData().loadImpulseFiles (paths);
        ASSERT_TRUE (tovi::test::drainPendingMessages());
        showPicture();
        messages();
    }

    /** Runs the message loop until the picture view shows its newest look-up. */
    void showPicture()
    {
        // The look-up finishes later than the call that causes it, so the picture is read only
        // once nothing is pending. The limit turns a look-up that hangs into a failure.
        ASSERT_TRUE (tovi::test::pumpMessagesUntil (
            [this] { return ! panel.getImageView().isLookUpPending(); }, 10000));
    }

    /** The texts queued for the message box since the last call. */
    juce::StringArray messages() { return takeMessageBoxTexts (harness.editor()); }

    // The point is the centre of the 300 x 200 panel, clear of the info button and of the logos in
    // the lower right corner.
    void rightClick() { host.click ({150.0f, 100.0f}, {}, juce::ModifierKeys::rightButtonModifier); }

    /** Drops the files on the panel's window as the windowing system does. */
    void drop (const juce::StringArray& files)
    {
        // The position is in the coordinates of the window. The move comes first because JUCE uses
        // it to find the component under the mouse, and the drop then goes to that target. JUCE
        // delivers the drop itself by a posted message, so the files have not been handled until
        // the loop has been drained.
        juce::ComponentPeer::DragInfo info;
        info.files = files;
        info.position = {150, 100};
        // A component has a peer only while it is on the desktop, so a null here means that the
        // window is missing.
        auto* peer = panel.getPeer();
        ASSERT_NE (peer, nullptr);
        peer->handleDragMove (info);
        peer->handleDragDrop (info);
        ASSERT_TRUE (tovi::test::drainPendingMessages());
    }

    /** Right-click, the menu item, and (for a change) the file the test chooser answers. */
    void chooseImage (const juce::File& chosen)
    {
        // An impulse must be loaded, since the menu text is built from its first path. An empty
        // File passed as the answer stands for a dismissed chooser.
        rightClick();
        ASSERT_TRUE (chooseMenuItem (changeText + mainData().getArrangement().getDistinctFilePaths()[0]));
        // The menu choice must have led the panel to ask for a file by now. Without the check,
        // calling an empty std::function would throw.
        ASSERT_TRUE (finishChooser != nullptr);
        finishChooser (chosen);
        // Cleared so that the next call cannot pass the check above with the callback of an
        // earlier choice.
        finishChooser = nullptr;
    }

    // Works like chooseImage() up to the menu item, but there is no file to answer with.
    void removeImage()
    {
        rightClick();
        ASSERT_TRUE (chooseMenuItem (removeText + mainData().getArrangement().getDistinctFilePaths()[0]));
    }

    // The order of the members is the order of construction: the panel needs the harness's
    // processor, and the host needs the panel at its final size. Destruction runs backwards, so
    // the host goes before the panel and the panel before the processor.
    EditorHarness harness;
    ImagePanel panel{*harness.processor};
    DesktopHost host{sizedPanel (panel)};
    juce::File folder = tovi::test::makeTemporaryFolder ("picture-panel");
    int chooserLaunches = 0, chooserFlags = 0;
    // Empty until the panel asks for a file, and again once chooseImage() has answered.
    std::function<void (const juce::File&)> finishChooser;
};

// Gives 0 x 0 when no picture is shown, which equals a default Point, so a table can write an
// empty pair of braces for "no picture".
juce::Point<int> shownSize (ImagePanel& panel)
{
    const auto& image = panel.getImageView().getImage();
    return image.isValid() ? juce::Point<int> (image.getWidth(), image.getHeight()) : juce::Point<int>();
}
} // namespace

TEST (ImagePanel, theLogosFollowThePartnerFlagsAndThePicture)
{
    PanelOnDesktop fixture;
    const auto withPicture = writeTovi3 (fixture.folder.getChildFile ("Pictured.tovi3"), pngBytes (40, 30));
    const auto without = writeTovi3 (fixture.folder.getChildFile ("Bare.tovi3"), {});

    struct Case
    {
        const char* flags; // "TALO", "TALOretro", "TALOnature" set true
        bool picture;
        bool talo, retro, nature, quendt;
    };

    // In this table the retro and nature logos follow their own flags. The TALO logo needs its
    // flag without either of the others, and the Quendt logo needs TALO and no picture. For
    // example, TALO with TALOretro and no picture shows the retro and the Quendt logo, but not the
    // TALO logo.
    const Case cases[] = {
        {"", false, false, false, false, false},
        {"", true, false, false, false, false},
        {"TALO", true, true, false, false, false},
        {"TALO", false, true, false, false, true},
        {"TALOretro", true, false, true, false, false},
        {"TALOretro", false, false, true, false, false},
        {"TALO TALOretro", false, false, true, false, true},
        {"TALO TALOnature", true, false, false, true, false},
        {"TALOnature", false, false, false, true, false},
        {"TALO TALOretro TALOnature", true, false, true, true, false},
    };

    for (const auto& c : cases)
    {
        // The flags are set after the load, so whatever attributes the load brings in cannot
        // overwrite them.
        fixture.load ({(c.picture ? withPicture : without).getFullPathName()});
        // The text is split at spaces and compared by whole words, so "TALOretro" alone does not
        // count as "TALO". Each of the three keys is written as true or false, which clears what
        // the previous case had set.
        const auto flags = juce::StringArray::fromTokens (c.flags, false);

        for (const auto* key : {"TALO", "TALOretro", "TALOnature"})
            fixture.attributes().setBoolProperty (key, flags.contains (key));

        ASSERT_TRUE (tovi::test::drainPendingMessages());
        const auto name = juce::String (c.flags) + (c.picture ? " with picture" : " without");
        EXPECT_EQ (fixture.panel.getTaloLogo().isVisible(), c.talo) << name;
        EXPECT_EQ (fixture.panel.getTaloRetroLogo().isVisible(), c.retro) << name;
        EXPECT_EQ (fixture.panel.getTaloNatureLogo().isVisible(), c.nature) << name;
        EXPECT_EQ (fixture.panel.getQuendtLogo().isVisible(), c.quendt) << name;
    }
}

TEST (ImagePanel, childrenAt300By200AndTheInfoButtonOnlyWithADescription)
{
    PanelOnDesktop fixture;
    auto& panel = fixture.panel;

    // The expected numbers follow from fixed margins. The logos at the lower right end 5 pixels
    // from both edges (170 + 125 = 295, 145 + 50 = 195), and so does the wider pair (110 + 185 =
    // 295). The Quendt logo leaves 10 pixels on each side (300 - 20 = 280, 200 - 20 = 180). The
    // button sits 5 pixels from the left and the bottom (175 + 20 = 195).
    EXPECT_EQ (panel.getImageView().getBounds(), juce::Rectangle<int> (0, 0, 300, 200));
    EXPECT_EQ (panel.getTaloLogo().getBounds(), juce::Rectangle<int> (170, 145, 125, 50));
    EXPECT_EQ (panel.getTaloRetroLogo().getBounds(), juce::Rectangle<int> (110, 145, 185, 50));
    EXPECT_EQ (panel.getTaloNatureLogo().getBounds(), juce::Rectangle<int> (110, 145, 185, 50));
    EXPECT_EQ (panel.getQuendtLogo().getBounds(), juce::Rectangle<int> (10, 10, 280, 180));
    EXPECT_EQ (panel.getDescriptionButton().getBounds(), juce::Rectangle<int> (5, 175, 20, 20));
    EXPECT_EQ (panel.getDescriptionButton().getButtonText(), "i");
    EXPECT_EQ (panel.getDescriptionButton().getTooltip(), "i");

    // Smaller than the two margins of 10 together: 15 - 20 and 12 - 20 are negative, and the logo
    // must then get an empty size instead of a negative one.
    panel.setSize (15, 12);
    EXPECT_EQ (panel.getQuendtLogo().getBounds(), juce::Rectangle<int> (10, 10, 0, 0));
    // The click further down aims at the button's place in the full-size layout.
    panel.setSize (300, 200);

    // Empty, filled and empty again, so that the button is seen to appear and also to go away.
    for (const auto* description : {"", "Stone church, 2 s", ""})
    {
        fixture.attributes().setString ("Description", description);
        ASSERT_TRUE (tovi::test::drainPendingMessages());
        EXPECT_EQ (panel.getDescriptionButton().isVisible(), juce::String (description).isNotEmpty());
    }

    fixture.attributes().setString ("Description", "Stone church, 2 s");
    ASSERT_TRUE (tovi::test::drainPendingMessages());
    // Leaves the queue empty, so the text found after the click can only come from the click.
    fixture.messages();
    fixture.host.click (panel.getDescriptionButton().getBounds().getCentre().toFloat());
    EXPECT_EQ (fixture.messages(), juce::StringArray ("Stone church, 2 s"));
}

TEST (ImagePanel, snapshotsWithAPictureAndItsLogoAndWithTheGreyGradient)
{
    PanelOnDesktop fixture;
    // Here the flag is stored in the file and arrives with the load, whereas the logo test above
    // sets it on the attributes.
    fixture.load (
        {writeTovi3 (fixture.folder.getChildFile ("Partner.tovi3"), pngBytes (40, 30), {{"TALO", true}})
             .getFullPathName()});
    ASSERT_TRUE (fixture.panel.getTaloLogo().isVisible());

    const auto pictured = tovi::test::takeSnapshot (fixture.panel, "Image");
    const auto logoArea = fixture.panel.getTaloLogo().getBounds();
    const auto dark = tovi::test::countPixels (pictured, logoArea, tovi::test::isDarkerThan (0.3f));
    // The area is 125 x 50 = 6250 pixels, so more than 1562 of them must be dark.
    EXPECT_GT (dark, logoArea.getWidth() * logoArea.getHeight() / 4) << "the logo's dark plate";
    // This pixel lies far above the logo, which starts at y = 145, so it shows the picture. The
    // tolerance of 8 allows for small differences from scaling and drawing.
    EXPECT_TRUE (tovi::test::isColour (juce::Colours::lime, 8) (pictured.getPixelAt (150, 20)));

    fixture.load ({writeTovi3 (fixture.folder.getChildFile ("Partner bare.tovi3"), {}, {{"TALO", true}})
                       .getFullPathName()});
    ASSERT_TRUE (fixture.panel.getQuendtLogo().isVisible());

    const auto bare = tovi::test::takeSnapshot (fixture.panel, "Image without picture");
    // Column 3 is left of the Quendt logo, which starts at x = 10, so both pixels show the bare
    // background: the lighter grey in the top row, the darker one in row 199, the last of 200.
    EXPECT_TRUE (tovi::test::isColour (juce::Colour (0xff808080), 2) (bare.getPixelAt (3, 0)));
    EXPECT_TRUE (tovi::test::isColour (juce::Colour (0xff555555), 2) (bare.getPixelAt (3, 199)));
    const auto light = tovi::test::countPixels (bare, fixture.panel.getQuendtLogo().getBounds(),
                                                tovi::test::isColour (juce::Colour (0xfff4f4f4), 6));
    EXPECT_GT (light, 500) << "the partner company's logo";
}

TEST (ImagePanel, aRightClickOrCtrlClickOffersChangeAndRemoveALeftClickNothing)
{
    PanelOnDesktop fixture;
    const auto impulse = writeTovi3 (fixture.folder.getChildFile ("Hall.tovi3"), pngBytes (40, 30));
    fixture.load ({impulse.getFullPathName()});
    // Taken before the first click and compared at the end: opening and dismissing the menu must
    // not touch the file.
    const auto bytesBefore = fileBytes (impulse);
    // The comparison takes in the order as well: change first, then remove.
    const juce::StringArray expected (changeText + impulse.getFullPathName(),
                                      removeText + impulse.getFullPathName());

    fixture.rightClick();
    EXPECT_EQ (openMenuItems(), expected);
    // Must hold before the next line dereferences the menu.
    ASSERT_NE (findOpenMenu(), nullptr);
    tovi::test::takeSnapshot (*findOpenMenu(), "Image Menu");
    juce::PopupMenu::dismissAllActiveMenus();
    // Waits until the menu has really gone. Otherwise the next check could find this menu and pass
    // without the next click having opened one.
    ASSERT_TRUE (tovi::test::pumpMessagesUntil ([] { return findOpenMenu() == nullptr; }, 5000));

    // A left click with ctrl held. JUCE itself treats this as a menu click only on Apple systems,
    // but the test expects the menu wherever it runs.
    fixture.host.click ({150.0f, 100.0f}, juce::ModifierKeys::ctrlModifier);
    EXPECT_EQ (openMenuItems(), expected);
    juce::PopupMenu::dismissAllActiveMenus();
    ASSERT_TRUE (tovi::test::pumpMessagesUntil ([] { return findOpenMenu() == nullptr; }, 5000));

    // A click on a logo is a click on the picture.
    fixture.attributes().setBoolProperty ("TALO", true);
    ASSERT_TRUE (tovi::test::drainPendingMessages());
    // The point lies within the TALO logo, which covers x from 170 to 295 and y from 145 to 195.
    fixture.host.click ({290.0f, 190.0f}, {}, juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ (openMenuItems(), expected);
    juce::PopupMenu::dismissAllActiveMenus();
    ASSERT_TRUE (tovi::test::pumpMessagesUntil ([] { return findOpenMenu() == nullptr; }, 5000));

    fixture.host.click ({150.0f, 100.0f});
    // The loop runs first, so that a menu opened with a delay would be noticed too.
    tovi::test::drainPendingMessages();
    EXPECT_EQ (findOpenMenu(), nullptr);
    EXPECT_TRUE (fixture.messages().isEmpty());
    EXPECT_TRUE (sameBytes (fileBytes (impulse), bytesBefore));
}

TEST (ImagePanel, anImpulseThatCannotBeRewrittenOpensNoMenuAndSaysWhy)
{
    // The two refusals have different causes: an impulse made of two files has no single file to
    // write to, and a lone file may lack write permission. Both must show up at the right-click,
    // before a menu is offered.
    PanelOnDesktop fixture;
    const auto first = writeWave (fixture.folder.getChildFile ("Room L.wav"));
    const auto second = writeWave (fixture.folder.getChildFile ("Room R.wav"));
    const auto locked = writeTovi3 (fixture.folder.getChildFile ("Locked.tovi3"), pngBytes (40, 30));

    fixture.load ({first.getFullPathName(), second.getFullPathName()});
    fixture.rightClick();
    EXPECT_EQ (findOpenMenu(), nullptr);
    EXPECT_EQ (fixture.messages(),
               juce::StringArray ("Can't save because file consists out of mulitple files"));

    // Loaded while it is still writable, so that only the later right-click meets the lock.
    fixture.load ({locked.getFullPathName()});
    ASSERT_TRUE (locked.setReadOnly (true));
    // Has to come before the change of user, who may otherwise have no access to the temporary
    // folder.
    tovi::test::ScopedUnprivilegedUser::makeReachable (fixture.folder);
    {
        // A privileged user such as root can write to a read-only file, so the refusal can only be
        // seen as an ordinary user. The inner block limits the change to the click, and the checks
        // run after it has ended.
        tovi::test::ScopedUnprivilegedUser user;

        if (! user.isActive())
            GTEST_SKIP() << "cannot act as an ordinary user";

        fixture.rightClick();
    }
    EXPECT_EQ (findOpenMenu(), nullptr);
    const auto lines = fixture.messages();
    // The lines below index the first entry, so the count is settled first.
    ASSERT_EQ (lines.size(), 1);
    const juce::String refused ("Can't save because no write access to ");
    EXPECT_TRUE (lines[0].startsWith (refused)) << lines[0];
    // The message may show just the end of the path, so any tail of it is accepted. The length
    // check is needed because every string ends with the empty string, and a message without a
    // path would pass.
    EXPECT_TRUE (lines[0].length() > refused.length() &&
                 locked.getFullPathName().endsWith (lines[0].substring (refused.length())))
        << lines[0];
    locked.setReadOnly (false);
}

TEST (ImagePanel, changingAndRemovingThePictureRewritesOnlyAPictureIntoAToviThreeFile)
{
    PanelOnDesktop fixture;
    const auto& folder = fixture.folder;
    const auto png = writeBytes (folder.getChildFile ("chosen.png"), pngBytes (48, 36));
    // A wave file under a picture's name: the content has to decide, not the extension.
    const auto wavePicture = writeWave (folder.getChildFile ("not a picture.png"));
    const auto storedPicture = pngBytes (40, 30);

    struct Case
    {
        const char* name;
        const char* impulseName;
        // Puts a jpg with the impulse's base name next to it, for the view to fall back on.
        bool besideJpg;
        std::function<void (PanelOnDesktop&)> action;
        // A function and not a text, because the path of the impulse is known only inside the
        // loop.
        std::function<juce::String (const juce::File& impulse)> message; // empty: none
        bool rewritten;
        // The picture expected inside the file afterwards, compared only for rewritten files.
        // Empty means that no picture is stored.
        juce::MemoryBlock storedAfter;
        juce::Point<int> shownAfter;
    };

    const auto none = [] (const juce::File&) { return juce::String(); };

    // The rows separate what is stored from what is shown. In "removed with a jpg beside", the
    // stored 40 x 30 picture goes and the stored bytes are empty, yet the view ends at 24 x 18,
    // the size of the jpg. In the rows that fail or are dismissed, the picture shown stays as it
    // was before.
    const Case cases[] = {
        {"a chosen png",
         "Chosen.tovi3",
         false,
         [&png] (PanelOnDesktop& f) { f.chooseImage (png); },
         none,
         true,
         fileBytes (png),
         {48, 36}},
        {"a dismissed chooser",
         "Dismissed.tovi3",
         false,
         [] (PanelOnDesktop& f) { f.chooseImage ({}); },
         none,
         false,
         storedPicture,
         {40, 30}},
        {"a chosen file that is no picture",
         "Wave chosen.tovi3",
         false,
         [&wavePicture] (PanelOnDesktop& f) { f.chooseImage (wavePicture); },
         [&wavePicture] (const juce::File&)
         { return "Couldn't use file as image: " + wavePicture.getFullPathName(); },
         false,
         storedPicture,
         {40, 30}},
        {"removed with a jpg beside",
         "Removed.tovi3",
         true,
         [] (PanelOnDesktop& f) { f.removeImage(); },
         none,
         true,
         {},
         {24, 18}},
        {"a chosen png for a wave impulse",
         "Plain.wav",
         false,
         [&png] (PanelOnDesktop& f) { f.chooseImage (png); },
         [] (const juce::File&) { return juce::String ("Can't re-save non *.tovi3 file."); },
         false,
         {},
         {}},
        {"a failed write",
         "Full disk.tovi3",
         false,
         [&png] (PanelOnDesktop& f)
         {
             // The limit lives as long as this lambda, so it covers the write that the choice sets
             // off, but neither the set-up before nor the checks after.
             tovi::test::ScopedFileSizeLimit limit (1024);
             f.chooseImage (png);
         },
         [] (const juce::File& impulse) { return "Couldn't write to file: " + impulse.getFullPathName(); },
         false,
         storedPicture,
         {40, 30}},
    };

    for (const auto& c : cases)
    {
        const auto impulse = folder.getChildFile (c.impulseName);

        if (impulse.hasFileExtension ("wav"))
            writeWave (impulse);
        else
            writeTovi3 (impulse, storedPicture, {{"Description", "Nave"}, {"TALO", true}});

        // Written before the load, so that the file is there when the look-up runs.
        if (c.besideJpg)
            writeBytes (impulse.withFileExtension ("jpg"), jpegBytes (24, 18));

        fixture.load ({impulse.getFullPathName()});
        // Taken after the load, so a difference found later comes from the action and not from
        // loading.
        const auto before = fileBytes (impulse);
        const auto storedBefore = readTovi3 (impulse);

        c.action (fixture);
        // The action may start a new look-up, and reading the picture too early would give the old
        // size.
        fixture.showPicture();

        const auto expectedMessage = c.message (impulse);
        // Compares the whole queue: one expected text and no second one, or nothing at all.
        EXPECT_EQ (fixture.messages(),
                   expectedMessage.isEmpty() ? juce::StringArray() : juce::StringArray (expectedMessage))
            << c.name;
        EXPECT_EQ (shownSize (fixture.panel), c.shownAfter) << c.name;

        if (! c.rewritten)
        {
            // Where nothing may be written, the file must be the same byte for byte.
            EXPECT_TRUE (sameBytes (fileBytes (impulse), before)) << c.name;
            continue;
        }

        // A rewritten file legitimately differs in its bytes, so it is read back and compared part
        // by part: picture, attributes and samples.
        const auto stored = readTovi3 (impulse);
        ASSERT_TRUE (stored.readable) << c.name;
        EXPECT_TRUE (sameBytes (stored.picture, c.storedAfter)) << c.name;
        // Goes through the attributes the file had before, so a lost or altered one fails. An
        // attribute that was added would not.
        for (int i = 0; i < storedBefore.attributes.getNumProperties(); ++i)
        {
            const auto key = storedBefore.attributes.getPropertyName (i);
            EXPECT_EQ (stored.attributes[key], storedBefore.attributes[key])
                << c.name << " " << key.toString();
        }
        // Checked before the loops, which use the same channel index on both buffers.
        ASSERT_EQ (stored.samples.getNumChannels(), storedBefore.samples.getNumChannels()) << c.name;

        // Takes every 97th sample of each channel. The small tolerance allows for rounding when
        // samples are converted on the way through the file.
        for (int ch = 0; ch < stored.samples.getNumChannels(); ++ch)
            for (int i = 0; i < stored.samples.getNumSamples(); i += 97)
                EXPECT_NEAR (stored.samples.getSample (ch, i), storedBefore.samples.getSample (ch, i),
                             1.0e-6f)
                    << c.name;
    }

    // The flags come from the last launch in the loop: one existing file is to be opened, not a
    // folder and not several files.
    EXPECT_EQ (fixture.chooserFlags,
               juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles);
}

TEST (ImagePanel, droppedFilesTextBecomesTheDescriptionAPictureThePicture)
{
    PanelOnDesktop fixture;
    const auto& folder = fixture.folder;
    const juce::String description ("Recorded in the nave.\nTwo omnis, 8 m apart.");
    const auto text = writeBytes (folder.getChildFile ("About.txt"), textBytes (description));
    const juce::uint8 hostileBytes[] = {'N', 0x01, 0x1b, '[', '2', 'J', 0xc3, 0x28, 0xff, 0x80, 0x00, 'e'};
    const auto hostile =
        writeBytes (folder.getChildFile ("Hostile.txt"), {hostileBytes, sizeof (hostileBytes)});
    juce::MemoryBlock longText;
    // One byte more than 1 MiB, all zero: the smallest size that is refused.
    longText.setSize (1024 * 1024 + 1, true);
    const auto tooLong = writeBytes (folder.getChildFile ("Long.txt"), longText);
    const auto png = writeBytes (folder.getChildFile ("Dropped.png"), pngBytes (48, 36));
    const auto wave = writeWave (folder.getChildFile ("Dropped.wav"));
    const auto storedPicture = pngBytes (40, 30);

    struct Case
    {
        const char* name;
        juce::StringArray files;
        juce::String message;
        juce::String descriptionAfter;
        juce::MemoryBlock pictureAfter;
        bool rewritten;
    };

    // With three files dropped together, the png at the front becomes the picture, while the text
    // and the wave behind it change nothing and cause no message. For the broken text, the
    // expected value is whatever JUCE reads from the same file, so the table does not fix how bad
    // bytes are replaced.
    const Case cases[] = {
        {"a text file",
         {text.getFullPathName()},
         "new Description:\n" + description,
         description,
         storedPicture,
         true},
        {"three files",
         {png.getFullPathName(), text.getFullPathName(), wave.getFullPathName()},
         {},
         "Old",
         fileBytes (png),
         true},
        {"a wave",
         {wave.getFullPathName()},
         "Couldn't use file as image: " + wave.getFullPathName(),
         "Old",
         storedPicture,
         false},
        {"a text file over 1 MiB",
         {tooLong.getFullPathName()},
         "Couldn't read text file: " + tooLong.getFullPathName(),
         "Old",
         storedPicture,
         false},
        {"control characters and broken utf-8",
         {hostile.getFullPathName()},
         "new Description:\n" + hostile.loadFileAsString(),
         hostile.loadFileAsString(),
         storedPicture,
         true},
    };

    int index = 0;

    for (const auto& c : cases)
    {
        // The running number gives each case its own impulse file, so no case starts from what
        // another has written.
        const auto impulse =
            writeTovi3 (folder.getChildFile ("Dropped on " + juce::String (index++) + ".tovi3"),
                        storedPicture, {{"Description", "Old"}});
        fixture.load ({impulse.getFullPathName()});
        const auto before = fileBytes (impulse);

        fixture.drop (c.files);

        EXPECT_EQ (fixture.messages(),
                   c.message.isEmpty() ? juce::StringArray() : juce::StringArray (c.message))
            << c.name;
        // Checked twice: here in the loaded attributes, and below in the file read back from disk.
        EXPECT_EQ (fixture.attributes().getString ("Description", {}), c.descriptionAfter) << c.name;
        // True for refused drops too, since "Old" is still there as a description.
        EXPECT_TRUE (fixture.panel.getDescriptionButton().isVisible()) << c.name;

        if (! c.rewritten)
        {
            EXPECT_TRUE (sameBytes (fileBytes (impulse), before)) << c.name;
            continue;
        }

        const auto stored = readTovi3 (impulse);
        EXPECT_TRUE (sameBytes (stored.picture, c.pictureAfter)) << c.name;
        EXPECT_EQ (stored.attributes.getProperty ("Description").toString(), c.descriptionAfter) << c.name;
    }
}

TEST (ImagePanel, aDescriptionTheImpulseFileCannotTakeLeavesAttributesFileAndStateAsTheyWere)
{
    PanelOnDesktop fixture;
    const auto wave = writeWave (fixture.folder.getChildFile ("Plain.wav"));
    const auto right = writeWave (fixture.folder.getChildFile ("Plain R.wav"));
    const auto text = writeBytes (fixture.folder.getChildFile ("About.txt"), textBytes ("Small room"));

    struct Case
    {
        const char* name;
        juce::StringArray impulse;
        const char* refusal;
    };

    // Both impulses include the same first wave file, which is why comparing that one file is
    // enough for both cases.
    for (const auto& c : {Case{"a wave file", {wave.getFullPathName()}, "Can't re-save non *.tovi3 file."},
                          Case{"two files",
                               {wave.getFullPathName(), right.getFullPathName()},
                               "Can't save because file consists out of mulitple files"}})
    {
        fixture.load (c.impulse);
        // This sets the value in memory only and gives the drop something it could wrongly
        // replace.
        fixture.attributes().setString ("Description", "Old");
        ASSERT_TRUE (tovi::test::drainPendingMessages());
        const auto attributesBefore = fixture.attributes().getStateCopy();
        // The counter catches what comparing contents cannot: a description that was set and then
        // put back would leave equal attributes but a higher count.
        const auto counted = fixture.attributes().changeCount.load();
        const auto fileBefore = fileBytes (wave);
        juce::MemoryBlock stateBefore, stateAfter;
        // The state the host would save must also come out identical, so a refused drop leaves no
        // trace in a project.
        fixture.harness.processor->getStateInformation (stateBefore);

        fixture.drop ({text.getFullPathName()});

        EXPECT_EQ (fixture.messages(), juce::StringArray (c.refusal)) << c.name;
        EXPECT_EQ (fixture.attributes().getString ("Description", {}), "Old") << c.name;
        EXPECT_TRUE (fixture.attributes().getStateCopy().isEquivalentTo (attributesBefore)) << c.name;
        EXPECT_EQ (fixture.attributes().changeCount.load(), counted) << c.name;
        EXPECT_TRUE (sameBytes (fileBytes (wave), fileBefore)) << c.name;
        fixture.harness.processor->getStateInformation (stateAfter);
        EXPECT_EQ (stateAfter, stateBefore) << c.name;
    }
}

TEST (ImagePanel, menuAndChooserAnswersArrivingAfterThePanelIsGoneDoNothing)
{
    EditorHarness harness;
    const auto folder = tovi::test::makeTemporaryFolder ("picture-panel-gone");
    const auto impulse = writeTovi3 (folder.getChildFile ("Hall.tovi3"), pngBytes (40, 30));
    const auto png = writeBytes (folder.getChildFile ("chosen.png"), pngBytes (48, 36));
    harness.processor->getMainData().loadImpulseFiles ({impulse.getFullPathName()});
    ASSERT_TRUE (tovi::test::drainPendingMessages());
    connectMessageBox (harness.editor());
    takeMessageBoxTexts (harness.editor());
    const auto before = fileBytes (impulse);

    // Declared outside the block below, so the callback outlives the panel that handed it over.
    std::function<void (const juce::File&)> finish;
    {
        auto panel = std::make_unique<ImagePanel> (*harness.processor);
        panel->launchChooser =
            [&finish] (juce::FileChooser&, int, std::function<void (const juce::File&)> done)
        { finish = std::move (done); };
        // Reports the menu's answer directly, without opening a menu. The panel is then destroyed
        // at the end of the block, with its chooser still waiting.
        panel->onMenuResult (ImagePanel::changeImageItem);
        ASSERT_NE (panel->getChooser(), nullptr);
    }
    ASSERT_TRUE (finish != nullptr);
    // The answer names a valid picture, so a callback that still acted would change the file and
    // be noticed below.
    finish (png);

    // The window belongs to this holder and the panel is just its child, so the panel can be
    // destroyed while its menu is open and the window stays.
    juce::Component holder;
    holder.setSize (300, 200);
    auto panel = std::make_unique<ImagePanel> (*harness.processor);
    holder.addAndMakeVisible (*panel);
    sizedPanel (*panel);
    DesktopHost host (holder);
    host.click ({150.0f, 100.0f}, {}, juce::ModifierKeys::rightButtonModifier);
    ASSERT_NE (findOpenMenu(), nullptr);
    panel.reset();
    // The result is ignored because either outcome is fine: the menu may have closed along with
    // the panel, or still be there to be answered.
    chooseMenuItem (removeText + impulse.getFullPathName());
    juce::PopupMenu::dismissAllActiveMenus();

    EXPECT_TRUE (sameBytes (fileBytes (impulse), before));
    EXPECT_TRUE (takeMessageBoxTexts (harness.editor()).isEmpty());
}

TEST (ImagePanel, filesDroppedOverThePictureReachThePanelNotTheEditor)
{
    EditorHarness harness;
    auto& editor = harness.editor();
    // The editor owns the panel. The cast also checks that the image frame really holds one.
    auto* panel = dynamic_cast<ImagePanel*> (editor.getImageFrame().getContent());
    ASSERT_NE (panel, nullptr);

    const auto folder = tovi::test::makeTemporaryFolder ("picture-panel-editor");
    const auto impulse = writeTovi3 (folder.getChildFile ("Hall.tovi3"), {});
    const auto text = writeBytes (folder.getChildFile ("About.txt"), textBytes ("Wide hall"));
    harness.processor->getMainData().loadImpulseFiles ({impulse.getFullPathName()});
    connectMessageBox (editor);
    takeMessageBoxTexts (editor);

    DesktopHost host (*harness.wrapper);
    ASSERT_TRUE (panel->isShowing());
    ASSERT_FALSE (panel->getBounds().isEmpty());

    // The event goes to the window of the wrapper, so the point is converted from the panel's
    // coordinates to the wrapper's.
    juce::ComponentPeer::DragInfo info;
    info.files = {text.getFullPathName()};
    // Near the top, clear of the frame's corner square: the frame's notice strip may cover the
    // middle of the editor's lower part.
    info.position = harness.wrapper->getLocalPoint (panel, juce::Point<int> (100, 40));
    auto* peer = harness.wrapper->getPeer();
    ASSERT_NE (peer, nullptr);
    // The move lets JUCE pick the innermost interested component under the point, here the panel
    // and not the editor around it.
    peer->handleDragMove (info);
    peer->handleDragDrop (info);
    ASSERT_TRUE (tovi::test::drainPendingMessages());

    // The editor's own drop would have made the text file the impulse.
    EXPECT_EQ (harness.processor->getMainData().getArrangement().getDistinctFilePaths(),
               juce::StringArray (impulse.getFullPathName()));
    const auto texts = takeMessageBoxTexts (editor);
    EXPECT_EQ (texts, juce::StringArray ("new Description:\nWide hall")) << texts.joinIntoString ("|");
    EXPECT_TRUE (panel->getDescriptionButton().isVisible());
    EXPECT_FALSE (editor.getDraggingOverlay().isVisible());
}
