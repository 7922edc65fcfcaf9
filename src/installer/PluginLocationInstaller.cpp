/*
 * Puts one row's content from the package onto the disk, removes it again in a later run, and lays
 * out and paints the row. Installing checks the package entries, makes the folders, then writes
 * the files and saves an install record before the first write and again after the last. Removal
 * works from that record, which lies beside the run's settings file and so links one run to the
 * next. Within a run, createdItems gathers the full paths this row made; it limits what may change
 * owner, so the recursive ownership change has to follow the writing. Failures go to boxes whose
 * answer picks between retrying, ignoring and ending the run.
 */
#include "installer/PluginLocationInstaller.h"

#include "installer/FileOwnership.h"
#include "installer/InstallRecord.h"
#include "installer/PackageFolderContent.h"
#include "installer/SearchFileThread.h"
#include "installer/TargetWriter.h"

#include <cerrno>
#include <cstring>
#include <set>
#include <sys/stat.h>

namespace
{
using LocationIcon = juce::MessageBoxIconType;
using ItemKind = PackageFolderContent::Kind;

constexpr const char* makerFolderName = "Kelvarn";

// The folder of the plug-in's binary inside a bundle, named for the processor this program runs
// on, as Linux plug-in bundles name it.
constexpr const char* binaryFolder =
#if defined(__x86_64__)
    "Contents/x86_64-linux/";
#elif defined(__aarch64__)
    "Contents/aarch64-linux/";
#elif defined(__i386__)
    "Contents/i386-linux/";
#else
#error "Name the bundle folder of the plug-in's binary for this processor"
#endif

// Makes the folder and its missing parents, each 0755 less the umask, noting every folder it
// made, parents first.
juce::Result makeFolderTree (const juce::File& folder, juce::Array<juce::File>& made)
{
    // Ends the recursion at the nearest folder that exists. It counts as found and not as made, so
    // it is not added to made.
    if (folder.isDirectory())
        return juce::Result::ok();

    const auto parent = folder.getParentDirectory();

    // The root and an empty path are their own parents; without this test an absent one would
    // recurse forever.
    if (parent == folder)
        return juce::Result::fail ("Cannot create parent directory");

    // With only /a present, a call for /a/b/c makes /a/b first, then /a/b/c, and made lists them
    // in that order. When a deeper step fails, the parents already made stay on the disk and in
    // made.
    if (const auto result = makeFolderTree (parent, made); result.failed())
        return result;

    if (::mkdir (folder.getFullPathName().toRawUTF8(), 0755) == 0)
    {
        made.add (folder);
        return juce::Result::ok();
    }

    // Kept at once, because the isDirectory call below makes system calls of its own that may
    // change errno.
    const auto error = errno;

    // Another process can make the folder between the first test and mkdir. That is a success, but
    // the folder stays out of made, so it is not treated as this installer's own.
    if (error == EEXIST && folder.isDirectory())
        return juce::Result::ok();

    return juce::Result::fail (juce::String (std::strerror (error)));
}

// A path text that is not empty and names an existing directory. Only absolute paths count: a
// relative one would depend on the program's working directory.
bool isExistingFolder (const juce::File& folder)
{
    return folder != juce::File() && folder.isDirectory();
}

// An empty or relative text gives the empty File, which isExistingFolder turns down, so a stored
// location such as "plugins/vst" counts as no stored location.
juce::File folderFromText (const juce::String& path)
{
    return path.startsWithChar ('/') ? juce::File (path) : juce::File();
}

// Adds the items of more that the record does not list yet.
void addMissingItems (InstallRecord& record, const InstallRecord& more)
{
    // The pairs hold pointers, so that adding to list changes the record itself and not a copy of
    // its three lists.
    for (const auto& [list, additions] :
         {std::pair{&record.folders, &more.folders}, std::pair{&record.files, &more.files},
          std::pair{&record.links, &more.links}})
    {
        // Starts with what is listed; insert reports true for a new path alone, which also drops
        // repeats within the additions. A list of a, b with additions b, c, c becomes a, b, c in
        // that order.
        std::set<juce::String> listed (list->begin(), list->end());

        for (const auto& path : *additions)
            if (listed.insert (path).second)
                list->add (path);
    }
}

// The files and links of the record that are still at their places, and the recorded folders
// that hold them. A folder that only holds what was not installed is no longer the record's.
InstallRecord remainsOf (const InstallRecord& record, const RecordedFileRemover& disk)
{
    using Found = RecordedFileRemover::Found;
    InstallRecord remains{record.target, {}, {}, {}};
    // Relative paths of the folders that lie above at least one remaining file or link, at any
    // depth.
    std::set<juce::String> holders;

    for (const auto& [list, recorded] :
         {std::pair{&remains.files, &record.files}, std::pair{&remains.links, &record.links}})
    {
        for (const auto& path : *recorded)
        {
            // A recorded path that is gone, or where something other than a file or link now
            // stands, leaves the record here.
            if (disk.find (path) != Found::fileOrLink)
                continue;

            list->add (path);

            // Cuts the path at its last slash again and again: "Contents/x86_64-linux/Foo.so" adds
            // "Contents/x86_64-linux" and then "Contents". A path without a slash lies directly in
            // the target and adds no holder.
            for (auto end = path.lastIndexOfChar ('/'); end > 0;
                 end = path.substring (0, end).lastIndexOfChar ('/'))
                holders.insert (path.substring (0, end));
        }
    }

    for (const auto& folder : record.folders)
        if (holders.count (folder) > 0)
            remains.folders.add (folder);

    return remains;
}
} // namespace

