/*
 * Replaces files by writing a temporary sibling and renaming it over the target. A writer opens
 * the folder and the temporary file on construction, write appends to it, and a commit flushes,
 * closes and renames. The first error is kept in one field that turns later steps into no-ops, so
 * callers may check only at the end. Names are resolved against the open folder descriptor, so the
 * temporary file and the target stay in the same folder even if its path changes meanwhile.
 */
#include "platform/AtomicFile.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace VantLib::Platform
{
namespace
{
// findWriterOfTemporaryName parses names by this length and mark, so both sides must change
// together.
constexpr int longestTargetPart = 32;
constexpr const char* temporaryMark = ".tmp-";

// A name beside the target that no other writer, in this process or another, picks at once. The
// target's name is shortened so that the whole stays within the system's limit for a name.
std::string makeTemporaryName (const juce::String& targetName)
{
    static std::atomic<unsigned> counter{0};
    // The process id separates processes and the counter separates calls within one. Process 4660
    // making its first name for song.wav gets ".song.wav.tmp-1234-0-" and a random hexadecimal
    // number.
    const auto unique = juce::String::toHexString ((juce::int64)::getpid()) + "-" +
                        juce::String::toHexString ((int) counter.fetch_add (1)) + "-" +
                        juce::String::toHexString (juce::Random::getSystemRandom().nextInt());
    return ("." + targetName.substring (0, longestTargetPart) + temporaryMark + unique).toStdString();
}

int closeDescriptor (int& descriptor)
{
    // The descriptor is forgotten even when close reports an error: Linux has released the number
    // by then, and a second close could hit a file opened since.
    const auto result = ::close (descriptor);
    descriptor = -1;
    return result;
}
} // namespace

AtomicFileWriter::AtomicFileWriter (const juce::File& target)
    : keepsPermissions (true)
    , targetName (target.getFileName().toStdString())
{
    if (target == juce::File() || targetName.empty())
    {
        fail (EINVAL);
        return;
    }

    folder = ::open (target.getParentDirectory().getFullPathName().toRawUTF8(),
                     O_RDONLY | O_DIRECTORY | O_CLOEXEC);

    if (folder < 0)
    {
        fail (errno);
        return;
    }

    ownsFolder = true;
    open (0666);
}

AtomicFileWriter::AtomicFileWriter (int folderDescriptor, const juce::String& fileName, mode_t permissions)
    : folder (folderDescriptor)
    , targetName (fileName.toStdString())
{
    // A separator or a dot name would lead out of the given folder.
    if (folder < 0 || targetName.empty() || fileName.containsChar ('/') || fileName == "." ||
        fileName == "..")
    {
        fail (EINVAL);
        return;
    }

    open (permissions);
}

AtomicFileWriter::~AtomicFileWriter()
{
    // The folder must still be open here, because abandon unlinks the temporary file through it.
    abandon();

    if (ownsFolder)
        closeDescriptor (folder);
}

void AtomicFileWriter::open (mode_t permissions)
{
    temporaryName = makeTemporaryName (juce::String::fromUTF8 (targetName.c_str()));
    // O_EXCL makes an existing name an error, so another writer's file is never opened or
    // truncated.
    descriptor = ::openat (folder, temporaryName.c_str(),
                           O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, permissions);

    if (descriptor < 0)
    {
        // With the name cleared, abandon cannot unlink an item this writer did not create.
        temporaryName.clear();
        fail (errno);
    }
}

bool AtomicFileWriter::fail (int errorNumber)
{
    // Later failures, such as ECANCELED from abandon, do not hide the first cause. EIO stands in
    // for a missing number so that error is nonzero after any failure.
    if (error == 0)
        error = errorNumber != 0 ? errorNumber : EIO;

    return false;
}

bool AtomicFileWriter::write (const void* data, size_t numBytes)
{
    if (error != 0)
        return false;

    auto bytes = static_cast<const char*> (data);

    while (numBytes > 0)
    {
        // The system may accept fewer bytes than asked: if 6 of 10 are taken, the pointer moves on
        // by 6 and the loop writes the other 4.
        const auto written = ::write (descriptor, bytes, numBytes);

        if (written < 0 && errno == EINTR)
            continue;

        // A write that stops short and then reports nothing is a full disk.
        if (written <= 0)
            return fail (written < 0 ? errno : ENOSPC);

        bytes += written;
        numBytes -= (size_t) written;
        numBytesWritten += (juce::uint64) written;
    }

    return true;
}

bool AtomicFileWriter::addExecutePermission()
{
    if (error != 0)
        return false;

    struct stat info
    {
    };

    // For example, 0644 becomes 0755.
    if (::fstat (descriptor, &info) != 0 || ::fchmod (descriptor, (info.st_mode & 0777) | 0111) != 0)
        return fail (errno);

    return true;
}

void AtomicFileWriter::keepTargetPermissions()
{
    struct stat existing
    {
    };

    // A link is followed here, so the mode comes from the file it points to. Without a target the
    // new file keeps the mode it was created with.
    if (::fstatat (folder, targetName.c_str(), &existing, 0) == 0)
        ::fchmod (descriptor, existing.st_mode & 07777);
}

bool AtomicFileWriter::flushToDisk()
{
    if (error == 0 && keepsPermissions)
        keepTargetPermissions();

    // The data must reach the disk before the rename; otherwise a crash could leave the target's
    // name on an incomplete file.
    if (error == 0 && ::fsync (descriptor) != 0)
        fail (errno);

    // Closing happens after an earlier failure too, and its result counts because some file
    // systems report write errors only then.
    if (descriptor >= 0 && closeDescriptor (descriptor) != 0)
        fail (errno);

    return error == 0;
}

bool AtomicFileWriter::finishCommit()
{
    if (error != 0)
    {
        abandon();
        return false;
    }

    // The file now bears the target's name. Clearing the temporary one makes the destructor's call
    // to abandon return at once.
    temporaryName.clear();
    return true;
}

bool AtomicFileWriter::commit()
{
    if (flushToDisk() && ::renameat (folder, temporaryName.c_str(), folder, targetName.c_str()) != 0)
        fail (errno);

    return finishCommit();
}

bool AtomicFileWriter::commitAsNewFile()
{
    if (flushToDisk())
        renameWithoutReplacing();

    return finishCommit();
}

void AtomicFileWriter::renameWithoutReplacing()
{
    // Tries the strictest method first and falls back only when the system or file system lacks
    // it.
    if (::renameat2 (folder, temporaryName.c_str(), folder, targetName.c_str(), RENAME_NOREPLACE) == 0)
        return;

    // Any other error, EEXIST included, is a real answer and ends the attempt.
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
    {
        fail (errno);
        return;
    }

    // File systems without that rename: a hard link never replaces either.
    if (::linkat (folder, temporaryName.c_str(), folder, targetName.c_str(), 0) == 0)
    {
        ::unlinkat (folder, temporaryName.c_str(), 0);
        return;
    }

    if (errno != EPERM && errno != EOPNOTSUPP)
    {
        fail (errno);
        return;
    }

    // Nor hard links (FAT): look first, then rename.
    struct stat existing
    {
    };

    // Not following links lets even a dangling link count as an existing target.
    if (::fstatat (folder, targetName.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0)
        fail (EEXIST);
    else if (::renameat (folder, temporaryName.c_str(), folder, targetName.c_str()) != 0)
        fail (errno);
}

void AtomicFileWriter::abandon()
{
    // Nothing is pending after a commit or an earlier abandon, so no error is recorded.
    if (descriptor < 0 && temporaryName.empty())
        return;

    if (descriptor >= 0)
        closeDescriptor (descriptor);

    if (! temporaryName.empty())
    {
        ::unlinkat (folder, temporaryName.c_str(), 0);
        temporaryName.clear();
    }

    // Marks the writer as finished, so further writes are refused.
    fail (ECANCELED);
}

int replaceWithSymbolicLink (int folderDescriptor, const juce::String& name, const juce::String& linkText)
{
    if (folderDescriptor < 0 || name.isEmpty() || name.containsChar ('/') || name == "." || name == "..")
        return EINVAL;

    // symlinkat cannot replace an existing name, so the link is made aside and renamed into place.
    const auto temporaryName = makeTemporaryName (name);

    if (::symlinkat (linkText.toRawUTF8(), folderDescriptor, temporaryName.c_str()) != 0)
        return errno;

    if (::renameat (folderDescriptor, temporaryName.c_str(), folderDescriptor, name.toRawUTF8()) != 0)
    {
        // Saved first, since unlinkat may overwrite errno.
        const auto error = errno;
        ::unlinkat (folderDescriptor, temporaryName.c_str(), 0);
        return error;
    }

    return 0;
}

std::optional<juce::int64> findWriterOfTemporaryName (const juce::String& name)
{
    // The last mark is the one that counts, as the target's own name may contain the same text.
    const auto mark = name.lastIndexOf (temporaryMark);
    const auto targetPart = name.substring (1, mark);

    if (! name.startsWithChar ('.') || mark < 0 || targetPart.isEmpty() ||
        targetPart.length() > longestTargetPart)
        return std::nullopt;

    const auto numbers =
        juce::StringArray::fromTokens (name.substring (mark + (int) std::strlen (temporaryMark)), "-", {});

    if (numbers.size() != 3)
        return std::nullopt;

    // Sixteen hexadecimal digits are the most that fit in 64 bits.
    for (const auto& number : numbers)
        if (number.isEmpty() || number.length() > 16 || ! number.containsOnly ("0123456789abcdef"))
            return std::nullopt;

    // The process id comes first: "1234-0-9f" gives 4660.
    return numbers[0].getHexValue64();
}

juce::Result replaceFileAtomically (const juce::File& target, const void* data, size_t numBytes)
{
    if (target == juce::File() || target.isDirectory())
        return juce::Result::fail ("Not a file: " + target.getFullPathName());

    AtomicFileWriter writer (target);

    // If opening failed, write returns false at once and getError still holds the cause. The
    // writer's destructor removes whatever a failure left.
    if (writer.write (data, numBytes) && writer.commit())
        return juce::Result::ok();

    return juce::Result::fail ("Cannot write " + target.getFullPathName() + ": " +
                               juce::String (std::strerror (writer.getError())));
}

} // namespace VantLib::Platform
