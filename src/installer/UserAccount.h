#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <sys/types.h>

/** An account of the system's user database. */
struct UserAccount
{
    juce::String name;
    uid_t userId = 0;
    gid_t groupId = 0;

    /** The account of that name; none when the user database does not know it. */
    static std::optional<UserAccount> find (const juce::String& name);

    /** The account with this user id; none when the user database does not know it. */
    static std::optional<UserAccount> find (uid_t userId);

    /** The account the process runs as (its effective user id); the logon name JUCE reports when
        the database has no entry for it. */
    static UserAccount current();
};
