#include "framework/PluginProperties.h"

#include "platform/FolderLocations.h"

namespace VantLib
{
namespace
{
bool isPresent (const juce::File& file)
{
    return file != juce::File() && file.existsAsFile();
}
} // namespace

PluginProperties::PluginProperties (const juce::String& applicationName, const juce::String& companyFolder,
                                    const juce::String& homeFolder, bool doNotSave)
{
    juce::PropertiesFile::Options options;
    options.applicationName = applicationName;
    options.filenameSuffix = "settings";
    options.osxLibrarySubFolder = "Application Support";
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = true;
    options.doNotSave = doNotSave;
    options.millisecondsBeforeSaving = 100;
    options.storageFormat = juce::PropertiesFile::storeAsXML;

    const auto locations = homeFolder == "~"
                               ? Platform::FolderLocations::forCurrentUser()
                               : Platform::FolderLocations::forHomeFolder (juce::File (homeFolder));
    const auto fileName = applicationName + ".settings";
    const auto preferred = locations.translate (homeFolder + "/Library/Application Support/" + companyFolder +
                                                "/" + applicationName + "/" + fileName);
    const auto legacy =
        locations.translate (homeFolder + "/Music/Audio Music Apps/" + companyFolder + "/" + fileName);
    const auto fresh = locations.translate (homeFolder + "/Music/Audio Music Apps/" + companyFolder + "/" +
                                            applicationName + "/" + fileName);

    if (isPresent (preferred))
    {
        propertiesFile = std::make_unique<SafePropertiesFile> (preferred, options);
    }
    else if (isPresent (legacy))
    {
        propertiesFile = std::make_unique<SafePropertiesFile> (legacy, options);
    }
    else
    {
        propertiesFile = std::make_unique<SafePropertiesFile> (fresh, options);

        if (! isPresent (fresh))
        {
            propertiesFile->setValue ("Touch_", 1);
            propertiesFile->saveIfNeeded();
        }

        if (! isPresent (fresh))
            propertiesFile = std::make_unique<SafePropertiesFile> (preferred, options);
    }

    fileListener.listenTo (*propertiesFile, [this] { sendChangeMessage(); });
}

PluginProperties::~PluginProperties()
{
    fileListener.removeAllBroadcasters();
    propertiesFile.reset();
}

juce::ValueTree PluginProperties::getValueTree (const juce::String& key)
{
    juce::MemoryBlock data;

    if (! data.fromBase64Encoding (propertiesFile->getValue (key)))
        return {};

    return juce::ValueTree::readFromData (data.getData(), data.getSize());
}

void PluginProperties::setValueTree (const juce::String& key, const juce::ValueTree& tree)
{
    juce::MemoryBlock data;

    {
        juce::MemoryOutputStream stream (data, false);
        tree.writeToStream (stream);
    }

    propertiesFile->setValue (key, data.toBase64Encoding());
}

} // namespace VantLib