// The cover is created here but not added as a child, so a row shows none until addAndMakeVisible
// is called for it.
MainContentComponent::PluginLocationInstaller::PluginLocationInstaller (MainContentComponent& view)
    : owner (view)
    , hideSettingsComponent (std::make_unique<HideSettingsComponent> (view))
{
    addAndMakeVisible (folderChooser);
    addAndMakeVisible (enableToggle);

    enableToggle.setWantsKeyboardFocus (false);
    enableToggle.setToggleState (true, juce::dontSendNotification);
    enableToggle.setColour (juce::ToggleButton::textColourId, juce::Colour (0xffffffff));
}

// Defined where HideSettingsComponent is a complete type, which the unique_ptr needs in order to
// delete it.
MainContentComponent::PluginLocationInstaller::~PluginLocationInstaller() = default;

juce::String MainContentComponent::PluginLocationInstaller::getDisplayName() const
{
    // Gives for example "VST3 64bit (not enabled)". Component::isEnabled also looks at the
    // parents, so the suffix appears as well while a parent component is disabled.
    return getFormatName() + (is64Bit() ? " 64bit" : " 32bit") + (isEnabled() ? "" : " (not enabled)");
}

juce::String MainContentComponent::PluginLocationInstaller::getSettingsKeyId() const
{
    // Leaves the enabled state out, unlike the display name, so that the keys and the record's
    // file name stay the same whether or not the row is enabled.
    return getFormatName() + (is64Bit() ? "_64" : "_32");
}

juce::String MainContentComponent::PluginLocationInstaller::getPackageFolder() const
{
    // A format "VST3" with the bundle "Foo.vst3" gives "VST3 64bit/Foo.vst3".
    // PluginBundleInstaller replaces this layout with its own.
    return getFormatName() + (is64Bit() ? " 64bit" : " 32bit") + "/" + getBundleName();
}

juce::File MainContentComponent::PluginLocationInstaller::getChosenFolder() const
{
    // Without a folder the chooser would answer the working directory.
    if (! folderChooser.getCurrentFileText().startsWithChar ('/'))
        return {};

    return folderChooser.getCurrentFile();
}

juce::File MainContentComponent::PluginLocationInstaller::getTargetFolder() const
{
    // No chosen folder stays no target folder; appending the bundle name to an empty path would
    // name a place that nobody picked.
    const auto chosen = getChosenFolder();
    return chosen == juce::File() ? juce::File() : chosen.getChildFile (getBundleName());
}

juce::File MainContentComponent::PluginLocationInstaller::getInstallRecordFile() const
{
    // For product Foo and key id VST3_64 the name is "Foo_VST3_64.installed". The target is not
    // part of the name, so one record serves a product and kind wherever it is installed;
    // readInstallRecord therefore compares the target stored inside.
    return owner.getRunSettings()->getFile().getSiblingFile (owner.productName + "_" + getSettingsKeyId() +
                                                             ".installed");
}

juce::String MainContentComponent::PluginLocationInstaller::getInstallLocationKey() const
{
    return "InstallLocation_" + owner.productName + "_" + getSettingsKeyId();
}

void MainContentComponent::PluginLocationInstaller::disable()
{
    // Disabling the component leaves the toggle's state as it was. Installing and counting bytes
    // test the toggle and not isEnabled, so it has to be switched off as well.
    setEnabled (false);
    enableToggle.setToggleState (false, juce::dontSendNotification);
}

