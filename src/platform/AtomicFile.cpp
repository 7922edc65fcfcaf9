#include "platform/AtomicFile.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace VantLib::Platform
{
namespace
{
juce::Result failure (const juce::String& what, const juce::File& file, int error)
{
    return juce::Result::fail (what + " " + file.getFullPathName() + ": " +
                               juce::String (std::strerror (error)));
}

// A name beside the target that no other writer, in this process or another, picks at once.
juce::File makeTemporarySibling (const juce::File& target)
{
    static std::atomic<unsigned> counter{0};
    const auto unique = juce::String::toHexString ((juce::int64)::getpid()) + "-" +
                        juce::String::toHexString ((int) counter.fetch_add (1)) + "-" +
                        juce::String::toHexString (juce::Random::getSystemRandom().nextInt());
    return target.getSiblingFile ("." + target.getFileName() + ".tmp-" + unique);
}

bool writeAll (int descriptor, const char* bytes, size_t numBytes, int& error)
{
    while (numBytes > 0)
    {
        const auto written = ::write (descriptor, bytes, numBytes);

        if (written < 0 && errno == EINTR)
            continue;

        if (written <= 0)
        {
            error = written < 0 ? errno : ENOSPC;
            return false;
        }

        bytes += written;
        numBytes -= (size_t) written;
    }

    return true;
}
} // namespace

juce::Result replaceFileAtomically (const juce::File& target, const void* data, size_t numBytes)
{
    if (target == juce::File() || target.isDirectory())
        return juce::Result::fail ("Not a file: " + target.getFullPathName());

    const auto temporary = makeTemporarySibling (target);
    const auto temporaryPath = temporary.getFullPathName().toStdString();
    const auto descriptor = ::open (temporaryPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);

    if (descriptor < 0)
        return failure ("Cannot create", temporary, errno);

    int error = 0;
    auto ok = writeAll (descriptor, static_cast<const char*> (data), numBytes, error);

    struct stat existing
    {
    };

    if (ok && ::stat (target.getFullPathName().toRawUTF8(), &existing) == 0)
        ::fchmod (descriptor, existing.st_mode & 07777);

    if (ok && ::fsync (descriptor) != 0)
    {
        error = errno;
        ok = false;
    }

    if (::close (descriptor) != 0 && ok)
    {
        error = errno;
        ok = false;
    }

    if (ok && ::rename (temporaryPath.c_str(), target.getFullPathName().toRawUTF8()) != 0)
    {
        error = errno;
        ok = false;
    }

    if (! ok)
    {
        ::unlink (temporaryPath.c_str());
        return failure ("Cannot write", target, error);
    }

    return juce::Result::ok();
}

} // namespace VantLib::Platform
