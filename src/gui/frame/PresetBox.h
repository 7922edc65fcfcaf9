#pragma once

#include "gui/frame/TextButtonWithSavedModifierKeys.h"
#include "gui/widgets/NonModalInputBox.h"
#include "shared/NestedTimerAutoStop.h"
#include "skins/SkinColourReference.h"

#include <memory>

namespace VantLib
{

/** The preset box of the editor frame, over an abstract store of presets.

    The store is the set of pure operations below, which a subclass implements (PluginPresetBox
    keeps one file per preset). The box itself selects and steps through presets, checks names,
    and saves a new preset under the name typed into its name dialog ("Add  Preset"); its edit
    button ("...") hands over to the store's edit menu. A preset chosen from the list settles for
    selectionSettleMs: the changes its load causes do not mark it as modified, the user's do, and
    its row shows no modified mark meanwhile.

    Below the buttons it lists the presets, one row per preset with a heading before each group,
    under a table of every #tag of every preset name (HashTags.h): clicking tags narrows the list
    to the presets that carry all of them, and tags that no listed preset carries cannot be
    clicked. The list is rebuilt asynchronously after every change. Message thread only.
*/
class PresetBox : public juce::Component, public juce::AsyncUpdater, public juce::Button::Listener
{
public:
    /** A panel the product shows at the bottom of the box, as tall as it prefers. */
    class OptionalPresetPanel : public juce::Component
    {
    public:
        virtual int getPreferredHeight() = 0;
    };

    static constexpr int selectionSettleMs = 3000;
    static constexpr int nameDialogDoneCommand = 1;
    static constexpr int nameDialogCancelCommand = -1;
    static constexpr int buttonHeight = 25;
    static constexpr int editButtonWidth = 50;
    static constexpr int rowPitch = 32;

    class Item;
    class GroupItem;
    class PortContent;
    class HashTagTable;

    /** A tag of the table: its key and whether a listed preset carries it. */
    struct HashTag
    {
        juce::String key;
        bool available = true;
    };

    PresetBox();
    ~PresetBox() override;

    //==============================================================================
    // The store
    virtual int getNumPresets() = 0;

    /** The preset's id: its path relative to the store (empty outside 0..n-1). */
    virtual juce::String getPresetRelativePath (int index) = 0;

    /** The stored name, still escaped (empty outside 0..n-1). */
    virtual juce::String getPresetName (int index) = 0;
    virtual bool isFactoryPreset (int index) = 0;

    /** False while a load runs. */
    virtual bool isReadyToLoad() = 0;

    virtual juce::String getActivePreset() = 0;
    virtual void setActivePreset (const juce::String& id) = 0;
    virtual bool isActivePresetModified() = 0;
    virtual void setActivePresetModified (bool isModified) = 0;

    /** For ms from now only the user's changes mark the active preset modified, as the load's own
        changes keep arriving meanwhile; at the end the flag is what the user's changes made it. */
    virtual void beginActivePresetSettling (int ms) = 0;

    /** Ends that settling at once (nothing when none runs). */
    virtual void endActivePresetSettling() = 0;
    virtual void loadPreset (int index) = 0;
    virtual void deletePreset (int index) = 0;

    /** Saves the current state as a new preset; on success name becomes the new preset's id. A
        refused or failed save says why to the user and returns false. */
    virtual bool savePreset (juce::String& name, const juce::String& group) = 0;

    virtual bool isNameAllowed (const juce::String& name) = 0;
    virtual juce::String getPresetGroup (int index) = 0;
    virtual bool hasEditButton() = 0;
    virtual void editButtonPressed (TextButtonWithSavedModifierKeys* button) = 0;

    /** The name to show for a stored name. */
    virtual juce::String getDisplayName (const juce::String& name) { return name; }

    //==============================================================================
    /** Loads the preset, makes it the active, unmodified one and lets it settle for
        selectionSettleMs. Ignored for a bad index and while a load runs (the active preset must
        name what is loaded). */
    void selectPreset (int index);

    /** The next or previous preset after the active one, wrapping round; the first one when none
        is active. Nothing while a load runs or when the active preset is not listed. */
    void stepPreset (bool forward);

    /** Whether a new preset of that name in that group would clash with a listed one (names
        compared trimmed and ignoring case, groups ignoring case) or use a reserved name. Never
        with an empty list. */
    bool isPresetNameTaken (const juce::String& name, const juce::String& group);

    /** Whether the active preset may show its modified mark (not while it settles). */
    bool isModifiedMarkShown() const noexcept { return showModifiedMark; }

    /** Chooses a tag of the table, or drops it when chosen (keys compared exactly). */
    void toggleTag (const juce::String& key);

    const juce::StringArray& getSelectedTags() const noexcept { return selectedTags; }
    const juce::Array<HashTag>& getHashTags() const noexcept { return hashTags; }

    /** The list as last rebuilt. */
    const juce::OwnedArray<Item>& getRows() const noexcept { return rows; }
    const juce::OwnedArray<GroupItem>& getHeadings() const noexcept { return headings; }
    HashTagTable& getHashTagTable() noexcept { return *hashTagTable; }
    PortContent& getPortContent() noexcept { return *portContent; }
    juce::Viewport& getViewport() noexcept { return viewport; }

    juce::Colour getTextColour() const noexcept { return textColour.getColour(); }

    juce::TextButton& getAddButton() noexcept { return addButton; }
    TextButtonWithSavedModifierKeys& getEditButton() noexcept { return editButton; }
    NonModalInputBox& getNameDialog() noexcept { return nameDialog; }

    //==============================================================================
    void buttonClicked (juce::Button* button) override;

    /** Command 1 comes from the name dialog's "Done": the typed name, numbered " (1)", " (2)" ...
        until it is not taken, is saved as a new preset and becomes the active one. */
    void handleCommandMessage (int commandId) override;

    /** Rebuilds the tag table and the list, then lays the box out again. */
    void handleAsyncUpdate() override;

    void resized() override;

    /** A selection's settling time; at its end the preset is modified only when the user changed
        something meanwhile, and may show its mark. */
    NestedTimerAutoStop settleTimer;

protected:
    /** Shows the panel at the bottom of the box; the box owns it. */
    void setOptionalPresetPanel (std::unique_ptr<juce::Component> panel);

    /** Ends a selection's settling time early, the modified flag as the user's changes made it. */
    void cancelSelectionSettling();

private:
    void endSelectionSettling();
    void openNameDialog();
    void saveTypedName();
    void collectHashTags();
    void addRows();
    void rebuildHashTagTable();

    juce::TextButton addButton{"Add  Preset"};
    TextButtonWithSavedModifierKeys editButton{"..."};
    std::unique_ptr<HashTagTable> hashTagTable;
    juce::OwnedArray<Item> rows;
    juce::OwnedArray<GroupItem> headings;
    juce::Viewport viewport;
    std::unique_ptr<juce::Component> optionalPresetPanel;
    std::unique_ptr<PortContent> portContent;
    NonModalInputBox nameDialog;
    bool showModifiedMark = true;
    SkinColourReference textColour{"FlatDesign__Text", juce::Colours::black};
    juce::StringArray selectedTags;
    juce::Array<HashTag> hashTags;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetBox)
};

} // namespace VantLib
