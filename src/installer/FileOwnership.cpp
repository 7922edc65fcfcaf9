/*
 * Reads who owns an item and hands items below a home folder to a user. Both liesBelow and
 * giveToUser resolve paths with canonical and compare them through leadBelow, so a shared name
 * prefix does not count as being below. FileOwnership::giveToUser then walks down from the home
 * folder through open descriptors, and checks and changes the item through one last descriptor.
 */
#include "installer/FileOwnership.h"

#include "installer/PathComponents.h"
#include "installer/ScopedDescriptor.h"
#include "installer/UserAccount.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace FileOwnership
{
namespace
{
// O_NOFOLLOW refuses a link only in the last component of a path, which is why folders are opened
// one component at a time.
constexpr int ownershipFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

juce::String canonical (const juce::String& path)
{
    char resolved[PATH_MAX];
    // Empty when the path cannot be resolved, for instance because it does not exist; leadBelow()
    // then answers false.
    return ::realpath (path.toRawUTF8(), resolved) != nullptr ? juce::String::fromUTF8 (resolved)
                                                              : juce::String();
}

// Whether the components lead below the folder's, compared component by component.
bool leadBelow (const juce::StringArray& components, const juce::StringArray& folder)
{
    if (folder.isEmpty() || components.size() <= folder.size())
        return false;

    for (int i = 0; i < folder.size(); ++i)
        if (components[i] != folder[i])
            return false;

    return true;
}
} // namespace

Owner read (const juce::String& path)
{
    Owner owner;
    struct stat info
    {
    };

    if (::lstat (path.toRawUTF8(), &info) != 0)
    {
        // Nothing there is no failure: the folder is simply not handed over.
        if (errno != ENOENT && errno != ENOTDIR)
            owner.error = errno;

        return owner;
    }

    owner.exists = true;
    owner.isFolder = S_ISDIR (info.st_mode);
    owner.userId = info.st_uid;

    const auto account = UserAccount::find (info.st_uid);
    owner.name = account ? account->name : juce::String ((juce::uint64) info.st_uid);
    return owner;
}

bool liesBelow (const juce::String& path, const juce::String& home)
{
    // Here a link at the end of path is resolved too, so a link inside home that points elsewhere
    // is not below it.
    return leadBelow (pathComponents (canonical (path)), pathComponents (canonical (home)));
}

Change giveToUser (const juce::String& path, const juce::String& home, uid_t userId)
{
    Change change;
    const auto fail = [&change, &path]
    {
        // The path check can fail without any system call having set errno; EINVAL keeps that from
        // looking like success.
        change.error = errno != 0 ? errno : EINVAL;
        change.failedPath = path;
        return change;
    };

    // The item itself may be a link: only the folders on the way are resolved.
    errno = 0;
    const juce::File item (path);
    const auto homeFolder = canonical (home);
    const auto homeComponents = pathComponents (homeFolder);
    auto components = pathComponents (canonical (item.getParentDirectory().getFullPathName()));
    components.add (item.getFileName());

    if (! leadBelow (components, homeComponents))
        return fail();

    ScopedDescriptor folder (::open (homeFolder.toRawUTF8(), ownershipFolderFlags));

    // With home h/u and item h/u/a/b/c this opens a, then b, and leaves c for the step below.
    // openat runs before reset replaces the descriptor it starts from.
    for (int i = homeComponents.size(); i < components.size() - 1 && folder.isOpen(); ++i)
        folder.reset (::openat (folder.get(), components[i].toRawUTF8(), ownershipFolderFlags));

    if (! folder.isOpen())
        return fail();

    // O_PATH refers to the item without opening its contents, and with O_NOFOLLOW a link yields a
    // descriptor of the link itself.
    const ScopedDescriptor itself (::openat (folder.get(), components[components.size() - 1].toRawUTF8(),
                                             O_PATH | O_NOFOLLOW | O_CLOEXEC));
    struct stat info
    {
    };

    if (! itself.isOpen() || ::fstat (itself.get(), &info) != 0)
        return fail();

    // Folders are exempt from the link count, which subfolders commonly raise above 1.
    const auto handedOver =
        S_ISDIR (info.st_mode) || ((S_ISREG (info.st_mode) || S_ISLNK (info.st_mode)) && info.st_nlink == 1);

    // AT_EMPTY_PATH applies the change to the descriptor itself, and a group of -1 leaves the
    // group as it is.
    if (handedOver && info.st_uid != userId &&
        ::fchownat (itself.get(), "", userId, (gid_t) -1, AT_EMPTY_PATH) != 0)
        return fail();

    return change;
}
} // namespace FileOwnership
