// tovi_make_factory_presets: makes the factory presets of the table with the processor's own save
// path and writes them as the archive the plug-in embeds.

#include "content_library/ContentLibraryWriter.h"
#include "factory_presets/FactoryPresetMaker.h"
#include "platform/AtomicFile.h"
#include "reverb/Tovi3FactoryPresetArchive.h"

#include <juce_events/juce_events.h>

#include <cstdlib>
#include <iostream>

namespace
{
const char* const usage =
    "Usage: tovi_make_factory_presets --library <folder> --output <file>\n"
    "  Makes the factory presets from the content library in <folder>/Library.Tovi3 and writes\n"
    "  their archive to <file>. The processors run in a temporary home of their own, so the\n"
    "  user's settings and presets are neither read nor changed.\n";

/** A home folder of the program's own, removed when it goes. */
struct TemporaryHome
{
    TemporaryHome()
    {
        // The member folder is initialised before this body runs, so its path is settled before
        // the variables change. The variables must be set before anything asks for the user's
        // folders.
        folder.createDirectory();
        setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
        setenv ("XDG_CONFIG_HOME", folder.getChildFile (".config").getFullPathName().toRawUTF8(), 1);
        setenv ("XDG_DATA_HOME", folder.getChildFile (".local/share").getFullPathName().toRawUTF8(), 1);
    }

    ~TemporaryHome() { folder.deleteRecursively(); }

    // Picks a name not yet in use, so the destructor removes only this run's folder.
    const juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                  .getNonexistentChildFile ("tovi-factory-presets", {}, false);
};

int makePresets (const juce::File& library, const juce::File& output)
{
    juce::String error;

    // Records the library in the temporary home's settings, where the processors created by
    // makeState look for it.
    if (! ContentLibrary::recordInstallation (library, InstarroProperties::Scope::currentUser,
                                              VantLib::Platform::FolderLocations::forCurrentUser(), error))
    {
        std::cerr << error << "\n";
        return 2;
    }

    juce::Array<VantLib::VantAudioProcessor::FactoryPreset> presets;

    for (const auto& row : FactoryPresets::getTable())
    {
        auto state = FactoryPresets::makeState (row, library, error);

        // An empty block means failure. Stopping at the first one leaves an existing output file
        // untouched, as nothing is written until all rows have succeeded.
        if (state.isEmpty())
        {
            std::cerr << row.name << ": " << error << "\n";
            return 2;
        }

        presets.add ({row.name, std::move (state)});
    }

    const auto archive = Tovi3FactoryPresetArchive::write (presets);

    // createDirectory also succeeds when the folder already exists. The atomic replacement means a
    // failed write leaves no half-written archive.
    if (! output.getParentDirectory().createDirectory() ||
        VantLib::Platform::replaceFileAtomically (output, archive.getData(), archive.getSize()).failed())
    {
        std::cerr << "Cannot write " << output.getFullPathName() << "\n";
        return 2;
    }

    std::cout << presets.size() << " factory presets written to " << output.getFullPathName() << "\n";
    return 0;
}
} // namespace

// Returns 0 on success or for --help, 1 for wrong usage and 2 when making or writing the presets
// fails.
int main (int argc, char* argv[])
{
    juce::File library, output;

    for (int i = 1; i < argc; ++i)
    {
        const juce::String option (argv[i]);
        const bool hasValue = i + 1 < argc;
        const auto cwd = juce::File::getCurrentWorkingDirectory();

        if (option == "--help")
        {
            std::cout << usage;
            return 0;
        }

        // The increment consumes the value, whatever it looks like: "--library --output x" takes
        // "--output" as the folder and then rejects "x". Relative paths start from the working
        // directory, and a repeated option overrides the earlier one.
        if (option == "--library" && hasValue)
            library = cwd.getChildFile (juce::String::fromUTF8 (argv[++i]));
        else if (option == "--output" && hasValue)
            output = cwd.getChildFile (juce::String::fromUTF8 (argv[++i]));
        else
        {
            std::cerr << "Unknown option or missing value: " << option << "\n" << usage;
            return 1;
        }
    }

    if (library == juce::File() || output == juce::File())
    {
        std::cerr << usage;
        return 1;
    }

    // Declared before the JUCE initialiser, so the new home is in place when JUCE starts and is
    // deleted only after JUCE has shut down.
    const TemporaryHome home;
    const juce::ScopedJuceInitialiser_GUI juce;
    return makePresets (library, output);
}
