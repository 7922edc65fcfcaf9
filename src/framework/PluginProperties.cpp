/*
 * Opens the settings file at the first of three locations that has one and passes its change
 * messages on as this object's own. A tree is stored in it as text: setValueTree serialises and
 * encodes, while getValueTree goes the other way through decodeBase64 and then a reader with a
 * byte limit. Both steps refuse what does not fit, so a damaged entry comes back as an invalid
 * tree, like an absent one.
 */
#include "framework/PluginProperties.h"

#include "platform/BoundedValueTreeReader.h"
#include "platform/FolderLocations.h"

#include <optional>

namespace VantLib
{
namespace
{
bool isPresent (const juce::File& file)
{
    return file != juce::File() && file.existsAsFile();
}

// JUCE's base-64 text of a memory block is the byte count, a dot, then 6 bits per character. The
// text may have been edited or damaged: the count is checked against the text before anything is
// allocated for it (JUCE's decoder would reserve whatever the count says).
std::optional<juce::MemoryBlock> decodeBase64 (const juce::String& text, size_t maxBytes)
{
    const auto dot = text.indexOfChar ('.');
    const auto countText = text.substring (0, dot);

    // The index of the dot is also the number of digits before it. Without a dot it is -1 and with
    // nothing before it 0, both refused; 12 digits at most fit a 64-bit integer.
    if (dot <= 0 || dot > 12 || ! countText.containsOnly ("0123456789"))
        return std::nullopt;

    const auto numBytes = (size_t) countText.getLargeIntValue();
    const auto numCharacters = (size_t) (text.length() - dot - 1);

    // The limit is tested first, which keeps the product small. "3.abcd" passes: 3 bytes are 24
    // bits, (24 + 5) / 6 = 4 characters, and 4 follow the dot. "4.abcd" would need (32 + 5) / 6 =
    // 6 and is refused.
    if (numBytes > maxBytes || (numBytes * 8 + 5) / 6 > numCharacters)
        return std::nullopt;

    juce::MemoryBlock block;

    if (! block.fromBase64Encoding (text))
        return std::nullopt;

    return block;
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

        // The value gives the new file something to save, and the save shows whether this place
        // can be written.
        if (! isPresent (fresh))
        {
            propertiesFile->setValue ("Touch_", 1);
            propertiesFile->saveIfNeeded();
        }

        // The disk is asked, not the result of the save: only a file that now exists counts as
        // written.
        if (! isPresent (fresh))
            propertiesFile = std::make_unique<SafePropertiesFile> (preferred, options);
    }

    // Attached last, when propertiesFile holds its final object; a listener attached earlier would
    // follow one that may just have been replaced.
    fileListener.listenTo (*propertiesFile, [this] { sendChangeMessage(); });
}

PluginProperties::~PluginProperties()
{
    // Detached first, so that the listener never refers to a file object that is gone.
    fileListener.removeAllBroadcasters();
    propertiesFile.reset();
}

juce::ValueTree PluginProperties::getValueTree (const juce::String& key) const
{
    // An absent key gives an empty text, which has no dot and is refused like a damaged one.
    const auto data = decodeBase64 (propertiesFile->getValue (key), maxValueTreeBytes);

    if (! data)
        return {};

    Platform::BoundedValueTreeReader reader;
    reader.maxInputBytes = maxValueTreeBytes;
    return reader.read (data->getData(), data->getSize());
}

void PluginProperties::setValueTree (const juce::String& key, const juce::ValueTree& tree)
{
    juce::MemoryBlock data;

    {
        // The stream may keep the block larger than what was written and trims it when destroyed,
        // so this scope must end before the block is encoded.
        juce::MemoryOutputStream stream (data, false);
        tree.writeToStream (stream);
    }

    propertiesFile->setValue (key, data.toBase64Encoding());
}

} // namespace VantLib
