// tovi_make_library: generates the content library and records it as the installer does.

#include "content_library/ContentLibraryWriter.h"

#include <juce_events/juce_events.h>

#include <iostream>

namespace
{
const char* const usage =
    "Usage: tovi_make_library [--folder <folder>] [--all-users] [--only <file name>]...\n"
    "  Generates the impulses of the content library into <folder>/Library.Tovi3 and records\n"
    "  <folder> in the installer's settings file, as an installation does.\n"
    "  --folder <folder>   where to install (default: $XDG_DATA_HOME/Kelvarn/Tovi3, or\n"
    "                      /var/lib/Kelvarn/Tovi3 with --all-users)\n"
    "  --all-users         install for all users (needs root); default: for the current user\n"
    "  --only <file name>  make only this file (may be given more than once)\n";
}

int main (int argc, char* argv[])
{
    // Declared before the other JUCE objects in main, so it is destroyed after them.
    const juce::ScopedJuceInitialiser_GUI juce;
    using Scope = InstarroProperties::Scope;
    auto scope = Scope::currentUser;
    juce::File folder;
    juce::StringArray only;

    for (int i = 1; i < argc; ++i)
    {
        const juce::String option (argv[i]);
        // An option that needs a value but comes last falls through to the error branch below and
        // ends with exit code 1.
        const bool hasValue = i + 1 < argc;

        if (option == "--help")
        {
            // Takes effect as soon as it is reached: later arguments are not read, but an earlier
            // wrong one has already ended the run.
            std::cout << usage;
            return 0;
        }

        if (option == "--all-users")
            scope = Scope::allUsers;
        else if (option == "--folder" && hasValue)
            folder =
                juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[++i]));
        else if (option == "--only" && hasValue)
            only.add (juce::String::fromUTF8 (argv[++i]));
        else
        {
            std::cerr << "Unknown option or missing value: " << option << "\n" << usage;
            return 1;
        }
    }

    const auto locations = VantLib::Platform::FolderLocations::forCurrentUser();

    // Waits until all options are read, because --all-users may follow and changes the default. An
    // empty File means that no folder was given.
    if (folder == juce::File())
        folder = ContentLibrary::getDefaultInstallFolder (scope, locations);

    juce::String error;
    const auto start = juce::Time::getMillisecondCounterHiRes();
    const auto progress = [] (const juce::String& name) { std::cout << "  " << name << std::endl; };

    // The order matters: if writing fails, the second call is skipped and no installation is
    // recorded. Whichever step fails leaves its message in error.
    if (! ContentLibrary::writeLibrary (folder, only, error, progress) ||
        ! ContentLibrary::recordInstallation (folder, scope, locations, error))
    {
        std::cerr << error << "\n";
        // Tells a failed run apart from wrong usage, which returns 1.
        return 2;
    }

    std::cout << "Content library written to " << folder.getChildFile ("Library.Tovi3").getFullPathName()
              << " in " << juce::String ((juce::Time::getMillisecondCounterHiRes() - start) / 1000.0, 1)
              << " s\n";
    return 0;
}
