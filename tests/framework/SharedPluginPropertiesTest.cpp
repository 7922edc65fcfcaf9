/*
 * Checks that references to one shared settings object see the same data, and that a pending
 * change is on disk once the last reference goes.
 */
#include "framework/SharedPluginProperties.h"

#include <gtest/gtest.h>

namespace
{
// The product's shared object: its own file options, no arguments.
struct SharedTestProperties : VantLib::PluginProperties
{
    SharedTestProperties()
        : PluginProperties ("SharedTest", "Kelvarn", "~", false)
    {
    }
};

using Shared = VantLib::SharedPluginProperties<SharedTestProperties>;

juce::String readSharedFromDisk (const juce::File& file, const juce::String& key)
{
    // A new PropertiesFile loads from disk, so it sees saved values only; a missing key gives an
    // empty string.
    juce::PropertiesFile::Options options;
    options.ignoreCaseOfKeyNames = true;
    return juce::PropertiesFile (file, options).getValue (key);
}

TEST (SharedPluginProperties, allReferencesShareOneObjectThatTheLastDeletesAfterWriting)
{
    // Declared outside the block so the path outlives both references.
    juce::File file;
    {
        // Held by pointer so it can be released before second, taking the count from 2 to 1.
        auto first = std::make_unique<Shared>();
        Shared second;

        EXPECT_EQ (&first->get(), &second.get());
        EXPECT_EQ (second.getReferenceCount(), 2);

        first->get().propertiesFile->setValue ("ImpulseLibraryPath", "/shared/impulses");
        EXPECT_EQ (second->propertiesFile->getValue ("ImpulseLibraryPath"), "/shared/impulses");

        file = second->propertiesFile->getFile();
        first.reset();
        EXPECT_EQ (second.getReferenceCount(), 1);
        EXPECT_EQ (readSharedFromDisk (file, "ImpulseLibraryPath"), ""); // still pending
    }

    EXPECT_EQ (readSharedFromDisk (file, "ImpulseLibraryPath"), "/shared/impulses");

    // With no earlier reference left, the count restarts at 1 and the value must come from the
    // file.
    Shared again;
    EXPECT_EQ (again.getReferenceCount(), 1);
    EXPECT_EQ (again->propertiesFile->getValue ("ImpulseLibraryPath"), "/shared/impulses");
}

} // namespace
