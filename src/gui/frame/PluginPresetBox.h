#pragma once

#include "framework/VantAudioProcessor.h"
#include "gui/frame/PresetBox.h"
#include "gui/widgets/WaitComponent.h"
#include "platform/DesktopLauncher.h"
#include "shared/ScopedChangeListener.h"

#include <functional>

namespace VantLib
{

/** The preset box over the processor's preset folder: one file per preset, holding the state
    chunk exactly as the processor writes it.

    A preset's file is its name with "\" written "__backslash__" and "/" written "__slash__", a dot
    and the processor's preset extension, in the preset folder or a sub-folder of it (its group).
    The list holds every such file at any depth (a folder linked into itself is read once), user
    presets first, then "Factory Presets" (its "Default." first), then "Snapshot", each group in
    natural order. Every box of every instance in the process reads the folder again when any of
    them saves or deletes.

    Saving never replaces a file: a taken name is numbered " (1)" to " (99)", and the file appears
    whole or not at all. Loading runs on the thread "Preset setter" between a fade-out and a
    fade-in, under a spinner; the loader queues the fade-in itself, so that the output comes back
    even when the box is closed during the load. An empty "Default." file resets the processor to
    its default state at once instead. A save or load that fails tells the user why in the
    processor's error list and changes nothing.

    The edit menu ("...") shows the preset folder, edits the active preset's description, and with
    Shift held copies the state to the clipboard as JSON text and reads such text back. Text from
    the clipboard is never trusted: it replaces the whole state or, when anything about it is
    wrong, nothing (ValueTreeJsonReader).
*/
class PluginPresetBox : public PresetBox, private juce::Thread
{
public:
    static constexpr int loadEndedCommand = 10001;
    static constexpr float loadFadeOutSeconds = 0.1f;
    static constexpr float loadFadeInSeconds = 0.3f;
    static constexpr int spinnerIntervalMs = 40;
    static constexpr int maxNameNumber = 99;
    static constexpr int maxNameBytes = 200;

    explicit PluginPresetBox (VantAudioProcessor& processorToUse);

    /** Waits for a running load to end: a loader cut off inside the processor would leave its
        locks held. */
    ~PluginPresetBox() override;

    /** Run by "Edit Preset Description"; the preset description sets it. */
    std::function<void()> onEditDescription;

    //==============================================================================
    int getNumPresets() override;
    juce::String getPresetRelativePath (int index) override;
    juce::String getPresetName (int index) override;
    bool isFactoryPreset (int index) override;
    bool isReadyToLoad() override;
    juce::String getActivePreset() override;
    void setActivePreset (const juce::String& id) override;
    bool isActivePresetModified() override;
    void setActivePresetModified (bool isModified) override;
    void beginActivePresetSettling (int ms) override;
    void endActivePresetSettling() override;
    void loadPreset (int index) override;
    void deletePreset (int index) override;
    bool savePreset (juce::String& name, const juce::String& group) override;
    bool isNameAllowed (const juce::String& name) override;
    juce::String getPresetGroup (int index) override;
    bool hasEditButton() override { return true; }
    void editButtonPressed (TextButtonWithSavedModifierKeys* button) override;
    juce::String getDisplayName (const juce::String& name) override { return toDisplayName (name); }

    /** Reads the preset folder again. */
    void refreshPresetList();

    /** Command 10001 ends a load on the message thread: a failed load puts the active preset and
        its modified flag back and tells the user; the processor's preset-loaded message follows
        either way. The loader has queued the fade-in already. */
    void handleCommandMessage (int commandId) override;

    void resized() override;

    //==============================================================================
    /** The edit menu's actions. */
    void showPresetsFolder();
    void editPresetDescription();
    void exportJsonToClipboard();
    void importJsonFromClipboard();

    /** The current state as JSON text. */
    juce::String exportJson();

    /** Applies JSON text as the new state, all of it or nothing; a refusal goes to the error
        list, ignored entries are noted. Returns whether the state was replaced. */
    bool importJson (const juce::String& text);

    /** What opens the preset folder; tests give one that records. */
    void setDesktopLauncher (Platform::DesktopLauncher launcherToUse)
    {
        desktopLauncher = std::move (launcherToUse);
    }

    WaitComponent& getWaitComponent() noexcept { return waitComponent; }

    //==============================================================================
    /** "\" becomes "__backslash__", then "/" becomes "__slash__". */
    static juce::String escapeName (const juce::String& name);

    /** Undoes escapeName: "__backslash__" becomes "\", then "__slash__" becomes "/". */
    static juce::String toDisplayName (const juce::String& name);

    static juce::String getPresetDescription (PluginState& state);
    static void setPresetDescription (PluginState& state, const juce::String& text);

private:
    void run() override;

    juce::String getPresetExtension() const { return processor.getPresetFileExtension(); }
    juce::File getGroupFolder (const juce::String& group) const;
    bool writeNewPreset (juce::String& name, const juce::String& displayName, const juce::File& folder,
                         const juce::MemoryBlock& chunk);
    bool refuse (const juce::String& text);
    juce::ValueTree getStateTree();
    void finishLoad();

    /** Queued by whoever ends the load (the loader), never left to the box's end of it. */
    void queueLoadFadeIn();

    VantAudioProcessor& processor;
    const juce::Component::SafePointer<PluginPresetBox> selfReference{this};

    juce::CriticalSection presetListLock;
    juce::Array<juce::File> presetFiles;
    juce::StringArray presetRelativePaths;
    juce::StringArray presetGroups;

    /** What the loader takes and gives back, under pendingLock. */
    juce::CriticalSection pendingLock;
    juce::File pendingPresetFile;
    bool pendingLoadFailed = false;

    /** From a load's start until its end has reached the message thread (message thread only);
        what a failed load puts back. */
    bool loading = false;
    juce::String activePresetBeforeLoad;
    bool modifiedBeforeLoad = false;

    Platform::DesktopLauncher desktopLauncher;
    ScopedChangeListener presetListListener{"PluginPresetBox"};
    WaitComponent waitComponent;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginPresetBox)
};

/** The name the frame shows for the processor's active preset: the id after its last "/" and
    "\", without its preset extension (ignoring case), as the box shows a stored name. */
juce::String getActivePresetDisplayName (VantAudioProcessor& processor);

} // namespace VantLib
