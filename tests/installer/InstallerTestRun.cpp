/*
 * Runs the installer's view inside a TestInstallation and gives tests plain text to compare. The
 * constructors and the restart functions all end in start, which creates the view, sends it one
 * command and forgets the message boxes shown so far. A restart drops the old view first, so rows
 * and references taken from it are invalid afterwards. The free functions build packages and
 * describe folders, links, contents and permissions, looking at links themselves where it matters.
 */
#include "InstallerTestRun.h"

#include "installer/UserAccount.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

namespace tovi::test
{

InstallerTestRun::InstallerTestRun (InstallerEnvironment::RunKind runKind, const ZipItems& package,
                                    const juce::String& user)
    : installation (runKind)
    , userName (user)
{
    restart (package);
}

InstallerTestRun::InstallerTestRun (InstallerEnvironment::RunKind runKind, const juce::MemoryBlock& package,
                                    const juce::String& user)
    : installation (runKind)
    , userName (user)
{
    restart (package);
}

void InstallerTestRun::restart (const ZipItems& package)
{
    restart (writeZip (package));
}

void InstallerTestRun::restart (const juce::MemoryBlock& package)
{
    // The old view is destroyed before the package is exchanged, so it never sees the new one.
    view.reset();
    installation.installPackage (package);
    restart();
}

void InstallerTestRun::restart()
{
    // Without this the old view would still exist while start builds the next, since an assignment
    // destroys the old value last.
    view.reset();
    // The quotes keep a home path with spaces together as one argument after the user name.
    start (userName + " \"" + installation.home.getFullPathName() + "\"");
}

void InstallerTestRun::restartWithCommandLine (const juce::String& commandLine)
{
    view.reset();
    start (commandLine);
}

// Expects that the caller has already reset the view. The command is handled by a direct call, so
// no message loop has to deliver it, and clearing the boxes last leaves later checks with only
// what the test itself caused.
void InstallerTestRun::start (const juce::String& commandLine)
{
    view = installation.start (commandLine);
    view->handleCommandMessage (1);
    installation.presenter.boxes.clear();
}

MainContentComponent::PluginLocationInstaller& InstallerTestRun::row (const juce::String& formatName) const
{
    for (auto* r : view->getInstallers())
        if (r->getFormatName() == formatName)
            return *r;

    // Throwing ends the test with the missing name instead of handing out a null row.
    throw std::runtime_error ("no row " + formatName.toStdString());
}

void InstallerTestRun::choose (const juce::File& folder) const
{
    vst3().folderChooser.setCurrentFile (folder, false, juce::dontSendNotification);
}

juce::StringArray InstallerTestRun::logLines() const
{
    auto lines = juce::StringArray::fromLines (view->getLogEditorText());
    // Also removes lines that hold only white space, so tests can't tell where the log had blank
    // lines.
    lines.removeEmptyStrings();
    return lines;
}

juce::StringArray InstallerTestRun::boxMessages() const
{
    juce::StringArray messages;

    for (const auto& box : installation.presenter.boxes)
        messages.add (box.title + ": " + box.message);

    return messages;
}

juce::StringArray InstallerTestRun::boxTitles() const
{
    juce::StringArray titles;

    for (const auto& box : installation.presenter.boxes)
        titles.add (box.title);

    return titles;
}

juce::String InstallerTestRun::runningUserName()
{
    return UserAccount::current().name;
}

//==============================================================================
ZipItems packageWith (const ZipItems& content)
{
    // The binary of the VST3 bundle is left out so that content can bring its own without a
    // duplicate entry. If it brings none, the package has no such file.
    auto items = toZipItems (without (soundPackage(), "VST3/Tovi3.vst3/Contents/x86_64-linux/Tovi3.so"));
    items.insert (items.end(), content.begin(), content.end());
    return items;
}

juce::StringArray wholeDisk (const TestInstallation& installation)
{
    // Each part is sorted by itself and its paths are relative, so only the position tells root
    // entries from home entries.
    auto lines = listingOf (installation.root);
    lines.addArray (listingOf (installation.home));
    return lines;
}

juce::StringArray listingOf (const juce::File& folder)
{
    namespace fs = std::filesystem;
    juce::StringArray lines;
    const fs::path root (folder.getFullPathName().toStdString());

    // Does not descend into linked folders, and throws if the folder doesn't exist.
    for (const auto& entry : fs::recursive_directory_iterator (root))
    {
        const auto relative = juce::String (entry.path().lexically_relative (root).string());
        // Looks at the link, not its target, so a link is listed as "lib -> target" even if it is
        // broken. Folders end in a slash, files in their size.
        const auto status = fs::symlink_status (entry.path());

        if (fs::is_symlink (status))
            lines.add (relative + " -> " + juce::String (fs::read_symlink (entry.path()).string()));
        else if (fs::is_directory (status))
            lines.add (relative + "/");
        else
            lines.add (relative + " " + juce::String ((juce::int64) fs::file_size (entry.path())));
    }

    // The iterator's order is unspecified, so sorting makes listings comparable.
    lines.sort (false);
    return lines;
}

juce::StringArray pathsBelow (const juce::File& folder)
{
    namespace fs = std::filesystem;
    juce::StringArray paths;
    const fs::path root (folder.getFullPathName().toStdString());

    for (const auto& entry : fs::recursive_directory_iterator (root))
        paths.add (juce::String (entry.path().lexically_relative (root).string()));

    paths.sort (false);
    return paths;
}

juce::String linkTextOf (const juce::File& link)
{
    // A missing path or one that isn't a link gives an empty string instead of an exception.
    std::error_code error;
    const auto text = std::filesystem::read_symlink (link.getFullPathName().toStdString(), error);
    return error ? juce::String() : juce::String (text.string());
}

std::string contentOf (const juce::File& file)
{
    juce::MemoryBlock bytes;
    // A file that can't be read gives the same empty string as an empty file.
    file.loadFileAsData (bytes);
    return bytesOf (bytes);
}

std::string bytesOf (const juce::MemoryBlock& block)
{
    return block.isEmpty() ? std::string()
                           : std::string (static_cast<const char*> (block.getData()), block.getSize());
}

unsigned permissionsOf (const juce::File& file)
{
    struct stat info
    {
    };

    // lstat doesn't follow links. The mask keeps the set-user, set-group and sticky bits besides
    // the nine permission bits; a failure gives 0.
    return ::lstat (file.getFullPathName().toRawUTF8(), &info) == 0 ? (unsigned) (info.st_mode & 07777) : 0u;
}

uid_t ownerOf (const juce::File& file)
{
    struct stat info
    {
    };

    return ::lstat (file.getFullPathName().toRawUTF8(), &info) == 0 ? info.st_uid : (uid_t) -1;
}

unsigned lessUmask (unsigned permissions)
{
    // The mask can be read only by setting it, so it is put back at once. With 022, 0666 becomes
    // 0644.
    const auto mask = ::umask (0);
    ::umask (mask);
    return permissions & ~(unsigned) mask;
}

} // namespace tovi::test
