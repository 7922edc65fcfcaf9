#pragma once

// An installer view started on a test package with its licence accepted, as the install flow
// finds it, and what the tests read back from the disk.

#include "TestInstallation.h"
#include "installer/PluginLocationInstaller.h"

namespace tovi::test
{

class InstallerTestRun
{
public:
    /** Starts the view; a run for all users names this user and the test's home folder on its
        command line. */
    InstallerTestRun (InstallerEnvironment::RunKind runKind, const ZipItems& package,
                      const juce::String& userName = runningUserName());
    InstallerTestRun (InstallerEnvironment::RunKind runKind, const juce::MemoryBlock& package,
                      const juce::String& userName = runningUserName());

    /** Starts again on another package, on the same disk. */
    void restart (const ZipItems& package);
    void restart (const juce::MemoryBlock& package);

    /** Starts again on the same package, as the next run of the program would. */
    void restart();

    /** Starts again with another command line. */
    void restartWithCommandLine (const juce::String& commandLine);

    MainContentComponent::PluginLocationInstaller& row (const juce::String& formatName) const;
    MainContentComponent::PluginLocationInstaller& vst3() const { return row ("VST3"); }

    /** Sets the folder of the VST3 row. */
    void choose (const juce::File& folder) const;

    juce::StringArray logLines() const;
    juce::StringArray boxMessages() const;
    juce::StringArray boxTitles() const;

    static juce::String runningUserName();

    TestInstallation installation;
    std::unique_ptr<MainContentComponent> view;

private:
    void start (const juce::String& commandLine);

    juce::String userName;
};

/** The metadata entries of the sound package followed by these. */
ZipItems packageWith (const ZipItems& content);

/** Every item below the folder, links not followed: its path relative to the folder, its kind and
    its size or link text, one line each, sorted. */
juce::StringArray listingOf (const juce::File& folder);

/** The listing of the test's root followed by that of its home folder. */
juce::StringArray wholeDisk (const TestInstallation& installation);

/** The relative paths of the items below the folder, sorted. */
juce::StringArray pathsBelow (const juce::File& folder);

/** The text of a symbolic link; empty for anything else. */
juce::String linkTextOf (const juce::File& link);

/** The bytes of a file (empty when it cannot be read), and of a block, comparable also when
    empty (JUCE's comparison of empty blocks hands memcmp a null pointer). */
std::string contentOf (const juce::File& file);
std::string bytesOf (const juce::MemoryBlock& block);

/** The permission bits of the item itself. */
unsigned permissionsOf (const juce::File& file);

/** The owner of the item itself. */
uid_t ownerOf (const juce::File& file);

/** Permissions as a new file or folder of the installer gets them: less this process's umask. */
unsigned lessUmask (unsigned permissions);

} // namespace tovi::test