juce::File MainContentComponent::PluginLocationInstaller::getFolderForRun (
    VantLib::Platform::FolderLocations::Kind allUsersKind,
    VantLib::Platform::FolderLocations::Kind userKind) const
{
    return owner.getLocations().getFolder (owner.isForAllUsers() ? allUsersKind : userKind);
}

juce::String MainContentComponent::PluginLocationInstaller::searchBundleParent (const juce::File& folder)
{
    juce::Array<juce::File> found;
    // The answer is the folder above the first match: finding /opt/vst3/Maker/Foo.vst3 gives
    // /opt/vst3/Maker, to which getTargetFolder appends the bundle name again.
    SearchFileThread::find (folder, found, juce::File::findDirectories, true, getBundleName());
    return found.isEmpty() ? juce::String() : found.getFirst().getParentDirectory().getFullPathName();
}

juce::String MainContentComponent::PluginLocationInstaller::findPluginFolder (const juce::File& systemFolder,
                                                                              const juce::File& userFolder,
                                                                              bool useMakerSubFolder)
{
    const auto stored = folderFromText (storedLocation);
    const auto storedExists = isExistingFolder (stored);

    // Tested before the searches, so a bundle lying directly in the stored folder wins without
    // walking any folder tree.
    if (storedExists && stored.getChildFile (getBundleName()).isDirectory())
    {
        owner.addLogLine ("File found in old location");
        return stored.getFullPathName();
    }

    // In a run for one user the system folder is the user's own: it is searched once.
    const auto userIsSeparate = userFolder != systemFolder;

    // The order sets the priority: stored, system, user. An empty File stands for a place to skip,
    // and isExistingFolder passes over it.
    for (const auto& folder :
         {storedExists ? stored : juce::File(), systemFolder, userIsSeparate ? userFolder : juce::File()})
        if (isExistingFolder (folder))
            if (const auto parent = searchBundleParent (folder); parent.isNotEmpty())
                return parent;

    // No bundle was found anywhere, but the user's earlier choice still goes before the default
    // folders.
    if (storedExists)
        return stored.getFullPathName();

    const auto systemMaker = systemFolder.getChildFile (makerFolderName);
    // Without a user folder this stays empty, so the pairs below that depend on it fail their test
    // and are passed over.
    const auto userMaker =
        userFolder == juce::File() ? juce::File() : userFolder.getChildFile (makerFolderName);

    if (! useMakerSubFolder)
    {
        if (isExistingFolder (systemFolder))
            return systemFolder.getFullPathName();

        if (isExistingFolder (userFolder))
            return userFolder.getFullPathName();

        // Neither folder exists, so the offer is a path still to be made; installFromPackage
        // creates the chosen folder together with its parents.
        return systemFolder.getFullPathName();
    }

    // The maker's folder of the system, else the user's: first where that folder exists, then
    // where its parent does.
    for (const auto& [candidate, condition] :
         {std::pair{systemMaker, systemMaker}, std::pair{userMaker, userMaker},
          std::pair{systemMaker, systemFolder}, std::pair{userMaker, userFolder}})
        if (isExistingFolder (condition))
            return candidate.getFullPathName();

    return systemMaker.getFullPathName();
}

//==============================================================================
struct MainContentComponent::PluginLocationInstaller::Written
{
    // Has to stay the first member: writeContent returns a braced text alone, which fills this one
    // and leaves stopped false.
    juce::String errorText; ///< what stopped the writing; empty when everything was written
    bool stopped = false;   ///< the run was ended in the middle
};

