/*
 * Starts the installer's main view on made-up packages and checks which rows it offers, what they
 * answer, how they are laid out and painted, and how the set-up ends when a needed bundle is
 * absent. The tests derive a package from the sound one and hand it to RowsStartedView, which
 * installs it and then starts the view. The rows exist from that point on; agree() runs the set-up
 * behind the licence, after which folders, enablement and failures can be checked. Boxes, return
 * values and quit requests are read back from the installation the view was started from.
 */
#include "TestInstallation.h"
#include "installer/LibraryInstaller.h"
#include "installer/LicenseScreen.h"
#include "installer/PluginBundleInstaller.h"

#include "support/ComponentSnapshot.h"

#include <gtest/gtest.h>

namespace
{
using tovi::test::PackageEntries;
using tovi::test::TestInstallation;
using RunKind = InstallerEnvironment::RunKind;

// Keeps the order of getInstallers(), so comparing the result with a list also catches rows that
// are swapped, doubled or absent.
juce::StringArray formatNames (const MainContentComponent& view)
{
    juce::StringArray names;

    for (auto* row : view.getInstallers())
        names.add (row->getFormatName());

    return names;
}

PackageEntries withVst (PackageEntries entries)
{
    return tovi::test::with (std::move (entries), "VST/Tovi3.vst/Contents/x86_64-linux/Tovi3.so", "vst");
}

// The name can be replaced to try paths that merely resemble the library folder.
PackageEntries withLibrary (PackageEntries entries,
                            const juce::String& name = "ContentLibrary/Halls/Church.tovi3")
{
    return tovi::test::with (std::move (entries), name, "impulse");
}

// The package has to be installed before the view starts, because the rows are chosen from its
// entries.
struct RowsStartedView
{
    explicit RowsStartedView (const PackageEntries& package, RunKind runKind = RunKind::allUsers)
        : installation (runKind)
    {
        installation.installPackage (package);
        view = installation.start ("root \"" + installation.home.getFullPathName() + "\"");
    }

    /** The set-up that follows the licence agreement. */
    void agree() { view->handleCommandMessage (1); }

    // Throws rather than returning null, so a test asking for an absent row fails with the
    // format's name instead of dereferencing nothing.
    MainContentComponent::PluginLocationInstaller& row (const juce::String& formatName) const
    {
        for (auto* r : view->getInstallers())
            if (r->getFormatName() == formatName)
                return *r;

        throw std::runtime_error ("no row " + formatName.toStdString());
    }

