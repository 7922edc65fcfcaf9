/*
 * Deletes recorded items through calls relative to open folder descriptors, so that a folder
 * swapped for a link cannot redirect a deletion. The constructor opens the parent and the target
 * once, and later walks start from a duplicate of the target's descriptor. remove and
 * removeTargetWhenEmpty go through removeAsking, which turns the outcome of removeEntry or
 * removeTarget into a callback, a log line or a question to the user. The stale file sweep takes
 * its own path and asks nothing. Without an open target the public operations end at once, and the
 * two deletions that can be cancelled report success.
 */
#include "installer/RecordedFileRemover.h"

#include "installer/PathComponents.h"
#include "platform/AtomicFile.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <limits>
#include <set>
#include <sys/stat.h>

namespace
{
// O_NOFOLLOW together with O_DIRECTORY makes the open fail on a link, even one that leads to a
// folder.
constexpr int folderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// Deletes the entry; when the folder refuses it, gives the folder its owner's write permission
// and tries once more. Leaves the first failure's reason in errno.
bool unlinkAllowingWrite (int folder, const char* name, int flags)
{
    if (::unlinkat (folder, name, flags) == 0)
        return true;

    // Saved at once, because the calls below overwrite errno and the callers choose an outcome by
    // the first failure.
    const auto error = errno;

    if (error == EACCES || error == EPERM)
    {
        struct stat info
        {
        };

        // Acts only when the owner's write bit is missing, as otherwise the refusal has another
        // cause. The mask drops the file type bits and keeps the rest: 0555 becomes 0755.
        if (::fstat (folder, &info) == 0 && (info.st_mode & S_IWUSR) == 0 &&
            ::fchmod (folder, (info.st_mode & 07777) | S_IWUSR) == 0 && ::unlinkat (folder, name, flags) == 0)
            return true;
    }

    errno = error;
    return false;
}

// A link or a file where a folder was expected on the way.
bool isNotAFolder (int error)
{
    return error == ELOOP || error == ENOTDIR;
}

// Signal 0 delivers nothing and only checks that the process exists. Only ESRCH counts as ended:
// EPERM means that it runs under another user.
bool hasEnded (juce::int64 processId)
{
    // Such a number names no single process: kill takes zero and negative values as process
    // groups, and a larger one would be changed by the cast.
    if (processId <= 0 || processId > std::numeric_limits<pid_t>::max())
        return true;

    return ::kill ((pid_t) processId, 0) != 0 && errno == ESRCH;
}

// The names in the open folder, "." and ".." left out.
juce::StringArray namesIn (int folder)
{
    juce::StringArray names;
    // fdopendir takes over the descriptor it is given and closedir closes it, so it gets a
    // duplicate and the caller's descriptor stays open.
    const auto copy = ::dup (folder);
    auto* listing = copy >= 0 ? ::fdopendir (copy) : nullptr;

    if (listing == nullptr)
    {
        // When fdopendir fails, the duplicate still belongs to this function.
        if (copy >= 0)
            ::close (copy);

        return names;
    }

    // The names are collected in full before the caller deletes anything, so deletions cannot
    // disturb the listing.
    while (const auto* entry = ::readdir (listing))
        if (const auto name = juce::String::fromUTF8 (entry->d_name); name != "." && name != "..")
            names.add (name);

    ::closedir (listing);
    return names;
}

juce::StringArray deepestFirst (juce::StringArray folders)
{
    // More components sort first: "a/b/c" (3), "a/b" (2), "a" (1). A folder has thus lost its
    // recorded subfolders by the time its own turn comes. Folders of equal depth keep their
    // recorded order.
    std::stable_sort (folders.begin(), folders.end(),
                      [] (const juce::String& a, const juce::String& b)
                      { return pathComponents (a).size() > pathComponents (b).size(); });
    return folders;
}
} // namespace

RecordedFileRemover::RecordedFileRemover (const juce::File& targetFolder, Callbacks callbacksToUse)
    : targetPath (targetFolder.getFullPathName())
    , callbacks (std::move (callbacksToUse))
{
    // The chosen folder is taken as it is, as the installation took it; the target inside it must
    // be a folder itself.
    parent.reset (::open (targetFolder.getParentDirectory().getFullPathName().toRawUTF8(),
                          O_RDONLY | O_DIRECTORY | O_CLOEXEC));

    if (parent.isOpen())
        target.reset (::openat (parent.get(), targetFolder.getFileName().toRawUTF8(), folderFlags));
}