// A refused bundle name or package entry returns false before anything on the disk changes. After
// a cancellation, what was written so far stays, and the recursive ownership change, the stored
// location and the status text are skipped.
bool MainContentComponent::PluginLocationInstaller::installFromPackage()
{
    if (! enableToggle.getToggleState())
        return true;

    // Names of up to two characters include the empty one, "." and "..", with which the target
    // would be the chosen folder itself or its parent.
    if (const auto bundleName = getBundleName(); bundleName.length() <= 2)
    {
        showInternalError ("954256\n" + bundleName);
        return false;
    }

    // Every entry is checked before anything is written: the row writes all or nothing of a
    // package that could reach outside its target.
    const ZipDirectory directory (owner.packageData);
    const PackageFolderContent content (*owner.package, directory, getPackageFolder());

    if (content.getUnsafeEntry().isNotEmpty())
    {
        showInternalError ("70411\n" + content.getUnsafeEntry());
        return false;
    }

    // Forgets what an earlier installation of this row made. It has to happen before createFolder,
    // which starts filling the list again.
    createdItems.clear();
    const auto chosen = getChosenFolder();

    // A row without a folder is passed over and the run goes on with the next step; its status
    // text stays as it was.
    if (chosen == juce::File())
        return true;

    if (! chosen.isDirectory())
    {
        owner.addLogLine ("Create Path: " + chosen.getFullPathName());
        juce::Array<juce::File> madeByCreation;

        if (! createFolder (chosen, madeByCreation))
            return false;

        // "Ignore" makes createFolder return true as well, so the folder may still be absent here.
        if (chosen.isDirectory())
        {
            fixOwnership (chosen.getFullPathName(), false);

            // Only what this creation made goes to the user, up to three folders above.
            auto parent = chosen;

            for (int generation = 0; generation < 3; ++generation)
            {
                // The parent of the root is the root, so the loop needs no stop near the top.
                // Parents that existed before are not in madeByCreation and are left alone.
                parent = parent.getParentDirectory();
                fixOwnershipOfNewParent (madeByCreation, parent);
            }
        }
    }

    // The old installation is not emptied first: each file is replaced in one step, so an
    // interrupted installation leaves every file old or new; what the new package drops is
    // removed after the last new entry.
    const auto target = getTargetFolder();
    owner.addLogLine ("Create File: " + target.getFullPathName());

    // This list is not used afterwards: createFolder also notes its folders in createdItems, from
    // which the recursive ownership change below works.
    if (juce::Array<juce::File> madeByCreation; ! createFolder (target, madeByCreation))
        return false;

    const auto written = writeContent (content, directory);

    if (written.stopped)
        return false;

    finishedWithErrors = written.errorText.isNotEmpty();

    if (finishedWithErrors)
        owner.showBox ({LocationIcon::InfoIcon,
                        "Error",
                        "Could not create:\n" + target.getFullPathName() + "\n" + written.errorText,
                        {"OK"}});

    // Also done after a failed write, so that the part that did get written belongs to the user.
    // It has to follow writeContent, which fills createdItems.
    fixOwnership (target.getFullPathName(), true);
    recordInstallLocation();

    statusText = finishedWithErrors ? "finished with errors" : "finished";
    repaint();
    return true;
}

bool MainContentComponent::PluginLocationInstaller::createFolder (const juce::File& folder,
                                                                  juce::Array<juce::File>& madeByCreation)
{
    // Each turn tries the whole path again. Folders made in an earlier turn now exist and are
    // skipped, while madeByCreation keeps them from that turn.
    for (;;)
    {
        const auto result = makeFolderTree (folder, madeByCreation);

        // Noted before the result is looked at, since a failed attempt may have made some of the
        // parents. The list grows over the retries, hence the test for repeats.
        for (const auto& made : madeByCreation)
            createdItems.addIfNotAlreadyThere (made.getFullPathName());

        if (result.wasOk())
            return true;

        const auto answer =
            owner.showBox ({LocationIcon::QuestionIcon,
                            "An error has occurred",
                            "Please close all running applications. Could not create the directory:\n" +
                                folder.getFullPathName() + "\n" + result.getErrorMessage(),
                            {"Retry", "Ignore", "Cancel Installation"}});

        // The answer is the index of the button: 0 retries, 1 goes on without the folder, and
        // anything else ends the run.
        if (answer == 1)
            return true;

        if (answer != 0)
            return false;
    }
}

