/*
 * Clicks through an installer view and holds the outcome against expectations worked out from the
 * package's own zip entries, so the checks follow whatever the package holds. The central check
 * collects the rows that take part, works out the boxes and folder listings they must lead to,
 * then runs installation, reinstallation and uninstallation in that order on one disk. Each stage
 * relies on what the one before left there, and each begins with a cleared outcome, or the boxes
 * of two stages would be compared as one list.
 */
#include "FlowDriver.h"

#include "InstallerViewTestAccess.h"

#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <set>

namespace tovi::test
{

namespace
{
// Installing the same package over itself needs no more room, hence 0 MB.
const juce::String replacedReport =
    "Required additional space on 'Disk': 0 MB   Free space on disk: 100.00 GB\n";

juce::String requiredReport (juce::int64 bytes)
{
    // Rounds up to whole megabytes of 1000000 bytes: 4000 bytes give 1003999 / 1000000 = 1, and 0
    // bytes stay 0. The bound below keeps the figure at 999 or less, as the text is written in MB
    // only.
    const auto megabytes = (bytes + 999999) / 1000000;
    jassert (bytes <= 999000000);
    return "Required additional space on 'Disk': " + juce::String (megabytes) +
           " MB   Free space on disk: 100.00 GB\n";
}

juce::String lines (const juce::StringArray& texts)
{
    juce::String joined;

    for (const auto& text : texts)
        joined << text << "\n";

    return joined;
}

juce::int64 fileBytesBelow (const juce::MemoryBlock& package, const juce::String& folder)
{
    // The stream reads package in place, without a copy, so package has to outlive zip, which
    // deletes the stream.
    juce::ZipFile zip (new juce::MemoryInputStream (package, false), true);
    juce::int64 total = 0;

    // Links add nothing to the required space. The match is on the plain start of the name: "VST"
    // would also count what lies in "VST3/", so folder has to be long enough to tell them apart.
    for (int i = 0; i < zip.getNumEntries(); ++i)
        if (const auto* entry = zip.getEntry (i);
            entry->filename.startsWith (folder) && ! entry->isSymbolicLink)
            total += entry->uncompressedSize;

    return total;
}

// Opens the file anew at each call, so it sees what is on disk and not what a running view holds
// in memory. A missing key gives an empty string, which fails the comparison with a real path.
juce::String settingOf (const juce::File& settingsFile, const juce::String& key)
{
    juce::PropertiesFile::Options options;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    return juce::PropertiesFile (settingsFile, options).getValue (key);
}

void expectBoxes (const InstallerTestRun& run, const juce::StringArray& expected)
{
    // Compares texts, count and order at once, so an unexpected extra box fails too.
    EXPECT_EQ (run.boxMessages(), expected);
}

void resetOutcome (InstallerTestRun& run)
{
    run.installation.presenter.boxes.clear();
    run.installation.returnValues.clear();
    run.installation.quitRequests = 0;
}
} // namespace

void click (juce::Button& button)
{
    // triggerClick only posts the click; the flow, boxes included, runs while the messages are
    // drained. ASSERT_TRUE leaves just this function, so a caller goes on with its own checks
    // after a failure.
    button.triggerClick();
    ASSERT_TRUE (drainPendingMessages());
}

std::shared_ptr<FakeVolumes> oneRoomyVolume()
{
    auto volumes = std::make_shared<FakeVolumes>();
    // The 10485760 bytes on top are the reserve that is taken off before free space is reported,
    // which is how "100.00 GB" comes out.
    volumes->volumes[juce::File ("/")] = {"Disk", (juce::int64) 100000000000 + 10485760};
    return volumes;
}

juce::StringArray expectedListing (const juce::MemoryBlock& package, const juce::String& packageFolder)
{
    juce::ZipFile zip (new juce::MemoryInputStream (package, false), true);
    // A set, because a folder can turn up several times: from its own entry and from the entries
    // below it.
    std::set<juce::String> result;

    for (int i = 0; i < zip.getNumEntries(); ++i)
    {
        const auto* entry = zip.getEntry (i);

        if (! entry->filename.startsWith (packageFolder))
            continue;

        auto relative = entry->filename.substring (packageFolder.length());

        // packageFolder may come with or without its closing slash; both leave the same relative
        // path.
        while (relative.startsWithChar ('/'))
            relative = relative.substring (1);

        // This is the package folder's own entry, which stands for the target and not for
        // something in it.
        if (relative.isEmpty())
            continue;

        const auto isFolder = relative.endsWithChar ('/');
        relative = relative.trimCharactersAtEnd ("/");

        // Adds the folders above the entry, as a zip need not hold entries for them.
        // "Contents/x86_64-linux/Tovi3.so" adds "Contents/" and "Contents/x86_64-linux/"; then
        // indexOfChar gives -1 and the loop ends.
        for (auto end = relative.indexOfChar ('/'); end > 0; end = relative.indexOfChar (end + 1, '/'))
            result.insert (relative.substring (0, end) + "/");

        if (isFolder)
        {
            result.insert (relative + "/");
        }
        else if (entry->isSymbolicLink)
        {
            const std::unique_ptr<juce::InputStream> stream (zip.createStreamForEntry (i));
            result.insert (relative + " -> " + stream->readEntireStreamAsString());
        }
        else
        {
            result.insert (relative + " " + juce::String (entry->uncompressedSize));
        }
    }

    juce::StringArray listing;

    for (const auto& line : result)
        listing.add (line);

    // The order counts, since the whole array is compared with what listingOf returns.
    listing.sort (false);
    return listing;
}

ZipItems zipItemsOf (const juce::MemoryBlock& package, size_t maxFileBytes)
{
    juce::ZipFile zip (new juce::MemoryInputStream (package, false), true);
    ZipItems items;

    for (int i = 0; i < zip.getNumEntries(); ++i)
    {
        const auto* entry = zip.getEntry (i);

        if (entry->filename.endsWithChar ('/'))
        {
            items.push_back (ZipItem::folder (entry->filename));
            continue;
        }

        const std::unique_ptr<juce::InputStream> stream (zip.createStreamForEntry (i));
        juce::MemoryBlock data;
        // The default maxFileBytes would turn negative as ssize_t, so it is capped at SSIZE_MAX
        // first. Links pass through here too: their data is the path they point to.
        stream->readIntoMemoryBlock (data, (ssize_t) juce::jmin (maxFileBytes, (size_t) SSIZE_MAX));

        items.push_back (entry->isSymbolicLink ? ZipItem::link (entry->filename, data.toString())
                                               : ZipItem::file (entry->filename, data));
    }

    return items;
}

juce::Array<MainContentComponent::PluginLocationInstaller*> takingPart (const MainContentComponent& view)
{
    juce::Array<MainContentComponent::PluginLocationInstaller*> rows;

    // The pointers lead to rows of this view, so they have to be fetched again after
    // run.restart().
    for (auto* row : view.getInstallers())
        if (row->enableToggle.getToggleState() && row->getChosenFolder() != juce::File())
            rows.add (row);

    return rows;
}

juce::StringArray checkInstallReinstallUninstall (InstallerTestRun& run, const juce::MemoryBlock& package,
                                                  const std::function<void()>& afterInstall)
{
    auto& installation = run.installation;
    const auto forAllUsers = installation.environment.isForAllUsers();
    auto rows = takingPart (*run.view);
    EXPECT_FALSE (rows.isEmpty());

    juce::StringArray foldersToCreate, targets;
    juce::int64 required = 0;

    // Has to come before the click, since installing creates the folders whose absence is noted
    // here. The bytes are summed over the rows and rounded once: rows of 100017, 3000 and 4000
    // bytes make 1 MB, not 3.
    for (auto* row : rows)
    {
        if (! row->getChosenFolder().isDirectory())
            foldersToCreate.add (row->getChosenFolder().getFullPathName());

        targets.add (row->getTargetFolder().getFullPathName());
        required += fileBytesBelow (package, row->getPackageFolder());
    }

    {
        SCOPED_TRACE ("first installation");
        resetOutcome (run);
        installation.presenter.answers = {"Install Now!"};
        click (InstallerViewTestAccess::installButton (*run.view));

        const auto listing = (foldersToCreate.isEmpty() ? juce::String()
                                                        : "The following directories will be created:\n" +
                                                              lines (foldersToCreate) + "\n") +
                             "The following files will be created:\n" + lines (targets) + "\n";
        // boxMessages writes "title: message", and this title ends in a colon itself, hence the
        // two in a row.
        expectBoxes (run, {"Please confirm the installation settings:: " + listing + "\n" +
                               requiredReport (required) + "\n",
                           "Installation has finished!: "});
        // No return value set stands for exit code 0.
        EXPECT_TRUE (installation.returnValues.empty());
        EXPECT_EQ (installation.quitRequests, 1);

        for (auto* row : rows)
        {
            const auto chosen = row->getChosenFolder().getFullPathName();
            EXPECT_EQ (listingOf (row->getTargetFolder()), expectedListing (package, row->getPackageFolder()))
                << row->getDisplayName();
            EXPECT_EQ (row->statusText, "finished");
            EXPECT_TRUE (row->readInstallRecord().record.has_value()) << row->getDisplayName();

            // The folder is stored under two keys, with and without "Tovi3_", and both have to
            // agree.
            const auto settings = installation.getSettingsFile (forAllUsers);
            EXPECT_EQ (settingOf (settings, "InstallLocation_Tovi3_" + row->getSettingsKeyId()), chosen);
            EXPECT_EQ (settingOf (settings, "InstallLocation_" + row->getSettingsKeyId()), chosen);
        }
    }

    // Runs before the restart, while the first view still stands. It must leave targets and
    // records in place, as the next stage expects replaced files and an enabled uninstall button.
    if (afterInstall)
        afterInstall();

    {
        SCOPED_TRACE ("installation over the first");
        run.restart();
        resetOutcome (run);
        EXPECT_TRUE (run.view->getUninstallButton().isEnabled());
        installation.presenter.answers = {"Install Now!"};
        click (InstallerViewTestAccess::installButton (*run.view));

        // The section about directories is gone, as the first stage has created them.
        expectBoxes (run,
                     {"Please confirm the installation settings:: The following files will be replaced:\n" +
                          lines (targets) + "\n\n" + replacedReport + "\n",
                      "Installation has finished!: "});
        EXPECT_TRUE (installation.returnValues.empty());

        for (auto* row : takingPart (*run.view))
            EXPECT_EQ (listingOf (row->getTargetFolder()), expectedListing (package, row->getPackageFolder()))
                << row->getDisplayName();
    }

    {
        SCOPED_TRACE ("uninstallation");
        // targets[0] has to belong to a row whose uninstallation spares foreign files and the
        // folder around them; the loop further down expects the other targets to be gone as a
        // whole.
        const auto ownFile = juce::File (targets[0]).getChildFile ("My own impulse.tovi3");
        EXPECT_TRUE (ownFile.replaceWithText ("the user's own"));

        run.restart();
        resetOutcome (run);
        auto& uninstall = InstallerViewTestAccess::uninstallButton (*run.view);
        EXPECT_TRUE (uninstall.isVisible());
        EXPECT_TRUE (uninstall.isEnabled());
        installation.presenter.answers = {"Uninstall Now!"};
        click (uninstall);

        expectBoxes (run, {"Uninstalling: : The following files will be removed:\n" + lines (targets) + "\n",
                           "Uninstallation has finished!: "});
        EXPECT_TRUE (installation.returnValues.empty());
        EXPECT_EQ (installation.quitRequests, 1);

        EXPECT_EQ (pathsBelow (juce::File (targets[0])), juce::StringArray ("My own impulse.tovi3"));
        EXPECT_EQ (contentOf (ownFile), "the user's own");

        for (int i = 1; i < targets.size(); ++i)
            EXPECT_FALSE (juce::File (targets[i]).exists()) << targets[i];

        for (auto* row : takingPart (*run.view))
            EXPECT_EQ (row->statusText, "finished") << row->getDisplayName();
    }

    return targets;
}

} // namespace tovi::test