// Opens the folder that the first depth components lead to, one component at a time; depth 0 gives
// a duplicate of the target's descriptor. On a failed step the result is closed and error holds
// the reason. If the duplication itself fails, error keeps the value the caller gave it.
ScopedDescriptor RecordedFileRemover::openFolder (const juce::StringArray& components, int depth,
                                                  int& error) const
{
    ScopedDescriptor folder (::dup (target.get()));

    for (int i = 0; i < depth && folder.isOpen(); ++i)
    {
        const auto next = ::openat (folder.get(), components[i].toRawUTF8(), folderFlags);

        // Read before reset, whose close may change errno.
        if (next < 0)
            error = errno;

        folder.reset (next);
    }

    return folder;
}

bool RecordedFileRemover::remove (const juce::StringArray& filesAndLinks, const juce::StringArray& folders)
{
    if (! hasTargetFolder())
        return true;

    // Files and links go first, since a folder can be deleted only once it is empty.
    for (const auto& path : filesAndLinks)
        if (! removeAsking (path, false))
            return false;

    for (const auto& path : deepestFirst (folders))
        if (! removeAsking (path, true))
            return false;

    return true;
}

// Repeats the deletion until it succeeds, needs no further attempt, or the user ignores or cancels
// it. An empty path stands for the target itself. False means cancel and ends the caller's loop as
// well.
bool RecordedFileRemover::removeAsking (const juce::String& path, bool isFolder)
{
    const auto fullPath = path.isEmpty() ? targetPath : targetPath + "/" + path;

    for (;;)
    {
        switch (path.isEmpty() ? removeTarget() : removeEntry (path, isFolder))
        {
            case Outcome::removed:
                // Only this callback may be left empty; log and askOnFailure are called unchecked,
                // and an empty std::function would throw.
                if (callbacks.removed)
                    callbacks.removed (fullPath, isFolder);

                return true;

            // Already absent, so there is nothing to report or log.
            case Outcome::gone:
                return true;

            case Outcome::kept:
                callbacks.log ("Keep File: " + fullPath);
                return true;

            case Outcome::failed:
                break;
        }

        switch (callbacks.askOnFailure (fullPath, isFolder))
        {
            case Answer::retry:
                // Continues the outer loop, which looks the item up afresh instead of relying on
                // the earlier result.
                continue;

            case Answer::ignore:
                callbacks.log ("Keep File: " + fullPath);
                return true;

            case Answer::cancel:
                return false;
        }
    }
}