// Works in this order: save a record of the planned and the old items, clear stale temporary
// files, write folders and files, make links, remove dropped items, save the real state. An error
// text stops further writing but still reaches the last save.
auto MainContentComponent::PluginLocationInstaller::writeContent (const PackageFolderContent& content,
                                                                  const ZipDirectory& directory) -> Written
{
    const auto targetPath = getTargetFolder().getFullPathName();
    const auto recordFile = getInstallRecordFile();
    const auto destinationOf = [&targetPath] (const PackageFolderContent::Item& item)
    { return targetPath + "/" + item.path; };

    // The old record is read before anything changes: it tells what the new package drops.
    const auto oldReading = readInstallRecord();
    logProblems (oldReading);
    // Without a record for this target the old lists are empty, so nothing found there is later
    // removed as dropped.
    const auto old = oldReading.record.value_or (InstallRecord{targetPath, {}, {}, {}});

    // Recorded first with what the row is about to write and what the old installation has, so
    // that an interrupted installation can still be removed.
    InstallRecord record{targetPath, content.getFolders(), {}, {}};

    // Folders are already in the record through getFolders, and an entry that cannot be opened is
    // left out because it will not be written.
    for (const auto& item : content.getItems())
        if (item.canBeOpened && item.kind != ItemKind::folder)
            (item.kind == ItemKind::file ? record.files : record.links).add (item.path);

    addMissingItems (record, old);

    // Nothing of the package has been written yet. Without a saved record the row stops here with
    // an error text, as its files could not be removed by a later run.
    if (const auto problem = record.save (recordFile); problem.isNotEmpty())
        return {"Could not create:\n" + recordFile.getFullPathName() + "\n" + problem};

    const auto reportUnopened = [this]
    {
        owner.showBox ({LocationIcon::InfoIcon,
                        "Internal Error",
                        "Please contact support: Error Number: 553565732",
                        {"OK"}});
    };

    auto callbacks = getRemovalCallbacks();
    // Replaces the shared callback, which logs folders alone, so that an installation also logs
    // the single files it removes.
    callbacks.removed = [this] (const juce::String& path, bool isFolder)
    { owner.addLogLine ((isFolder ? "Delete Empty Folder " : "Remove Single File: ") + path); };

    // What an interrupted installation left under the writers' names goes first; the record,
    // saved above, lists every folder it could have written into.
    RecordedFileRemover (getTargetFolder(), callbacks)
        .removeStaleTemporaryFiles (record.folders, record.getFilesAndLinks());

    // Item paths are relative to the target, so on x86-64 the match is
    // "Contents/x86_64-linux/Foo.so" for a product named Foo; writeFile is told when it gets this
    // path.
    const auto binary = binaryFolder + owner.productName + ".so";
    TargetWriter writer (getTargetFolder());
    Written written;
    // From here the record gathers what was really written. The file on the disk keeps the
    // earlier, wider list until the save at the end.
    record = {targetPath, {}, {}, {}};

    // Folders and files in archive order, then the links, so that no link exists while a file
    // is written.
    for (const auto& item : content.getItems())
    {
        if (item.kind == ItemKind::link)
            continue;

        if (item.kind == ItemKind::folder)
        {
            if (const auto problem = writer.makeFolder (item.path); problem.isNotEmpty())
            {
                written.errorText = destinationOf (item) + "\n" + problem;
                break;
            }

            continue;
        }

        // Has to come before the stream is opened, since the stream is dereferenced below. The
        // entry is reported and skipped, and the loop goes on with the next one.
        if (! item.canBeOpened)
        {
            reportUnopened();
            continue;
        }

        // The same entryIndex is used for the package and for the directory, so both have to
        // number the entries alike.
        const std::unique_ptr<juce::InputStream> data (owner.package->createStreamForEntry (item.entryIndex));

        if (const auto problem = writer.writeFile (item.path, *data, *directory.getEntry (item.entryIndex),
                                                   item.path == binary);
            problem.isNotEmpty())
        {
            written.errorText = "Could not create:\n" + destinationOf (item) + "\n" + problem;
            break;
        }

        record.files.add (item.path);
        createdItems.add (destinationOf (item));

        // Receives the number of files written so far. A stop returns without the final save, so
        // the record on the disk still lists all planned and old items, and a later removal covers
        // whatever was reached.
        if (! owner.environment.continueAfterFile (record.files.size()))
        {
            written.stopped = true;
            return written;
        }
    }

    for (const auto& item : content.getItems())
    {
        // After an error the remaining links are passed over one by one, so the first error text
        // is the one that is shown.
        if (item.kind != ItemKind::link || written.errorText.isNotEmpty())
            continue;

        if (! item.canBeOpened)
        {
            reportUnopened();
            continue;
        }

        // Tested before makeLink, so the text of a damaged entry does not become a link on the
        // disk.
        if (item.isDamaged)
            written.errorText =
                "Could not create:\n" + destinationOf (item) + "\n" + TargetWriter::damagedEntry;
        else if (const auto problem = writer.makeLink (item.path, item.linkText); problem.isNotEmpty())
            written.errorText = "Failed to create symbolic link:" + problem + "\n" + item.linkText + "\n" +
                                destinationOf (item);
        else
        {
            record.links.add (item.path);
            createdItems.add (destinationOf (item));
        }
    }

    // The record takes the folders reached, but createdItems below takes only those the writer
    // made, because that list decides what may change owner.
    record.folders = writer.getFoldersReached();

    for (const auto& folder : writer.getFoldersMade())
        createdItems.add (targetPath + "/" + folder);

    // What the new package drops goes only once the new installation is complete; after a
    // failed write the old files stay, recorded, for a later run.
    RecordedFileRemover remover (getTargetFolder(), callbacks);

    // A cancelled removal does not return at once: the record is still saved below, with what is
    // left of the old installation.
    if (written.errorText.isEmpty() && ! removeDroppedItems (old, content, remover))
        written.stopped = true;

    // The record lists what is there now: the new installation and what is left of the old one.
    addMissingItems (record, remainsOf (old, remover));

    // A failed save is reported only when nothing failed before it, so that the earlier cause is
    // not overwritten.
    if (const auto problem = record.save (recordFile); problem.isNotEmpty() && written.errorText.isEmpty())
        written.errorText = "Could not create:\n" + recordFile.getFullPathName() + "\n" + problem;

    return written;
}

