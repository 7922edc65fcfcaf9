// Preset files, A/B compare, the default state, the active preset and the factory presets.

#include "framework/VantAudioProcessor.h"

#include "framework/InternalCallbacks.h"
#include "framework/PluginProperties.h"
#include "platform/AtomicFile.h"

#include <juce_cryptography/juce_cryptography.h>

#include <set>

namespace VantLib
{
namespace
{
constexpr int md5HexDigits = 32;
const juce::String factoryFolderName ("Factory Presets");
const juce::String factoryHashKey ("FactoryPresetHash");
const juce::String removedEntryPrefix ("remove__");

/** The MD5 digest as 32 lowercase hexadecimal digits. */
juce::String md5Of (const juce::MemoryBlock& data)
{
    // JUCE would hand an empty block's null pointer to memcpy.
    static const char nothing = 0;
    return juce::MD5 (data.isEmpty() ? &nothing : data.getData(), data.getSize()).toHexString();
}

/** The digests of a "FactoryPresetHash" text, 32 hexadecimal digits each. */
std::set<juce::String> digestsOf (const juce::String& hashText)
{
    std::set<juce::String> digests;

    for (int start = 0; start + md5HexDigits <= hashText.length(); start += md5HexDigits)
        digests.insert (hashText.substring (start, start + md5HexDigits).toLowerCase());

    return digests;
}

/** Deletes the files with the extension below the folder that are byte for byte a preset of the
    previous factory list; anything the user made or changed stays. */
void deleteUnchangedFactoryPresets (const juce::File& factoryFolder, const juce::String& extension,
                                    const juce::String& previousHashText)
{
    const auto previousDigests = digestsOf (previousHashText);

    if (previousDigests.empty())
        return;

    for (const auto& file : factoryFolder.findChildFiles (juce::File::findFiles, true, "*." + extension,
                                                          juce::File::FollowSymlinks::no))
        if (previousDigests.count (juce::MD5 (file).toHexString()) > 0)
            file.deleteFile();
}

/** Whether a preset name can be a file name in the preset's folder as it is: no path separator,
    no "..", no control character. */
bool isUsableAsFileName (const juce::String& name)
{
    if (name.isEmpty() || name.containsAnyOf ("/\\") || name.contains (".."))
        return false;

    for (auto p = name.getCharPointer(); ! p.isEmpty(); ++p)
        if (*p < 0x20 || *p == 0x7f)
            return false;

    return true;
}

/** Writes a factory preset that is missing; an existing file is the user's to keep. */
void writeMissingPreset (const juce::File& target, const juce::MemoryBlock& data)
{
    if (target.exists() || ! target.getParentDirectory().createDirectory())
        return;

    // Whole or not at all: a half-written preset would never be written again.
    Platform::replaceFileAtomically (target, data.getData(), data.getSize());
}
} // namespace

//==============================================================================
bool VantAudioProcessor::loadStateFile (const juce::File& file, bool isPresetLoad)
{
    if (file.getFullPathName().isEmpty() || ! file.exists() || file.isDirectory())
        return false;

    // A file larger than any chunk is handed over as unreadable, without reading it into memory.
    juce::MemoryBlock data;

    if (file.getSize() <= static_cast<juce::int64> (maxStateBytes))
        file.loadFileAsData (data);

    beginSuspension (true);
    const juce::ScopeGuard resume{[this] { endSuspension (true); }};
    return applyStateData (data.getData(), static_cast<int> (data.getSize()), false, isPresetLoad);
}

void VantAudioProcessor::switchAB()
{
    if (alternateState.isEmpty())
        getStateInformation (alternateState);

    beginSuspension (true);
    const juce::ScopeGuard resume{[this] { endSuspension (true); }};

    juce::MemoryBlock leaving;
    getStateInformation (leaving);
    applyStateData (alternateState.getData(), static_cast<int> (alternateState.getSize()), false, false);
    alternateState = leaving;
    stateAIsActive = ! stateAIsActive;
}

void VantAudioProcessor::storeDefaultState()
{
    const juce::ScopedLock sl (defaultStateLock);
    getStateInformation (defaultState);
}

void VantAudioProcessor::restoreDefaultState()
{
    // Loaded from a copy: a preparation that stores the default state holds prepareLock and
    // waits for defaultStateLock, while the load may need prepareLock.
    juce::MemoryBlock state;

    {
        const juce::ScopedLock sl (defaultStateLock);

        if (! defaultState.isEmpty()) // JUCE copies even an empty block with memcpy
            state = defaultState;
    }

    if (! state.isEmpty())
    {
        beginSuspension (true);
        const juce::ScopeGuard resume{[this] { endSuspension (true); }};
        applyStateData (state.getData(), static_cast<int> (state.getSize()), false, true);
    }

    setActivePreset ({});
}

void VantAudioProcessor::setActivePreset (const juce::String& name)
{
    const juce::ScopedLock sl (permanentDataLock);

    if (name == getActivePreset())
        return;

    permanentData.setProperty ("activePreset", name, nullptr);
    activePresetBroadcaster.sendChangeMessage();
}

juce::String VantAudioProcessor::getActivePreset()
{
    const juce::ScopedLock sl (permanentDataLock);
    return permanentData.getProperty ("activePreset", {}).toString();
}

//==============================================================================
bool VantAudioProcessor::isActivePresetModified() const noexcept
{
    const auto bits = presetModification.load();
    return (bits & ((bits & settlingBit) != 0 ? modifiedByUserBit : modifiedBit)) != 0;
}

void VantAudioProcessor::setActivePresetModified (bool isModified)
{
    internalCallbacks->rememberLoadedValues();
    const auto flag = isModified ? modifiedBit | modifiedByUserBit : 0;

    for (auto bits = presetModification.load();
         ! presetModification.compare_exchange_weak (bits, (bits & settlingBit) | flag);)
    {
    }
}

void VantAudioProcessor::markActivePresetModified (bool byUser) noexcept
{
    presetModification.fetch_or (byUser ? modifiedBit | modifiedByUserBit : modifiedBit);
}

void VantAudioProcessor::beginPresetSettling (int ms)
{
    // A load still running (the box's loader) remembers its values again when it ends.
    internalCallbacks->rememberLoadedValues();
    presetModification = settlingBit;
    presetSettleTimer.startTimer (ms);
}

void VantAudioProcessor::endPresetSettling()
{
    presetSettleTimer.stopTimer();

    // What the load set meanwhile goes; what the user changed stays.
    for (auto bits = presetModification.load(); (bits & settlingBit) != 0;)
    {
        const auto settled = (bits & modifiedByUserBit) != 0 ? modifiedBit | modifiedByUserBit : 0;

        if (presetModification.compare_exchange_weak (bits, settled))
            break;
    }
}

bool VantAudioProcessor::isPresetSettling() const noexcept
{
    return (presetModification.load() & settlingBit) != 0;
}

//==============================================================================
void VantAudioProcessor::scanPresetFolder (const juce::File& folder, const juce::String& fileExtension,
                                           bool createDefaultPreset)
{
    presetFileExtension = fileExtension;
    auto* properties = getPluginProperties();

    if (properties == nullptr)
        return;

    if (! folder.exists())
        folder.createDirectory();

    presetFolder = folder;

    if (! folder.isDirectory() || ! folder.hasWriteAccess())
        return;

    const auto factoryFolder = folder.getChildFile (factoryFolderName);

    if (! factoryFolder.exists())
        factoryFolder.createDirectory();

    const auto entries = getFactoryPresetNames();
    juce::String hashText;

    for (const auto& entry : entries)
        hashText << md5Of (entry.data);

    auto& propertiesFile = *properties->propertiesFile;
    const auto previousHashText = propertiesFile.getValue (factoryHashKey);

    if (hashText != previousHashText)
    {
        deleteUnchangedFactoryPresets (factoryFolder, fileExtension, previousHashText);
        propertiesFile.setValue (factoryHashKey, hashText);
    }

    for (const auto& entry : entries)
        if (! entry.name.startsWith (removedEntryPrefix) && isUsableAsFileName (entry.name))
            writeMissingPreset (factoryFolder.getChildFile (entry.name + "." + fileExtension), entry.data);

    const auto defaultPreset = factoryFolder.getChildFile ("Default." + fileExtension);

    if (createDefaultPreset && ! defaultPreset.existsAsFile())
        defaultPreset.create();
}

} // namespace VantLib
