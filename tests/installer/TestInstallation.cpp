/*
 * Provides the package contents and the temporary system that the installer tests start from.
 * Entry lists are varied with with() and without(), written to the bundle by installPackage(), and
 * hashed there so that the environment expects exactly the file on disk. The environment reports
 * back into the same object, through its presenter and two callbacks, and start() hands it to the
 * view.
 */
#include "TestInstallation.h"

#include "support/TemporaryHome.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <algorithm>
#include <memory>

namespace tovi::test
{

// The rectangle covers the full 200 by 40 picture, so the bounds of the drawn logo equal the
// picture's size.
const char* const testLogo = R"(<svg xmlns="http://www.w3.org/2000/svg" width="200" height="40">)"
                             R"(<rect x="0" y="0" width="200" height="40" fill="#ff0000"/></svg>)";

PackageEntries soundPackage()
{
    return {
        {"metaData/productName.txt", "Tovi3"},
        {"metaData/FullName.txt", "Tovi3 Reverb"},
        {"metaData/productNameAdd.txt", "Convolution Reverb"},
        {"metaData/version.txt", "1.1.38"},
        {"metaData/license.txt", "Licence agreement\nof the test package."},
        {"metaData/logo.svg", testLogo},
        {"VST3/Tovi3.vst3/Contents/x86_64-linux/Tovi3.so", "vst3 plug-in"},
    };
}

// Works on its own copy, so the caller's list stays whole. Names are compared exactly, and a name
// that is not there changes nothing.
PackageEntries without (PackageEntries entries, const juce::String& name)
{
    entries.erase (
        std::remove_if (entries.begin(), entries.end(), [&] (const auto& e) { return e.first == name; }),
        entries.end());
    return entries;
}

// Replaces content in place, which keeps the archive order that the log tests compare; a new name
// goes to the end.
PackageEntries with (PackageEntries entries, const juce::String& name, const juce::String& content)
{
    for (auto& entry : entries)
    {
        if (entry.first == name)
        {
            entry.second = content;
            return entries;
        }
    }

    entries.emplace_back (name, content);
    return entries;
}

ZipItems toZipItems (const PackageEntries& entries)
{
    ZipItems items;

    for (const auto& [name, content] : entries)
        items.push_back (ZipItem::file (name, content));

    return items;
}

juce::String digestOf (const juce::File& file)
{
    const std::unique_ptr<EVP_MD_CTX, decltype (&EVP_MD_CTX_free)> context (EVP_MD_CTX_new(),
                                                                            EVP_MD_CTX_free);
    juce::FileInputStream in (file);
    std::vector<char> buffer (1 << 20);

    if (context == nullptr || ! in.openedOk() ||
        EVP_DigestInit_ex (context.get(), EVP_sha256(), nullptr) != 1)
        return {};

    // Reads in pieces of up to 1 MiB; the loop ends when nothing more is read or the read fails.
    for (int read; (read = in.read (buffer.data(), (int) buffer.size())) > 0;)
        EVP_DigestUpdate (context.get(), buffer.data(), (size_t) read);

    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_DigestFinal_ex (context.get(), digest, &size);
    // Group size 0 puts no blanks between the bytes, so 32 bytes become 64 digits.
    return juce::String::toHexString (digest, (int) size, 0);
}

// configHome and dataHome are derived from home, so home must stay declared before them in the
// class. Neither folder is created here.
TestInstallation::TestInstallation (InstallerEnvironment::RunKind runKind)
    : bundle (makeTemporaryFolder ("bundle"))
    , root (makeTemporaryFolder ("root"))
    , home (makeTemporaryFolder ("home"))
    , configHome (home.getChildFile ("config"))
    , dataHome (home.getChildFile ("data"))
{
    environment.runKind = runKind;
    environment.allUsersRoot = root;
    environment.currentUserName = "player";
    environment.currentUserLocations = VantLib::Platform::FolderLocations (home, configHome, dataHome, root);
    environment.bundleFolder = bundle;
    // The environment now points into this object, as do the callbacks below, so the object must
    // stay where it is and outlive its views.
    environment.presenter = &presenter;
    environment.setReturnValue = [this] (int value) { returnValues.push_back (value); };
    environment.quit = [this] { ++quitRequests; };
}

void TestInstallation::installPackage (const PackageEntries& entries)
{
    juce::ZipFile::Builder builder;

    // The builder owns the streams and reads them later, in writeToStream(); true makes each
    // stream keep its own copy of the text. Months count from 0 in juce::Time.
    for (const auto& [name, content] : entries)
        builder.addEntry (
            new juce::MemoryInputStream (content.toRawUTF8(), content.getNumBytesAsUTF8(), true), 9, name,
            juce::Time (2024, 0, 1, 12, 0));

    const auto file = getPackageFile();
    file.getParentDirectory().createDirectory();
    // A FileOutputStream appends to an existing file, so an earlier package has to go first.
    file.deleteFile();

    {
        // The inner scope closes the stream, so that all bytes are on disk before the digest is
        // taken.
        juce::FileOutputStream stream (file);
        ASSERT_TRUE (stream.openedOk());
        ASSERT_TRUE (builder.writeToStream (stream, nullptr));
    }

    environment.expectedDigest = digestOf (file);
}

// Takes finished archive bytes, which allows packages that the builder above would not produce.
void TestInstallation::installPackage (const juce::MemoryBlock& zip)
{
    const auto file = getPackageFile();
    ASSERT_TRUE (file.getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE (file.replaceWithData (zip.getData(), zip.getSize()));
    environment.expectedDigest = digestOf (file);
}

std::unique_ptr<MainContentComponent> TestInstallation::start (const juce::String& commandLine)
{
    return std::make_unique<MainContentComponent> (commandLine, &lookAndFeel, environment);
}

juce::File TestInstallation::getSettingsFile (bool forAllUsers) const
{
    return forAllUsers ? root.getChildFile ("var/lib/Kelvarn/Instarro/Instarro.settings")
                       : configHome.getChildFile ("Kelvarn/Instarro/Instarro.settings");
}

void TestInstallation::storeSetting (bool forAllUsers, const juce::String& key,
                                     const juce::String& value) const
{
    juce::PropertiesFile::Options options;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    // Opening loads the values already stored, so other keys survive; save() then writes them all
    // back.
    juce::PropertiesFile settings (getSettingsFile (forAllUsers), options);
    settings.setValue (key, value);
    settings.save();
}

} // namespace tovi::test