bool MainContentComponent::PluginLocationInstaller::removeDroppedItems (const InstallRecord& old,
                                                                        const PackageFolderContent& content,
                                                                        RecordedFileRemover& remover)
{
    std::set<juce::String> kept;

    // Includes items that could not be opened, so an old file at such a path is not removed as
    // dropped. With old files a, b and a package of a, c, only b is dropped.
    for (const auto& item : content.getItems())
        kept.insert (item.path);

    for (const auto& folder : content.getFolders())
        kept.insert (folder);

    const auto dropped = [&kept] (const juce::StringArray& paths)
    {
        juce::StringArray result;

        for (const auto& path : paths)
            if (kept.count (path) == 0)
                result.add (path);

        return result;
    };

    const auto files = dropped (old.getFilesAndLinks()), folders = dropped (old.folders);

    if (files.isEmpty() && folders.isEmpty())
        return true;

    owner.addLogLine ("Delete/Replace Files");
    return remover.remove (files, folders);
}

InstallRecord::Reading MainContentComponent::PluginLocationInstaller::readInstallRecord() const
{
    auto reading = InstallRecord::load (getInstallRecordFile());
    const auto target = getTargetFolder();

    // The recorded paths are relative to their target. Applied to another folder, they would
    // remove files of the same names there.
    if (reading.record && (target == juce::File() || reading.record->target != target.getFullPathName()))
    {
        // Has to come before the reset, as it still reads the target from the record.
        reading.problems.add ("Install record for another folder: " + reading.record->target);
        reading.record.reset();
    }

    return reading;
}

void MainContentComponent::PluginLocationInstaller::logProblems (const InstallRecord::Reading& reading)
{
    for (const auto& problem : reading.problems)
        owner.addLogLine (problem);
}

juce::int64 MainContentComponent::PluginLocationInstaller::getPackageBytes() const
{
    if (! enableToggle.getToggleState())
        return 0;

    constexpr int chunkSize = 65536;
    const auto folder = getPackageFolder();
    auto& package = *owner.package;
    juce::HeapBlock<char> buffer (chunkSize);
    juce::int64 total = 0;

    for (int i = 0; i < package.getNumEntries(); ++i)
    {
        const auto* entry = package.getEntry (i);

        // Compares the start of the full entry name, so the row's folder has to be spelled as in
        // the package, letter case included.
        if (! entry->filename.startsWith (folder) || entry->isSymbolicLink)
            continue;

        const std::unique_ptr<juce::InputStream> stream (package.createStreamForEntry (i));

        // Entries that cannot be opened add nothing, in line with writeContent, which skips them.
        if (stream == nullptr)
            continue;

        // Ends at 0 for the end of the entry and also at a negative result for a read error; what
        // was read until then stays counted.
        for (int numRead; (numRead = stream->read (buffer, chunkSize)) > 0;)
            total += numRead;
    }

    return total;
}

