// The preset box's store: construction, the list, loading on the "Preset setter" thread.

#include "gui/frame/PluginPresetBox.h"

#include <algorithm>

namespace VantLib
{
namespace
{
const juce::String factoryFolderName ("Factory Presets");
const juce::String snapshotFolderName ("Snapshot");

// Looks at the direct parent only; a file in a subfolder of that folder does not count.
bool isInFolderNamed (const juce::File& file, const juce::String& folderName)
{
    return file.getParentDirectory().getFileName() == folderName;
}

// The preset's folder relative to the preset folder, such as "Keys/Soft", or empty for a file
// directly in it.
juce::String groupOf (const juce::File& file, const juce::File& presetFolder)
{
    const auto folder = file.getParentDirectory();

    if (folder.getFullPathName().equalsIgnoreCase (presetFolder.getFullPathName()))
        return {};

    return folder.getRelativePathFrom (presetFolder);
}

/** The list order of two preset files: negative when a comes first. */
int comparePresetFiles (const juce::File& a, const juce::File& b, const juce::File& presetFolder)
{
    // Snapshot is tested first and so ends up last of all: the user's presets, then the factory
    // ones, then the snapshots.
    for (const auto& lastFolder : {snapshotFolderName, factoryFolderName})
    {
        const auto aIsLast = isInFolderNamed (a, lastFolder), bIsLast = isInFolderNamed (b, lastFolder);

        if (aIsLast != bIsLast)
            return aIsLast ? 1 : -1;
    }

    // Testing a is enough, since the loop has returned if only one of the two is a factory preset.
    // The dot in "Default." keeps a name such as "Defaults" from matching.
    if (isInFolderNamed (a, factoryFolderName))
    {
        const auto aIsDefault = a.getFileName().startsWith ("Default."),
                   bIsDefault = b.getFileName().startsWith ("Default.");

        if (aIsDefault != bIsDefault)
            return aIsDefault ? -1 : 1;
    }

    const auto groupA = groupOf (a, presetFolder), groupB = groupOf (b, presetFolder);

    if (groupA != groupB)
        return groupA.compareNatural (groupB, false);

    const auto nameA = a.getFileNameWithoutExtension(), nameB = b.getFileNameWithoutExtension();

    // A name that another begins with comes first ("Hall" before "Hall Big").
    if (a.getFileName().length() != b.getFileName().length())
    {
        if (nameB.startsWith (nameA))
            return -1;

        if (nameA.startsWith (nameB))
            return 1;
    }

    // Natural order without regard to case: "Pad 2" comes before "Pad 10".
    return nameA.compareNatural (nameB, false);
}
} // namespace

PluginPresetBox::PluginPresetBox (VantAudioProcessor& processorToUse)
    : juce::Thread ("Preset setter")
    , processor (processorToUse)
{
    setOptionalPresetPanel (std::unique_ptr<juce::Component> (processor.createOptionalPresetPanel()));
    refreshPresetList();
    addChildComponent (waitComponent);

    presetListListener.listenTo (processor.getShared().presetListBroadcaster,
                                 [this]
                                 {
                                     refreshPresetList();
                                     triggerAsyncUpdate();
                                 });
}

PluginPresetBox::~PluginPresetBox()
{
    // Listening ends first, so no list change reaches a box being destroyed. The wait for the
    // thread has no time limit, because run uses members of this box until it returns.
    presetListListener.removeAllBroadcasters();
    stopThread (-1);
}

//==============================================================================
void PluginPresetBox::refreshPresetList()
{
    // The three lists share an index and change together under this lock. They are cleared before
    // the folder is checked, so a missing folder leaves an empty list.
    const juce::ScopedLock sl (presetListLock);
    presetFiles.clear();
    presetRelativePaths.clear();
    presetGroups.clear();

    const auto folder = processor.getPresetFolder();

    if (folder == juce::File() || ! folder.isDirectory())
        return;

    // Searches subfolders too; noCycles keeps a symbolic link to a parent folder from sending the
    // search round in circles.
    auto files = folder.findChildFiles (juce::File::findFiles, true, "*." + getPresetExtension(),
                                        juce::File::FollowSymlinks::noCycles);

    std::stable_sort (files.begin(), files.end(),
                      [&folder] (const juce::File& a, const juce::File& b)
                      { return comparePresetFiles (a, b, folder) < 0; });

    for (const auto& file : files)
    {
        presetFiles.add (file);
        presetRelativePaths.add (file.getRelativePathFrom (folder));
        presetGroups.add (groupOf (file, folder));
    }
}

int PluginPresetBox::getNumPresets()
{
    const juce::ScopedLock sl (presetListLock);
    return presetFiles.size();
}

juce::String PluginPresetBox::getPresetRelativePath (int index)
{
    const juce::ScopedLock sl (presetListLock);
    // An index out of range gives an empty string, as JUCE's checked access does.
    return presetRelativePaths[index];
}

juce::String PluginPresetBox::getPresetName (int index)
{
    const juce::ScopedLock sl (presetListLock);
    // getReference requires a valid index, unlike operator[], hence the check.
    return juce::isPositiveAndBelow (index, presetFiles.size())
               ? presetFiles.getReference (index).getFileNameWithoutExtension()
               : juce::String();
}

juce::String PluginPresetBox::getPresetGroup (int index)
{
    const juce::ScopedLock sl (presetListLock);
    return presetGroups[index];
}

bool PluginPresetBox::isFactoryPreset (int index)
{
    // Compares the whole group, so only files directly in the top-level factory folder match. An
    // invalid index has an empty group and gives false.
    return getPresetGroup (index) == factoryFolderName;
}

bool PluginPresetBox::isNameAllowed (const juce::String& name)
{
    return ! name.equalsIgnoreCase (factoryFolderName);
}

juce::String PluginPresetBox::getActivePreset()
{
    return processor.getActivePreset();
}

void PluginPresetBox::setActivePreset (const juce::String& id)
{
    processor.setActivePreset (id);
}

bool PluginPresetBox::isActivePresetModified()
{
    return processor.isActivePresetModified();
}

void PluginPresetBox::setActivePresetModified (bool isModified)
{
    processor.setActivePresetModified (isModified);
}

void PluginPresetBox::beginActivePresetSettling (int ms)
{
    // The processor keeps its own time: the load's changes go on arriving when the box is closed.
    processor.beginPresetSettling (ms);
}

void PluginPresetBox::endActivePresetSettling()
{
    processor.endPresetSettling();
}

//==============================================================================
bool PluginPresetBox::isReadyToLoad()
{
    // Both tests are needed. The thread can have ended while its result still waits for
    // finishLoad, and finishLoad can run while the thread is still returning from run.
    return ! loading && ! isThreadRunning();
}

// Starts a load and returns; run reads the file on the thread and finishLoad completes it on the
// message thread. A call during a load, or with an invalid index, does nothing.
void PluginPresetBox::loadPreset (int index)
{
    // Held throughout, so the index means the same preset in the check and in the access.
    const juce::ScopedLock sl (presetListLock);

    if (! isReadyToLoad() || ! juce::isPositiveAndBelow (index, presetFiles.size()))
        return;

    const auto file = presetFiles.getReference (index);

    // The empty default preset stands for the state the processor keeps in memory.
    if (file.getFileName() == "Default." + getPresetExtension() && file.getSize() == 0)
    {
        // Nothing is read from disk here, so this path needs no thread, wait display or fade, but
        // still announces a loaded preset.
        processor.restoreDefaultState();
        processor.getPresetLoadedBroadcaster().sendChangeMessage();
        return;
    }

    waitComponent.setVisible (true);

    if (! waitComponent.getSpinner().isTimerRunning())
        waitComponent.getSpinner().startTimer (spinnerIntervalMs);

    if (processor.fadesOnPresetLoad())
        processor.fadeOut (loadFadeOutSeconds);

    loading = true;
    // finishLoad puts these two values back if the load fails.
    activePresetBeforeLoad = getActivePreset();
    modifiedBeforeLoad = isActivePresetModified();

    {
        // Written before the thread starts, since run reads the file as its first step.
        const juce::ScopedLock pendingSl (pendingLock);
        pendingPresetFile = file;
        pendingLoadFailed = false;
    }

    if (! startThread())
    {
        // No loader: the load ends here, as one that failed.
        {
            const juce::ScopedLock pendingSl (pendingLock);
            pendingLoadFailed = true;
        }

        // The same ending as in run, except that finishLoad is called directly, as this is already
        // the caller's thread. Without it loading would stay true and later loads would be
        // refused.
        queueLoadFadeIn();
        waitComponent.triggerAsyncUpdate();
        finishLoad();
    }
}

// Called from run and from loadPreset's failure path, so a load that fades out is followed by a
// fade-in whether or not it succeeded.
void PluginPresetBox::queueLoadFadeIn()
{
    if (processor.fadesOnPresetLoad())
        processor.queueFade (1.0f, loadFadeInSeconds);
}

void PluginPresetBox::run()
{
    juce::File file;

    {
        // The file is copied and the lock released before the slow load, so the message thread is
        // not held up on pendingLock meanwhile.
        const juce::ScopedLock sl (pendingLock);
        file = pendingPresetFile;
    }

    const auto loaded = processor.loadStateFile (file, true);

    {
        // Stored before the end is posted, so finishLoad reads this load's result.
        const juce::ScopedLock sl (pendingLock);
        pendingLoadFailed = ! loaded;
    }

    // The fade-in belongs to the load, not to the box: a box closed meanwhile (with its editor)
    // never sees the load's end below, and the output must come back all the same.
    queueLoadFadeIn();

    // The same hand-over as a posted command message, through a reference made on the message
    // thread.
    juce::MessageManager::callAsync (
        [box = selfReference]
        {
            if (box != nullptr)
                box->handleCommandMessage (loadEndedCommand);
        });

    waitComponent.triggerAsyncUpdate();
}

void PluginPresetBox::handleCommandMessage (int commandId)
{
    PresetBox::handleCommandMessage (commandId);

    if (commandId == loadEndedCommand)
        finishLoad();
}

// Ends a load on either outcome: it reopens the box for the next one, undoes the selection after a
// failure and tells the listeners.
void PluginPresetBox::finishLoad()
{
    juce::File file;
    bool failed = false;

    {
        const juce::ScopedLock sl (pendingLock);
        file = pendingPresetFile;
        failed = pendingLoadFailed;
    }

    // Cleared for a failed load as well, or isReadyToLoad would stay false.
    loading = false;

    if (failed)
    {
        cancelSelectionSettling();
        setActivePreset (activePresetBeforeLoad);
        setActivePresetModified (modifiedBeforeLoad);
        processor.addErrorMessage ("Could not load the preset \"" +
                                   toDisplayName (file.getFileNameWithoutExtension()) + "\".");
    }

    // Sent after a failure too, once the earlier preset is active again.
    processor.getPresetLoadedBroadcaster().sendChangeMessage();
}

void PluginPresetBox::resized()
{
    PresetBox::resized();
    // Covers the whole box, over the area the base class has just laid out.
    waitComponent.setBounds (getLocalBounds());
}

//==============================================================================
juce::String PluginPresetBox::escapeName (const juce::String& name)
{
    // A separator in a preset's name would be read as a folder in its path, so "AC/DC" is stored
    // as "AC__slash__DC". toDisplayName turns it back.
    return name.replace ("\\", "__backslash__").replace ("/", "__slash__");
}

juce::String PluginPresetBox::toDisplayName (const juce::String& name)
{
    return name.replace ("__backslash__", "\\").replace ("__slash__", "/");
}

juce::String getActivePresetDisplayName (VantAudioProcessor& processor)
{
    // Keeps what follows the last separator of either kind; an id without one passes through
    // whole.
    auto name = processor.getActivePreset()
                    .fromLastOccurrenceOf ("/", false, false)
                    .fromLastOccurrenceOf ("\\", false, false);
    const auto extension = processor.getPresetFileExtension();

    // With an empty extension the search text would be a lone dot, and "Pad v1.5" would lose its
    // own.
    if (extension.isNotEmpty())
        name = name.replace ("." + extension, {}, true);

    // Unescaping comes last, because a restored slash would otherwise be taken for a separator
    // above: "Keys/AC__slash__DC" has to give "AC/DC", not "DC".
    return PluginPresetBox::toDisplayName (name);
}

} // namespace VantLib
