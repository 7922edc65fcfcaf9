// The preferences page of the reverb editor: its layout at the editor's smallest size, the user
// impulse folder it stores and hands to the impulse browser, the read-only factory folder.

#include "editor/ReverbEditorTestSupport.h"
#include "editor/Tovi3AudioProcessorEditorPreferences.h"

#include "support/ComponentSnapshot.h"

using namespace tovi::test;
using namespace tovi::test::reverbeditor;
using tovi::test::widgets::DesktopHost;
using Preferences = Tovi3AudioProcessorEditor::Preferences;

namespace
{
// The page can be fetched without having been opened, as the folder tests below do.
Preferences& preferencesOf (Tovi3AudioProcessorEditor& editor)
{
    auto* page = dynamic_cast<Preferences*> (&editor.getPreferencesPanel());
    EXPECT_NE (page, nullptr);
    return *page;
}

/** Opens the page through the editor menu and waits until the switcher has moved it in place. */
void openPreferences (Tovi3AudioProcessorEditor& editor)
{
    // Calling the menu's callback directly takes the path of a chosen item without a popup menu
    // having to be shown.
    Tovi3AudioProcessorEditor::menuItemChosen (Tovi3AudioProcessorEditor::preferencesItem, &editor);
    auto& page = editor.getPreferencesPanel();
    // The page sits 100 px inside the editor on each side, so the expected area follows the size
    // the editor has at this moment; a test that resizes the editor does so before it calls this.
    const auto area = editor.getLocalBounds().reduced (100);
    EXPECT_TRUE (pumpMessagesUntil ([&] { return page.getBounds() == area && page.isVisible(); }, 5000));
}

juce::MemoryBlock propertiesFileBytes (Tovi3AudioProcessor& processor)
{
    auto& file = *processor.getProperties().propertiesFile;
    // Pending changes are flushed first, so a value set only in memory shows up in the bytes too.
    // With nothing to write, saveIfNeeded also returns true.
    EXPECT_TRUE (file.saveIfNeeded());
    juce::MemoryBlock bytes;
    file.getFile().loadFileAsData (bytes);
    return bytes;
}

/** Puts the stored user impulse folder back when the test ends. */
struct StoredImpulseFolder
{
    explicit StoredImpulseFolder (Tovi3AudioProcessor& processorToUse)
        : processor (processorToUse)
    {
    }

    ~StoredImpulseFolder()
    {
        // A key that was absent reads as an empty string and is put back as one.
        processor.getProperties().propertiesFile->setValue ("ImpulseLibraryPath", stored);
        processor.getProperties().propertiesFile->saveIfNeeded();
    }

    // Declared before stored, whose initialiser reads through it: members are initialised in
    // declaration order.
    Tovi3AudioProcessor& processor;
    const juce::String stored = processor.getProperties().propertiesFile->getValue ("ImpulseLibraryPath");
};
} // namespace

TEST (PreferencesPage, atTheSmallestEditorSizeItsRowsFitWithoutShrinking)
{
    EditorHarness harness;
    auto& editor = harness.editor();
    editor.setSize (960, 740);
    openPreferences (editor);
    auto& page = preferencesOf (editor);

    // 960 - 2 * 100 = 760 wide and 740 - 2 * 100 = 540 high.
    EXPECT_EQ (page.getBounds(), juce::Rectangle<int> (100, 100, 760, 540));
    EXPECT_EQ (page.getRowLayout().resultHeight, 423);

    // A child scaled down to fit would carry a transform other than the identity.
    for (auto* child : page.getChildren())
        EXPECT_TRUE (child->getTransform().isIdentity());

    // Centred: (760 - 100) / 2 = 330. Its bottom edge at 490 + 30 = 520 leaves 20 px below it.
    EXPECT_EQ (page.getCloseButton().getBounds(), juce::Rectangle<int> (330, 490, 100, 30));
    // The y positions work out as 151 here and 315 for the factory chooser, four steps of 41
    // further down. Both leave 20 px at either side: 760 - 2 * 20 = 720.
    EXPECT_EQ (page.getUserFolderChooser().getBounds(), juce::Rectangle<int> (20, 3 + 41 + 41 + 66, 720, 35));
    EXPECT_EQ (page.getFactoryFolderChooser().getBounds(),
               juce::Rectangle<int> (20, 3 + 41 * 6 + 66, 720, 35));

    const auto picture = takeSnapshot (page, "preferences");
    // Black is expected in the first and the last pixel, two opposite corners of the page. The
    // point (5, 530) lies left of the choosers and below the close button, so it shows the page's
    // own background, white at alpha 0xf2.
    EXPECT_TRUE (isColour (juce::Colours::black) (picture.getPixelAt (0, 0)));
    EXPECT_TRUE (isColour (juce::Colours::black) (picture.getPixelAt (759, 539)));
    EXPECT_TRUE (isColour (juce::Colour (0xf2ffffff)) (picture.getPixelAt (5, 530)));

    // triggerClick only posts the click, so the messages must run before the switcher is checked.
    page.getCloseButton().triggerClick();
    drainPendingMessages();
    EXPECT_EQ (editor.getFrame().switcher.getCurrentComponent(), nullptr);
}

