#pragma once

#include "installer/MessagePresenter.h"
#include "platform/FolderLocations.h"

#include <functional>

/** What the installer is given besides its command line, fixed for the whole run.

    The program fills it from the process (forThisProcess): the kind of run from the effective
    user id, "/" as the all-users root, the running account and the package digest built into the
    program. No argument or environment variable changes these; only tests give other values.
*/
struct InstallerEnvironment
{
    enum class RunKind
    {
        /** Run as root: installs for all users into the system folders, for the user named on the
            command line. */
        allUsers,
        /** Run by a plain user: installs for that user into their own folders. */
        currentUser
    };

    RunKind runKind = RunKind::currentUser;

    /** The folder that stands for "/" in every all-users folder. */
    juce::File allUsersRoot{"/"};

    /** The account running the program; a current-user run installs for it. */
    juce::String currentUserName;
    VantLib::Platform::FolderLocations currentUserLocations =
        VantLib::Platform::FolderLocations::forCurrentUser();

    /** SHA-256 of the package the program ships with, 64 lower-case hexadecimal digits. */
    juce::String expectedDigest;

    /** The folder that stands for the application bundle: the package is its
        "Contents/Resources/data.zip". */
    juce::File bundleFolder;

    /** Shows every message box; not owned. */
    MessagePresenter* presenter = nullptr;

    /** How the run ends: the program's return value, and the request to quit, which takes effect
        back in the message loop (JUCE's application calls by default). */
    std::function<void (int)> setReturnValue = [] (int value)
    {
        if (auto* application = juce::JUCEApplicationBase::getInstance())
            application->setApplicationReturnValue (value);
    };

    std::function<void()> quit = [] { juce::JUCEApplicationBase::quit(); };

    /** Asked after each file a row has written, with the number the row has written so far;
        false ends the row there, as if the program had been stopped. Only tests stop. */
    std::function<bool (int numFilesWritten)> continueAfterFile = [] (int) { return true; };

    bool isForAllUsers() const noexcept { return runKind == RunKind::allUsers; }

    /** This process: the run kind from the effective user id, the running account, the folder of
        the executable as the bundle; the presenter is left to the application. */
    static InstallerEnvironment forThisProcess (const juce::String& expectedDigest);
};