auto RecordedFileRemover::removeEntry (const juce::String& path, bool isFolder) const -> Outcome
{
    const auto components = pathComponents (path);

    // A path without components names no entry in a folder, and the last component is needed
    // below.
    if (components.isEmpty())
        return Outcome::kept;

    int error = 0;
    const auto holder = openFolder (components, components.size() - 1, error);

    // A missing folder on the way means that the item is gone too. A link or file in a folder's
    // place means that the recorded item is out of reach, so it is kept. Other errors, such as
    // EACCES, go to the user.
    if (! holder.isOpen())
        return error == ENOENT ? Outcome::gone : isNotAFolder (error) ? Outcome::kept : Outcome::failed;

    const auto name = components[components.size() - 1];
    struct stat info
    {
    };

    if (::fstatat (holder.get(), name.toRawUTF8(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? Outcome::gone : Outcome::failed;

    // A link counts as a file here even when it points to a folder, because the lookup above
    // describes the link itself.
    const auto isExpectedKind =
        isFolder ? S_ISDIR (info.st_mode) : S_ISREG (info.st_mode) || S_ISLNK (info.st_mode);

    if (! isExpectedKind)
        return Outcome::kept;

    if (unlinkAllowingWrite (holder.get(), name.toRawUTF8(), isFolder ? AT_REMOVEDIR : 0))
        return Outcome::removed;

    // Something else took the name in the meantime, or the folder holds what was not recorded.
    if (errno == ENOENT)
        return Outcome::gone;

    // A folder that is not empty may be reported as either ENOTEMPTY or EEXIST.
    if (errno == ENOTEMPTY || errno == EEXIST || errno == EISDIR || errno == ENOTDIR)
        return Outcome::kept;

    return Outcome::failed;
}

// Works through the parent's descriptor, since a folder is deleted by its name in the folder
// above.
auto RecordedFileRemover::removeTarget() const -> Outcome
{
    struct stat opened
    {
    }, atItsPlace{};

    const auto name = juce::File (targetPath).getFileName();

    if (::fstat (target.get(), &opened) != 0 ||
        ::fstatat (parent.get(), name.toRawUTF8(), &atItsPlace, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? Outcome::gone : Outcome::failed;

    // Replaced since it was opened: not the folder the record speaks of.
    if (opened.st_dev != atItsPlace.st_dev || opened.st_ino != atItsPlace.st_ino)
        return Outcome::kept;

    // Plain unlinkat, so the permissions of the chosen parent folder are never changed.
    if (::unlinkat (parent.get(), name.toRawUTF8(), AT_REMOVEDIR) == 0)
        return Outcome::removed;

    if (errno == ENOENT)
        return Outcome::gone;

    return errno == ENOTEMPTY || errno == EEXIST || errno == ENOTDIR ? Outcome::kept : Outcome::failed;
}

bool RecordedFileRemover::removeTargetWhenEmpty()
{
    return ! hasTargetFolder() || removeAsking ({}, true);
}

void RecordedFileRemover::removeStaleTemporaryFiles (const juce::StringArray& folders,
                                                     const juce::StringArray& keep)
{
    if (! hasTargetFolder())
        return;

    // Entries must be written like path below, relative to the target and joined with "/", or they
    // do not match.
    const std::set<juce::String> kept (keep.begin(), keep.end());
    std::set<juce::String> searched;

    auto toSearch = folders;
    // The empty path adds the target itself, ahead of the folders below it.
    toSearch.insert (0, {});

    for (const auto& folder : toSearch)
    {
        const auto components = pathComponents (folder);
        const auto relative = components.joinIntoString ("/");
        int error = 0;

        // Compared after splitting and joining, so a folder listed twice, or listed as the empty
        // path, is searched once.
        if (! searched.insert (relative).second)
            continue;

        const auto holder = openFolder (components, components.size(), error);

        if (! holder.isOpen())
            continue;

        for (const auto& name : namesIn (holder.get()))
        {
            const auto path = relative.isEmpty() ? name : relative + "/" + name;
            const auto writer = VantLib::Platform::findWriterOfTemporaryName (name);
            struct stat info
            {
            };

            // Every condition must hold before a deletion: a temporary name, an ended writer, not
            // listed in keep, and still a file or link.
            if (! writer || ! hasEnded (*writer) || kept.count (path) > 0 ||
                ::fstatat (holder.get(), name.toRawUTF8(), &info, AT_SYMLINK_NOFOLLOW) != 0 ||
                ! (S_ISREG (info.st_mode) || S_ISLNK (info.st_mode)))
                continue;

            // A refused deletion is passed over, without changing the folder's permissions or
            // asking.
            if (::unlinkat (holder.get(), name.toRawUTF8(), 0) == 0 && callbacks.removed)
                callbacks.removed (targetPath + "/" + path, false);
        }
    }
}

auto RecordedFileRemover::find (const juce::String& path) const -> Found
{
    const auto components = pathComponents (path);

    if (! hasTargetFolder() || components.isEmpty())
        return Found::nothing;

    int error = 0;
    const auto holder = openFolder (components, components.size() - 1, error);
    struct stat info
    {
    };

    // Any failure gives nothing, so this answer does not prove that the path is free.
    if (! holder.isOpen() || ::fstatat (holder.get(), components[components.size() - 1].toRawUTF8(), &info,
                                        AT_SYMLINK_NOFOLLOW) != 0)
        return Found::nothing;

    if (S_ISDIR (info.st_mode))
        return Found::folder;

    return S_ISREG (info.st_mode) || S_ISLNK (info.st_mode) ? Found::fileOrLink : Found::other;
}