TEST (PreferencesPage, openingAndClosingWritesNothing)
{
    EditorHarness harness;
    // Whatever opening the editor has queued runs before the bytes are taken, so that it can't be
    // mistaken for a write by the page.
    EXPECT_TRUE (drainPendingMessages());
    const auto before = propertiesFileBytes (*harness.processor);

    openPreferences (harness.editor());
    preferencesOf (harness.editor()).getCloseButton().triggerClick();
    EXPECT_TRUE (drainPendingMessages());

    EXPECT_EQ (harness.editor().getFrame().switcher.getCurrentComponent(), nullptr);
    EXPECT_EQ (propertiesFileBytes (*harness.processor), before);
}

TEST (PreferencesPage, aChosenUserFolderIsStoredAsChosenAndBecomesTheBrowsersRoot)
{
    EditorHarness harness;
    // Declared after the harness and so destroyed before it, while the processor still exists;
    // this also holds when an ASSERT leaves the test early.
    StoredImpulseFolder restore (*harness.processor);
    auto& editor = harness.editor();
    auto& page = preferencesOf (editor);
    const auto base = makeTemporaryFolder ("preferences");

    struct Case
    {
        const char* name;
        juce::File folder;
        bool create;
    };

    const Case cases[] = {
        {"an existing folder", base.getChildFile ("My Impulses"), true},
        {"a name with quotes and letters beyond ASCII", base.getChildFile ("Räume \"neu\""), true},
        {"a folder that does not exist", base.getChildFile ("not there"), false},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        if (c.create)
        {
            ASSERT_TRUE (c.folder.createDirectory());
        }

        // The synchronous notification runs the listeners before the call returns, so the checks
        // below need no message loop.
        page.getUserFolderChooser().setCurrentFile (c.folder, false, juce::sendNotificationSync);

        EXPECT_EQ (harness.processor->getProperties().propertiesFile->getValue ("ImpulseLibraryPath"),
                   c.folder.getFullPathName());
        auto& browser = *editor.getBrowserFrame().getContent();
        EXPECT_EQ (browser.getUserDirectory(), c.folder);
        // Choosing a user folder leaves the factory root as it was.
        EXPECT_EQ (browser.getFactoryDirectory(), juce::File (harness.processor->getContentLibraryFolder()));

        auto& pathBox = browser.getTreeBrowser()->getPathBox();
        juce::StringArray roots;

        for (int i = 0; i < pathBox.getNumItems(); ++i)
            roots.add (pathBox.getItemText (i));

        EXPECT_TRUE (roots.contains ("Tovi User Impulses"));
        EXPECT_TRUE (roots.contains ("Tovi Factory Impulses"));
    }

    base.deleteRecursively();
}

TEST (PreferencesPage, theFactoryFolderIsShownButTakesNoClicks)
{
    // The editor stays closed until open() below, so that it starts with the relative path already
    // stored.
    EditorHarness harness (false);
    StoredImpulseFolder restore (*harness.processor);
    harness.processor->getProperties().propertiesFile->setValue ("ImpulseLibraryPath", "not/absolute");
    harness.open();

    auto& page = preferencesOf (harness.editor());
    auto& factory = page.getFactoryFolderChooser();
    EXPECT_FALSE (factory.isEnabled());
    EXPECT_EQ (factory.getCurrentFile(), juce::File (harness.processor->getContentLibraryFolder()));

    // Nothing stored as an absolute path: the chooser's box is empty and says so.
    auto& user = page.getUserFolderChooser();

    for (auto* child : user.getChildren())
        if (auto* box = dynamic_cast<juce::ComboBox*> (child))
        {
            EXPECT_EQ (box->getText(), "");
            EXPECT_EQ (box->getTextWhenNothingSelected(), "<no path>");
        }

    // The page was not opened through the switcher here, so it is given its size by hand; the
    // click positions below depend on that layout.
    page.setBounds (0, 0, 760, 540);
    DesktopHost host (page);
    // Both counts are taken once the host exists, so that its own window is part of the baseline.
    // A menu or file dialog opened by a click would raise them.
    const auto modalBefore = juce::ModalComponentManager::getInstance()->getNumModalComponents();
    const auto windowsBefore = juce::Desktop::getInstance().getNumComponents();

    for (auto* child : factory.getChildren())
        if (dynamic_cast<juce::Button*> (child) != nullptr ||
            dynamic_cast<juce::ComboBox*> (child) != nullptr)
            host.click (page.getLocalArea (child, child->getLocalBounds()).getCentre().toFloat());

    // Menus and dialogs may open from a posted message, so the counts are compared only after the
    // queue has run.
    drainPendingMessages();
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), modalBefore);
    EXPECT_EQ (juce::Desktop::getInstance().getNumComponents(), windowsBefore);
    EXPECT_EQ (factory.getCurrentFile(), juce::File (harness.processor->getContentLibraryFolder()));
}
