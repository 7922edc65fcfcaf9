#pragma once

// Lets a test that runs as root see the file permissions an ordinary user sees.

#include "support/TemporaryHome.h"

#include <juce_core/juce_core.h>

#include <sys/stat.h>
#include <unistd.h>

namespace tovi::test
{

/** While it lives, a process running as root acts as the user "nobody" (real and effective ids;
    root stays the saved id, so the destructor can switch back). For any other user it does
    nothing: permissions apply already. */
class ScopedUnprivilegedUser
{
public:
    static constexpr uid_t nobody = 65534;

    ScopedUnprivilegedUser()
    {
        if (::geteuid() != 0)
        {
            active = true;
            return;
        }

        if (::setresgid (nobody, nobody, 0) != 0)
            return;

        if (::setresuid (nobody, nobody, 0) != 0)
        {
            [[maybe_unused]] const auto restored = ::setresgid (0, 0, 0);
            return;
        }

        switched = active = true;
    }

    ~ScopedUnprivilegedUser()
    {
        if (switched)
        {
            [[maybe_unused]] const auto uid = ::setresuid (0, 0, 0);
            [[maybe_unused]] const auto gid = ::setresgid (0, 0, 0);
        }
    }

    /** False when the switch was refused; the test cannot check permissions then. */
    bool isActive() const noexcept { return active; }

    /** Lets anyone pass through every folder from the given one up to the temporary home, as
        ordinary folders allow, so that the other user can reach the test's files. */
    static void makeReachable (const juce::File& folder)
    {
        const auto home = getTemporaryHome();

        for (auto f = folder; f == home || f.isAChildOf (home); f = f.getParentDirectory())
        {
            struct stat info
            {
            };

            if (::stat (f.getFullPathName().toRawUTF8(), &info) == 0 && (info.st_mode & 0011) != 0011)
                ::chmod (f.getFullPathName().toRawUTF8(), (info.st_mode & 07777) | 0011);
        }
    }

    ScopedUnprivilegedUser (const ScopedUnprivilegedUser&) = delete;
    ScopedUnprivilegedUser& operator= (const ScopedUnprivilegedUser&) = delete;

private:
    bool active = false, switched = false;
};

} // namespace tovi::test
