#pragma once

// Counts how often a file is opened, through the operating system's file notifications, so a
// test can tell whether code read a file again without looking inside that code.

#include <juce_core/juce_core.h>

#include <sys/inotify.h>
#include <unistd.h>

#include <array>

namespace tovi::test
{

class FileOpenCounter
{
public:
    explicit FileOpenCounter (const juce::File& file)
        : fd (inotify_init1 (IN_NONBLOCK | IN_CLOEXEC))
    {
        if (fd >= 0)
            inotify_add_watch (fd, file.getFullPathName().toRawUTF8(), IN_OPEN);
    }

    ~FileOpenCounter()
    {
        if (fd >= 0)
            close (fd);
    }

    bool isWatching() const noexcept { return fd >= 0; }

    /** The opens since the last call. */
    int takeCount()
    {
        int count = 0;
        std::array<char, 4096> events{};

        for (;;)
        {
            const auto bytes = read (fd, events.data(), events.size());

            if (bytes <= 0)
                return count;

            for (ssize_t offset = 0; offset < bytes;)
            {
                const auto* event = reinterpret_cast<const inotify_event*> (events.data() + offset);
                count += (event->mask & IN_OPEN) != 0 ? 1 : 0;
                offset += (ssize_t) sizeof (inotify_event) + (ssize_t) event->len;
            }
        }
    }

    FileOpenCounter (const FileOpenCounter&) = delete;
    FileOpenCounter& operator= (const FileOpenCounter&) = delete;

private:
    int fd;
};

} // namespace tovi::test
