#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <sys/types.h>

namespace VantLib::Platform
{

/** Writes a file's whole content so that a reader sees either the old file or the complete new
    one, never a part: the streaming form of replaceFileAtomically.

    The bytes go to a new file beside the target, under a name of its own; every write is checked
    for its full length (juce::FileOutputStream lets a short write pass, which a full disk
    produces). commit flushes the data to the disk and only then gives the new file the target's
    name. On any failure, on abandon, and when the writer is destroyed before commit, the target is
    left as it was and the new file is removed.

    Two ways to name the target:
    - a path: the folder is opened as the path says; an existing target's permissions are kept, a
      new file gets the usual ones (0666 less the umask);
    - a folder already open (a descriptor, not owned, open until commit) and a plain name inside
      it: nothing on the way is looked up again, and the new file gets the given permissions less
      the umask. A link of that name is replaced itself, never followed.
*/
class AtomicFileWriter
{
public:
    explicit AtomicFileWriter (const juce::File& target);
    AtomicFileWriter (int folderDescriptor, const juce::String& fileName, mode_t permissions);
    ~AtomicFileWriter();

    /** Appends the bytes; false once anything failed (the writer then ignores further data). */
    bool write (const void* data, size_t numBytes);

    /** Adds execute permission for everyone: mode = (mode & 0777) | 0111. */
    bool addExecutePermission();

    /** Flushes the data and renames the new file over the target; false on failure. Either way
        the writer is finished afterwards. */
    bool commit();

    /** As commit, but never over an existing target: when anything has the target's name the
        commit fails with EEXIST and the new file is removed. */
    bool commitAsNewFile();

    /** Removes the new file; the target stays as it was. */
    void abandon();

    /** The system's error number of the first failure; 0 while all went well. */
    int getError() const noexcept { return error; }

    juce::uint64 getNumBytesWritten() const noexcept { return numBytesWritten; }

    AtomicFileWriter (const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator= (const AtomicFileWriter&) = delete;

private:
    void open (mode_t permissions);
    bool fail (int errorNumber);
    void keepTargetPermissions();

    /** The first half of a commit: the data on the disk and the new file closed. */
    bool flushToDisk();
    void renameWithoutReplacing();

    /** The second half: on failure the new file goes. */
    bool finishCommit();

    int folder = -1;
    bool ownsFolder = false, keepsPermissions = false;
    std::string targetName, temporaryName;
    int descriptor = -1;
    int error = 0;
    juce::uint64 numBytesWritten = 0;
};

/** Makes a symbolic link holding linkText under the name inside the open folder (a descriptor,
    not owned), replacing what has that name (but a folder) at once: the link is made under a
    name of its own and renamed. Returns 0, or the system's error number; on failure nothing is
    left behind. */
int replaceWithSymbolicLink (int folderDescriptor, const juce::String& name, const juce::String& linkText);

/** The id of the process whose AtomicFileWriter or replaceWithSymbolicLink named a new item so
    (its own name beside the target: "." + up to 32 characters of the target's name + ".tmp-" +
    process id, count and random number in hexadecimal); none for a name of any other form. An
    item of that name whose process has ended was left by an interrupted write. */
std::optional<juce::int64> findWriterOfTemporaryName (const juce::String& name);

/** Replaces a file's whole content at once through an AtomicFileWriter (path form). The folder
    must exist; a folder or an empty path is refused. */
juce::Result replaceFileAtomically (const juce::File& target, const void* data, size_t numBytes);

} // namespace VantLib::Platform
