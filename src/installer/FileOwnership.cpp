#include "installer/FileOwnership.h"

#include "installer/PathComponents.h"
#include "installer/ScopedDescriptor.h"
#include "installer/UserAccount.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace FileOwnership
{
namespace
{
constexpr int folderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

juce::String canonical (const juce::String& path)
{
    char resolved[PATH_MAX];
    return ::realpath (path.toRawUTF8(), resolved) != nullptr ? juce::String::fromUTF8 (resolved)
                                                              : juce::String();
}

// Hands every item below the open folder to the user, depth first.
void giveContentToUser (int folder, const juce::String& folderPath, dev_t fileSystem, uid_t userId,
                        Change& change)
{
    const auto note = [&change] (const juce::String& path)
    {
        if (change.error == 0)
        {
            change.error = errno;
            change.failedPath = path;
        }
    };

    const auto copy = ::dup (folder);
    auto* listing = copy >= 0 ? ::fdopendir (copy) : nullptr;

    if (listing == nullptr)
    {
        note (folderPath);

        if (copy >= 0)
            ::close (copy);

        return;
    }

    while (const auto* entry = ::readdir (listing))
    {
        const juce::String name = juce::String::fromUTF8 (entry->d_name);

        if (name == "." || name == "..")
            continue;

        const auto path = folderPath + "/" + name;
        struct stat info
        {
        };

        if (::fstatat (folder, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0)
        {
            note (path);
            continue;
        }

        if (info.st_dev != fileSystem)
            continue;

        if (info.st_uid != userId &&
            ::fchownat (folder, entry->d_name, userId, (gid_t) -1, AT_SYMLINK_NOFOLLOW) != 0)
            note (path);

        if (S_ISDIR (info.st_mode))
        {
            const ScopedDescriptor child (::openat (folder, entry->d_name, folderFlags));

            if (child.isOpen())
                giveContentToUser (child.get(), path, fileSystem, userId, change);
            else
                note (path);
        }
    }

    ::closedir (listing);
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
    const auto folder = pathComponents (canonical (path));
    const auto homeFolder = pathComponents (canonical (home));

    if (homeFolder.isEmpty() || folder.size() <= homeFolder.size())
        return false;

    for (int i = 0; i < homeFolder.size(); ++i)
        if (folder[i] != homeFolder[i])
            return false;

    return true;
}

Change giveToUser (const juce::String& path, const juce::String& home, uid_t userId, bool recursive)
{
    Change change;
    const auto fail = [&change] (const juce::String& where)
    {
        change.error = errno != 0 ? errno : EINVAL;
        change.failedPath = where;
        return change;
    };

    errno = 0;
    const auto homeFolder = canonical (home);
    const auto components = pathComponents (canonical (path));
    const auto homeDepth = pathComponents (homeFolder).size();

    if (homeFolder.isEmpty() || ! liesBelow (path, home))
        return fail (path);

    ScopedDescriptor folder (::open (homeFolder.toRawUTF8(), folderFlags));

    if (! folder.isOpen())
        return fail (path);

    struct stat homeInfo
    {
    };

    if (::fstat (folder.get(), &homeInfo) != 0)
        return fail (path);

    for (int i = homeDepth; i < components.size(); ++i)
    {
        ScopedDescriptor child (::openat (folder.get(), components[i].toRawUTF8(), folderFlags));

        if (! child.isOpen())
            return fail (path);

        folder = std::move (child);
    }

    struct stat info
    {
    };

    if (::fstat (folder.get(), &info) != 0)
        return fail (path);

    if (info.st_uid != userId && ::fchown (folder.get(), userId, (gid_t) -1) != 0)
        return fail (path);

    if (recursive)
        giveContentToUser (folder.get(), path, homeInfo.st_dev, userId, change);

    return change;
}
} // namespace FileOwnership