    // Declared before the view, so that it is built first and, members being destroyed in reverse
    // order, outlives the view started from it.
    TestInstallation installation;
    std::unique_ptr<MainContentComponent> view;
};

// The rows are complete before the licence is agreed to, so agree() is not called here.
TEST (InstallerRows, PackageDecidesWhichRowsThereAreInAFixedOrder)
{
    struct Case
    {
        const char* name;
        PackageEntries package;
        juce::StringArray rows;
    };

    const auto sound = tovi::test::soundPackage();

    // AudioUnit, VST3 and AAX rows appear in all cases, while the library and VST rows depend on
    // how entry paths begin. "ContentLibraryOld/readme.txt" is enough for a library row, as no
    // slash is required after the name; "VSTplugins.txt" gives no VST row, as that one does need
    // "VST/".
    const Case cases[] = {
        {"plug-ins only", sound, {"AudioUnit", "VST3", "AAX"}},
        {"with VST", withVst (sound), {"AudioUnit", "VST", "VST3", "AAX"}},
        {"with library", withLibrary (sound), {"ContentLibrary", "AudioUnit", "VST3", "AAX"}},
        {"with both", withLibrary (withVst (sound)), {"ContentLibrary", "AudioUnit", "VST", "VST3", "AAX"}},
        {"name only beginning like the library",
         withLibrary (sound, "ContentLibraryOld/readme.txt"),
         {"ContentLibrary", "AudioUnit", "VST3", "AAX"}},
        {"VST without its slash",
         tovi::test::with (sound, "VSTplugins.txt", "x"),
         {"AudioUnit", "VST3", "AAX"}},
    };

    for (const auto& c : cases)
    {
        RowsStartedView started (c.package);
        EXPECT_EQ (formatNames (*started.view), c.rows) << c.name;

        for (auto* row : started.view->getInstallers())
        {
            EXPECT_EQ (row->getParentComponent(), started.view.get());
            EXPECT_TRUE (row->isVisible());
        }
    }
}

TEST (InstallerRows, EachKindAnswersItsNamesKeysAndPackageFolder)
{
    RowsStartedView started (withLibrary (withVst (tovi::test::soundPackage())));
    started.agree();

    struct Case
    {
        const char* format;
        const char* displayName;
        const char* settingsKeyId;
        const char* installLocationKey;
        const char* packageFolder;
        const char* bundleName;
        const char* removeWildcard;
    };

    // The location key is "InstallLocation_Tovi3_" followed by the settings key id: "VST3_64"
    // gives "InstallLocation_Tovi3_VST3_64". The library differs from the plug-ins in having no
    // "_64", a package folder without a bundle folder inside it, and a wildcard for the files to
    // remove.
    const Case cases[] = {
        {"ContentLibrary", "Tovi3 Content Library", "ContentLibrary", "InstallLocation_Tovi3_ContentLibrary",
         "ContentLibrary/", "Library.Tovi3", "*.tovi3;*.tovi3_relocated;*.txt"},
        {"AudioUnit", "AudioUnit 64bit (not enabled)", "AudioUnit_64", "InstallLocation_Tovi3_AudioUnit_64",
         "AudioUnit/Tovi3.component/", "Tovi3.component", ""},
        {"VST", "VST 64bit", "VST_64", "InstallLocation_Tovi3_VST_64", "VST/Tovi3.vst/", "Tovi3.vst", ""},
        {"VST3", "VST3 64bit", "VST3_64", "InstallLocation_Tovi3_VST3_64", "VST3/Tovi3.vst3/", "Tovi3.vst3",
         ""},
        {"AAX", "AAX 64bit (not enabled)", "AAX_64", "InstallLocation_Tovi3_AAX_64", "AAX/Tovi3.aaxplugin/",
         "Tovi3.aaxplugin", ""},
    };

    for (const auto& c : cases)
    {
        const auto& row = started.row (c.format);
        EXPECT_EQ (row.enableToggle.getButtonText(), c.displayName);
        EXPECT_EQ (row.getSettingsKeyId(), c.settingsKeyId);
        EXPECT_EQ (row.getInstallLocationKey(), c.installLocationKey);
        EXPECT_EQ (row.getPackageFolder(), c.packageFolder);
        // Holds for AudioUnit and AAX too, although the package has no entries for them, so it
        // does not tell whether the bundle is there.
        EXPECT_TRUE (row.isPackageFolder());
        EXPECT_EQ (row.getBundleName(), c.bundleName);
        EXPECT_EQ (row.getRemoveWildcard(), c.removeWildcard);
        EXPECT_EQ (row.isLibrary(), juce::String (c.format) == "ContentLibrary");
    }

    // A set-up that had failed would have left a box and a quit request, as in the last test
    // below.
    EXPECT_TRUE (started.installation.presenter.boxes.empty());
    EXPECT_EQ (started.installation.quitRequests, 0);
}

TEST (InstallerRows, KindsWithoutFoldersOnThisSystemAreShownDisabledAtHalfOpacity)
{
    RowsStartedView started (withVst (tovi::test::soundPackage()));
    started.agree();

    // Rows alone, without their children, so that only their own fill is measured.
    const auto fillAlpha = [] (MainContentComponent::PluginLocationInstaller& row)
    {
        // The image starts out fully transparent, so the alpha read back is that of the row's own
        // fill: 0x20 (32 of 255) when disabled, 0x40 (64) when enabled. The checks allow a
        // difference of 1 for rounding.
        juce::Image image (juce::Image::ARGB, row.getWidth(), row.getHeight(), true);
        juce::Graphics g (image);
        row.paint (g);
        return (int) image.getPixelAt (2, row.getHeight() / 2).getAlpha();
    };

    for (const auto* format : {"AudioUnit", "AAX"})
    {
        auto& row = started.row (format);
        EXPECT_FALSE (row.isEnabled()) << format;
        EXPECT_FALSE (row.enableToggle.getToggleState()) << format;
        EXPECT_EQ (row.folderChooser.getCurrentFileText(), "") << format;
        EXPECT_EQ (row.getTargetFolder(), juce::File()) << format;
        EXPECT_NEAR (fillAlpha (row), 0x20, 1) << format;
    }

    for (const auto* format : {"VST", "VST3"})
    {
        auto& row = started.row (format);
        EXPECT_TRUE (row.isEnabled()) << format;
        EXPECT_TRUE (row.enableToggle.getToggleState()) << format;
        EXPECT_TRUE (
            row.folderChooser.getCurrentFileText().startsWith (started.installation.root.getFullPathName()))
            << format;
        EXPECT_NEAR (fillAlpha (row), 0x40, 1) << format;
    }

    // On the view's background: a disabled row's fill is fainter, and its toggle text never
    // reaches white.
    started.view->getLicenseScreen()->setVisible (false);
    const auto picture = tovi::test::takeSnapshot (*started.view, "rows");
    const auto background = juce::Colour (0xff001f36);

    for (const auto* format : {"AudioUnit", "VST"})
    {
        const auto& row = started.row (format);
        const auto expectedAlpha = row.isEnabled() ? 0x40 : 0x20;
        // Ordinary blending of white over the background gives about (64, 87, 104) for alpha 0x40
        // and about (32, 59, 79) for 0x20, far enough apart to tell the two states.
        const auto fill = tovi::test::paintedOver (
            background, juce::Colour (0xffffffff).withAlpha ((juce::uint8) expectedAlpha));
        // The middle third of the row. In a row 123 high it spans 41 to 82, between the toggle,
        // which ends at 41, and the folder chooser, which starts at 87, so the sampled pixel is
        // bare fill.
        const auto band =
            row.getBounds().withTrimmedTop (row.getHeight() / 3).withHeight (row.getHeight() / 3);

        EXPECT_TRUE (tovi::test::isColour (fill) (picture.getPixelAt (band.getX() + 2, band.getCentreY())))
            << format;

        // The toggle's bounds are relative to its row; adding the row's position turns them into
        // the view's coordinates, which the picture uses.
        const auto whitePixels =
            tovi::test::countPixels (picture, row.enableToggle.getBounds() + row.getPosition(),
                                     tovi::test::isColour (juce::Colours::white, 40));
        // Works both ways: an enabled row must show some near-white text, a disabled one none at
        // all.
        EXPECT_EQ (whitePixels > 0, row.isEnabled()) << format << ": " << whitePixels;
    }
}

TEST (InstallerRows, RowsFillTwoColumnsLineByLine)
{
    RowsStartedView started (withLibrary (withVst (tovi::test::soundPackage())));
    ASSERT_EQ (started.view->getInstallers().size(), 5);
    started.view->setSize (800, 600);

    // Across, 10 + 385 + 10 + 385 + 10 makes 800. Down, lines are 123 high with a gap of 10, so
    // they start at 110, 243 and 376. The fifth row stands alone at the left.
    const juce::Rectangle<int> expected[] = {
        {10, 110, 385, 123},  {405, 110, 385, 123}, {10, 243, 385, 123},
        {405, 243, 385, 123}, {10, 376, 385, 123},
    };

    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (started.view->getInstallers()[i]->getBounds(), expected[i]) << i;

    // The toggle takes the top third, 123 / 3 = 41. The chooser ends 5 short of the row's right
    // and bottom edges: 5 + 375 = 380 and 87 + 31 = 118.
    auto& row = *started.view->getInstallers()[0];
    EXPECT_EQ (row.enableToggle.getBounds(), juce::Rectangle<int> (5, 0, 380, 41));
    EXPECT_EQ (row.folderChooser.getBounds(), juce::Rectangle<int> (5, 87, 375, 31));
    EXPECT_EQ (row.hideSettingsComponent->getBounds(), row.folderChooser.getBounds());
}

TEST (InstallerRows, PackageWithoutTheBundleOfAnEnabledRowEndsTheSetUp)
{
    // With this entry gone nothing is left below VST3/Tovi3.vst3/, which is the path the message
    // reports.
    const auto package =
        tovi::test::without (tovi::test::soundPackage(), "VST3/Tovi3.vst3/Contents/x86_64-linux/Tovi3.so");
    RowsStartedView started (package);
    // Starting the view raises no box, which ties the failure to the set-up after the agreement.
    ASSERT_TRUE (started.installation.presenter.boxes.empty());

    started.agree();

    // Audio Unit and AAX are not in the package either; being disabled, they are not checked.
    ASSERT_EQ (started.installation.presenter.boxes.size(), 1u);
    const auto& box = started.installation.presenter.boxes[0];
    EXPECT_EQ (box.title, "Internal Error");

    // The message lists the entry names in the package's own order with a newline after each, so
    // the expected text is built from the same package.
    juce::String entries;

    for (const auto& entry : package)
        entries << entry.first << "\n";

    EXPECT_EQ (box.message,
               "Please contact support:\n\npath not found:\nVST3/Tovi3.vst3/\n\nzip content:\n" + entries);
    // The return value must be set exactly once, while repeated quit requests are accepted.
    EXPECT_EQ (started.installation.returnValues, std::vector<int>{3000});
    EXPECT_GE (started.installation.quitRequests, 1);
}

} // namespace
