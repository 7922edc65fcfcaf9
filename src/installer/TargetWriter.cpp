/*
 * Writes folders, files and links below a target folder, reaching each place through descriptors
 * opened without following links. makeFolder, writeFile and makeLink first call openFolder, which
 * creates missing folders on the way and records them. Each returns an empty string on success and
 * otherwise a reason. If the target could not be opened, the constructor keeps the error and each
 * later call reports it.
 */
#include "installer/TargetWriter.h"

#include "installer/PathComponents.h"
#include "installer/ScopedDescriptor.h"
#include "platform/AtomicFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

namespace
{
constexpr int writerFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
constexpr mode_t filePermissions = 0644, folderPermissions = 0755;
constexpr int writerChunkSize = 65536;

juce::String reasonFor (int error)
{
    return juce::String (std::strerror (error));
}
} // namespace

TargetWriter::TargetWriter (const juce::File& targetFolder)
{
    // The chosen folder is taken as it is; the target inside it must be a folder itself.
    const ScopedDescriptor parent (::open (targetFolder.getParentDirectory().getFullPathName().toRawUTF8(),
                                           O_RDONLY | O_DIRECTORY | O_CLOEXEC));

    if (parent.isOpen())
        target = ::openat (parent.get(), targetFolder.getFileName().toRawUTF8(), writerFolderFlags);

    if (target < 0)
        targetError = errno;
}

TargetWriter::~TargetWriter()
{
    if (target >= 0)
        ::close (target);
}

// Opens the folder that the first depth components lead to, creating what is missing. The caller
// owns the returned descriptor; on failure it gets -1, with the reason in error. Folders made
// before a failure stay in place and in foldersMade.
int TargetWriter::openFolder (const juce::StringArray& components, int depth, int& error)
{
    if (target < 0)
    {
        error = targetError;
        return -1;
    }

    ScopedDescriptor folder (::dup (target));

    for (int i = 0; i < depth && folder.isOpen(); ++i)
    {
        const auto name = components[i];

        // For "a/b/c" the steps give "a", "a/b" and "a/b/c".
        const auto path = components.joinIntoString ("/", 0, i + 1);

        // An existing name is no error yet: the open below decides whether it is a real folder,
        // and fails on a link or a file. Only folders created here enter foldersMade, while
        // foldersReached also takes those that were there before.
        if (::mkdirat (folder.get(), name.toRawUTF8(), folderPermissions) == 0)
            foldersMade.add (path);
        else if (errno != EEXIST)
        {
            error = errno;
            return -1;
        }

        const auto next = ::openat (folder.get(), name.toRawUTF8(), writerFolderFlags);

        if (next < 0)
        {
            error = errno;
            return -1;
        }

        folder.reset (next);
        foldersReached.addIfNotAlreadyThere (path);
    }

    // Only a failed duplication gets here without a descriptor, as failures in the loop return
    // directly.
    if (! folder.isOpen())
        error = errno;

    return folder.release();
}

juce::String TargetWriter::makeFolder (const juce::String& path)
{
    const auto components = pathComponents (path);
    int error = 0;
    const ScopedDescriptor folder (openFolder (components, components.size(), error));
    return folder.isOpen() ? juce::String() : reasonFor (error);
}

// Copies the data in chunks while counting and checksumming it, and commits only when both agree
// with the entry.
juce::String TargetWriter::writeFile (const juce::String& path, juce::InputStream& data,
                                      const ZipDirectory::Entry& entry, bool executable)
{
    const auto components = pathComponents (path);
    int error = 0;
    const ScopedDescriptor folder (openFolder (components, components.size() - 1, error));

    if (! folder.isOpen())
        return reasonFor (error);

    VantLib::Platform::AtomicFileWriter file (folder.get(), components[components.size() - 1],
                                              filePermissions);
    juce::HeapBlock<char> buffer (writerChunkSize);
    juce::int64 total = 0;
    juce::uint32 crc = 0;

    for (;;)
    {
        const auto numRead = data.read (buffer, writerChunkSize);

        // A read error ends the loop like the end of the data; the size check below catches what
        // is then missing.
        if (numRead <= 0)
            break;

        total += numRead;

        // Checked before writing, so data longer than the entry states is stopped at the first
        // excess chunk.
        if (total > entry.uncompressedSize)
            return damagedEntry;

        crc = ZipDirectory::updateCrc32 (crc, buffer, (size_t) numRead);

        if (! file.write (buffer, (size_t) numRead))
            return reasonFor (file.getError());
    }

    if (total != entry.uncompressedSize || crc != entry.crc32)
        return damagedEntry;

    // The execute permission is added before the commit, so the file does not appear at its place
    // without it.
    if ((executable && ! file.addExecutePermission()) || ! file.commit())
        return reasonFor (file.getError());

    return {};
}

juce::String TargetWriter::makeLink (const juce::String& path, const juce::String& linkText)
{
    const auto components = pathComponents (path);
    int error = 0;
    const ScopedDescriptor folder (openFolder (components, components.size() - 1, error));

    if (! folder.isOpen())
        return reasonFor (error);

    // Gives an error number directly, with 0 for success, so errno is not consulted.
    error = VantLib::Platform::replaceWithSymbolicLink (folder.get(), components[components.size() - 1],
                                                        linkText);
    return error == 0 ? juce::String() : reasonFor (error);
}
