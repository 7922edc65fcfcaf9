#pragma once

// The built plug-in and programs, and a content library made by the generator.

#include "content_library/ContentLibraryWriter.h"
#include "impulse/ImpulseContainer.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

namespace tovi::test
{

inline juce::File getVstPlugin()
{
    return juce::File (TOVI_TEST_VST_PLUGIN);
}
/** The bundle folder "Tovi3.vst3" around the module Contents/<architecture>/Tovi3.so. */
inline juce::File getVst3Plugin()
{
    return juce::File (TOVI_TEST_VST3_MODULE).getParentDirectory().getParentDirectory().getParentDirectory();
}
inline juce::File getHostProgram()
{
    return juce::File (TOVI_TEST_HOST_PROGRAM);
}

/** Generates the named library files (all for an empty list) into a fresh folder; the folder
    "Library.Tovi3" is inside the returned one. */
inline juce::File generateFreshLibrary (const juce::StringArray& files)
{
    const auto folder = makeTemporaryFolder ("library");
    juce::String error;
    EXPECT_TRUE (ContentLibrary::writeLibrary (folder, files, error)) << error;
    return folder;
}

/** A folder holding at least the named library files (all for an empty list), to be read only:
    the whole library generated once for the test run when TOVI_TEST_CONTENT_LIBRARY names it
    (ctest does), or else the files generated here into a fresh folder. */
inline juce::File generateLibrary (const juce::StringArray& files)
{
    const auto shared = juce::SystemStats::getEnvironmentVariable ("TOVI_TEST_CONTENT_LIBRARY", {});

    if (shared.isEmpty())
        return generateFreshLibrary (files);

    const juce::File folder (shared);

    for (const auto& name : files)
        EXPECT_TRUE (folder.getChildFile ("Library.Tovi3").getChildFile (name).existsAsFile())
            << name << " is missing from " << shared;

    return folder;
}

/** Generates the files and records them for the running user, as an installation does: the
    plug-in, loaded into this process, finds them. */
inline juce::File installLibraryForThisUser (const juce::StringArray& files)
{
    const auto folder = generateLibrary (files);
    juce::String error;
    EXPECT_TRUE (ContentLibrary::recordInstallation (folder, InstarroProperties::Scope::currentUser,
                                                     VantLib::Platform::FolderLocations::forCurrentUser(),
                                                     error))
        << error;
    return folder;
}

inline juce::AudioBuffer<float> readLibraryFile (const juce::File& folder, const juce::String& fileName)
{
    juce::String error;
    const auto content = VantLib::readImpulseContainerFile (
        folder.getChildFile ("Library.Tovi3").getChildFile (fileName), error, true, false, nullptr);
    EXPECT_TRUE (content != nullptr) << fileName << ": " << error;

    if (content == nullptr)
        return {};

    EXPECT_EQ (content->audio->sampleRate, 48000.0) << fileName;
    return content->audio->samples;
}

} // namespace tovi::test
