/*
 * Builds the environment from the running process: effective user id 0 selects the all-users run,
 * the executable's own directory becomes the bundle folder, and fields not assigned here keep
 * their defaults.
 */
#include "installer/InstallerEnvironment.h"

#include "installer/UserAccount.h"

#include <unistd.h>

InstallerEnvironment InstallerEnvironment::forThisProcess (const juce::String& digest)
{
    InstallerEnvironment environment;
    environment.runKind = ::geteuid() == 0 ? RunKind::allUsers : RunKind::currentUser;
    environment.currentUserName = UserAccount::current().name;
    environment.expectedDigest = digest;
    environment.bundleFolder =
        juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory();
    return environment;
}