//==============================================================================
bool MainContentComponent::PluginLocationInstaller::removeInstalledFiles()
{
    const auto target = getTargetFolder();
    const auto path = target.getFullPathName();
    owner.addLogLine ("Remove File: " + path);

    struct stat info
    {
    };

    // lstat looks at the path itself and does not follow a link, so a link whose destination is
    // gone still counts as present. With nothing there, or no folder chosen, there is nothing to
    // remove and the run goes on.
    if (path.isEmpty() || ::lstat (path.toRawUTF8(), &info) != 0)
        return true;

    const auto reading = readInstallRecord();
    logProblems (reading);

    if (! reading.record)
    {
        owner.addLogLine ("Not installed by this installer: " + path);
        return true;
    }

    RecordedFileRemover remover (target, getRemovalCallbacks());

    // The lstat above also succeeds for a plain file or a link at this path; a target that the
    // remover does not accept as a folder is kept.
    if (! remover.hasTargetFolder())
    {
        owner.addLogLine ("Keep File: " + path);
        return true;
    }

    owner.addLogLine ("Remove Folder: " + path);
    const auto& record = *reading.record;

    // Checked before the first deletion. 150 files and links together still pass and 151 are
    // refused; folders are not counted.
    if (record.getFilesAndLinks().size() > maxFilesPerRemoval)
    {
        showInternalError ((isLibrary() ? "57846\n" : "82468\n") + path);
        return false;
    }

    owner.addLogLine ("Delete/Replace Files");
    // Comes first, because a leftover temporary file would keep its folder from becoming empty,
    // and folders go only when empty.
    remover.removeStaleTemporaryFiles (record.folders, record.getFilesAndLinks());
    // The target itself is tried only when the removal was not cancelled.
    const auto finished =
        remover.remove (record.getFilesAndLinks(), record.folders) && remover.removeTargetWhenEmpty();

    // The record stays for what could not be removed, so that a later run can finish the job.
    const auto remains = remainsOf (record, remover);
    const auto recordFile = getInstallRecordFile();
    // Files that were ignored or not reached after a cancellation count here. If one of ten
    // recorded files stays, the record is saved again with that file and the recorded folders
    // above it.
    finishedWithErrors = ! remains.getFilesAndLinks().isEmpty();

    if (remains.getFilesAndLinks().isEmpty())
    {
        // A record that cannot be deleted is only logged; the installed files are gone, so the
        // result stays that of the removal.
        if (! recordFile.deleteFile())
            owner.addLogLine ("Could not remove the install record: " + recordFile.getFullPathName());
    }
    else if (const auto problem = remains.save (recordFile); problem.isNotEmpty())
    {
        owner.addLogLine ("Could not update the install record: " + recordFile.getFullPathName() + ": " +
                          problem);
    }

    return finished;
}

RecordedFileRemover::Callbacks MainContentComponent::PluginLocationInstaller::getRemovalCallbacks()
{
    using Answer = RecordedFileRemover::Answer;

    // The three functions are, in order, the log, the notice of a removed item and the question
    // after a failure. They capture this row, so a remover that holds them must not outlive it.
    return {[this] (const juce::String& line) { owner.addLogLine (line); },
            [this] (const juce::String& path, bool isFolder)
            {
                if (isFolder)
                    owner.addLogLine ("Delete Empty Folder " + path);
            },
            [this] (const juce::String& path, bool isFolder)
            {
                const auto answer = owner.showBox (
                    {LocationIcon::QuestionIcon,
                     "An error has occurred",
                     juce::String ("Please close all running applications. Could not remove/replace the ") +
                         (isFolder ? "directory" : "file") + ":\n" + path,
                     {"Retry", "Ignore", "Cancel Installation"}});

                // Follows the order of the buttons above: 0, 1, and anything else as a
                // cancellation.
                return answer == 0 ? Answer::retry : answer == 1 ? Answer::ignore : Answer::cancel;
            }};
}

void MainContentComponent::PluginLocationInstaller::recordInstallLocation()
{
    const auto chosen = getChosenFolder().getFullPathName();
    auto* settings = owner.getRunSettings();
    // Stored twice: under "InstallLocation_Foo_VST3_64" for this product, and below without the
    // product name, where the product installed last sets the value.
    settings->setValue (getInstallLocationKey(), chosen);
    settings->setValue ("InstallLocation_" + getSettingsKeyId(), chosen);
    settings->saveIfNeeded();
}

void MainContentComponent::PluginLocationInstaller::showInternalError (const juce::String& details)
{
    owner.showBox ({LocationIcon::InfoIcon,
                    "Internal Error",
                    "Please contact support: Error Number: " + details,
                    {"OK"}});
}

