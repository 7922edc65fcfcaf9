/*
 * Turns a user name or a user id into an account record. Both lookups wrap a reentrant system call
 * in a lambda and share one retry loop; the current account goes through the id lookup and falls
 * back to values that need no database entry.
 */
#include "installer/UserAccount.h"

#include <cerrno>
#include <pwd.h>
#include <unistd.h>

#include <vector>

namespace
{
// Runs getpwnam_r or getpwuid_r with a buffer that grows until the entry fits.
template <typename Lookup>
std::optional<UserAccount> lookUp (Lookup&& lookup)
{
    std::vector<char> buffer (1024);

    for (;;)
    {
        passwd entry{};
        passwd* result = nullptr;
        const auto error = lookup (entry, buffer, result);

        // ERANGE means the buffer was too small: it doubles from 1024 bytes, and at 1048576 the
        // error falls through to an empty result.
        if (error == ERANGE && buffer.size() < 1024 * 1024)
        {
            buffer.resize (buffer.size() * 2);
            continue;
        }

        // An unknown account is reported as error 0 with a null result, so both are tested.
        if (error != 0 || result == nullptr)
            return std::nullopt;

        // The entry's name points into buffer, so it is copied before buffer goes.
        return UserAccount{juce::String::fromUTF8 (entry.pw_name), entry.pw_uid, entry.pw_gid};
    }
}
} // namespace

std::optional<UserAccount> UserAccount::find (const juce::String& name)
{
    if (name.isEmpty())
        return std::nullopt;

    return lookUp (
        [&name] (passwd& entry, std::vector<char>& buffer, passwd*& result)
        { return ::getpwnam_r (name.toRawUTF8(), &entry, buffer.data(), buffer.size(), &result); });
}

std::optional<UserAccount> UserAccount::find (uid_t userId)
{
    return lookUp ([userId] (passwd& entry, std::vector<char>& buffer, passwd*& result)
                   { return ::getpwuid_r (userId, &entry, buffer.data(), buffer.size(), &result); });
}

UserAccount UserAccount::current()
{
    const auto userId = ::geteuid();

    if (auto account = find (userId))
        return *account;

    return {juce::SystemStats::getLogonName(), userId, ::getegid()};
}
