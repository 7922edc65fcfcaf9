#pragma once

// Drives the installer's flows as a user does, by clicking the view's buttons with the boxes
// answered from a script, and checks a whole installation cycle against the package itself.

#include "FakeVolumes.h"
#include "InstallerTestRun.h"

#include <limits>

namespace tovi::test
{

/** Clicks the button and returns once what the click started has ended. */
void click (juce::Button& button);

/** One volume, "Disk", holding the whole disk of the run, with 100 GB free beyond the reserve;
    set before the view starts. */
std::shared_ptr<FakeVolumes> oneRoomyVolume();

/** What a row's target must hold after installing the package: each entry below the row's
    package folder, with the folders that hold it, as listingOf writes them. */
juce::StringArray expectedListing (const juce::MemoryBlock& package, const juce::String& packageFolder);

/** The package's entries as zip items, links kept, in archive order; each file's data cut to its
    first maxFileBytes. */
ZipItems zipItemsOf (const juce::MemoryBlock& package,
                     size_t maxFileBytes = std::numeric_limits<size_t>::max());

/** The rows that take part: switched on, with a folder. */
juce::Array<MainContentComponent::PluginLocationInstaller*> takingPart (const MainContentComponent& view);

/** Installs the run's package, installs it again over itself, puts a file of the user's own into
    the first target and uninstalls, each time in a new start of the program on the same disk (the
    run must use oneRoomyVolume), and checks every box, the files, the settings keys, the records
    and the return value. afterInstall runs after the first installation. Returns the targets. */
juce::StringArray checkInstallReinstallUninstall (InstallerTestRun& run, const juce::MemoryBlock& package,
                                                  const std::function<void()>& afterInstall = {});

} // namespace tovi::test