//==============================================================================
void MainContentComponent::PluginLocationInstaller::fixOwnership (const juce::String& path, bool recursive)
{
    const auto showProblem = [this] (const juce::String& message) {
        owner.showBox ({LocationIcon::InfoIcon, "A problem occurred", message, {"OK"}});
    };

    const auto current = FileOwnership::read (path);

    if (current.error != 0)
        showProblem ("Couldn't check owner\n" + path + "\n" + juce::String (std::strerror (current.error)));

    const auto& account = owner.ownerAccount;
    const auto& home = owner.userHome;
    const auto madeHere = createdItems.contains (path);
    // has_value has to stay ahead of the comparison that dereferences account. Without recursive,
    // a folder that this installation did not make, or that already belongs to the user, is left
    // as it is.
    const auto change = account.has_value() && home.isNotEmpty() && path.isNotEmpty() && current.isFolder &&
                        (recursive || (madeHere && current.userId != account->userId)) &&
                        FileOwnership::liesBelow (path, home);

    if (! change)
    {
        owner.addLogLine ("Don't change owner '" + current.name + "': " + path);
        return;
    }

    owner.addLogLine ("Change owner '" + current.name + "': " + path);

    // Only what this installation made: what was there before, or was given another name since
    // (a hard link may lead anywhere), keeps its owner.
    juce::StringArray items;

    if (madeHere)
        items.add (path);

    if (recursive)
        for (const auto& item : createdItems)
            if (item.startsWith (path + "/"))
                items.add (item);

    for (const auto& item : items)
    {
        if (const auto result = FileOwnership::giveToUser (item, home, account->userId); result.error != 0)
        {
            showProblem ("changing ownership failed\n" + result.failedPath + "\n" +
                         juce::String (std::strerror (result.error)));
            // The first failure ends the change, so the user sees one box and the items after it
            // keep their owner.
            return;
        }
    }
}

void MainContentComponent::PluginLocationInstaller::fixOwnershipOfNewParent (
    const juce::Array<juce::File>& madeByCreation, const juce::File& folder)
{
    if (madeByCreation.contains (folder))
        fixOwnership (folder.getFullPathName(), false);
}

//==============================================================================
void MainContentComponent::PluginLocationInstaller::paint (juce::Graphics& g)
{
    const auto w = getWidth();
    const auto h = getHeight();

    // The layer opened here has to be closed by the matching test at the end, so the enabled state
    // must not change in between.
    if (! isEnabled())
        g.beginTransparencyLayer (0.5f);

    g.fillAll (juce::Colour (0x40ffffff));

    g.setColour (juce::Colour (0xffffffff));
    // Uses the middle third of the row: with a height of 90 the text box starts at 35 and is 20
    // high. One line at full scale means that a long text is shortened and not squeezed.
    g.drawFittedText (statusText, juce::jmin (w, 30) + 5, h / 3 + 5,
                      juce::jmax (0, w - juce::jmin (w, 30) - 10), juce::jmax (0, h - 2 * (h / 3) - 10),
                      juce::Justification::centredLeft, 1, 1.0f);

    if (! isEnabled())
        g.endTransparencyLayer();
}

void MainContentComponent::PluginLocationInstaller::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    // With a height of 90, t is 60: the toggle takes 0 to 30, the status text the middle, and the
    // chooser 65 to 85. The jmax calls keep the sizes of a very small row from going negative.
    const auto t = (2 * h) / 3;

    folderChooser.setBounds (5, t + 5, juce::jmax (0, w - 10), juce::jmax (0, h - t - 10));
    enableToggle.setBounds (juce::jmin (w, 5), 0, w - juce::jmin (w, 5), juce::jmax (0, h - t));
    // The same bounds as the chooser, so that the cover catches the clicks meant for it.
    hideSettingsComponent->setBounds (folderChooser.getBounds());
}

//==============================================================================
MainContentComponent::PluginLocationInstaller::HideSettingsComponent::HideSettingsComponent (
    MainContentComponent& view)
    : owner (&view)
{
}

void MainContentComponent::PluginLocationInstaller::HideSettingsComponent::paint (juce::Graphics& g)
{
    // The cast selects the withAlpha overload that counts from 0 to 255; 0x4c is 76, about 30
    // percent.
    g.fillAll (juce::Colour (0xff808080).withAlpha ((juce::uint8) 0x4c));
}

void MainContentComponent::PluginLocationInstaller::HideSettingsComponent::mouseDown (const juce::MouseEvent&)
{
    owner->showBox ({juce::MessageBoxIconType::InfoIcon,
                     "Please note:",
                     "It's not recommended to change the default installation folder.",
                     {"OK"}});

    // Fades for 250 milliseconds and leaves the cover invisible, after which clicks reach the
    // chooser below it.
    owner->animator.fadeOut (this, 250);
}
