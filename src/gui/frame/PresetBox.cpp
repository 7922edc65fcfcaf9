#include "gui/frame/PresetBox.h"

namespace VantLib
{
namespace
{
const juce::String reservedSnapshotName ("Snapshot");
const juce::String suggestionWithoutActivePreset ("new Preset");

juce::String numberedName (const juce::String& name, int number)
{
    return number == 0 ? name : name + " (" + juce::String (number) + ")";
}
} // namespace

PresetBox::PresetBox()
{
    addButton.setConnectedEdges (juce::Button::ConnectedOnRight);
    editButton.setConnectedEdges (juce::Button::ConnectedOnLeft);

    for (auto* button : {static_cast<juce::Button*> (&addButton), static_cast<juce::Button*> (&editButton)})
    {
        addAndMakeVisible (button);
        button->addListener (this);
    }

    triggerAsyncUpdate();
}

PresetBox::~PresetBox()
{
    stopTimer();
    cancelPendingUpdate();
    addButton.removeListener (this);
    editButton.removeListener (this);
}

//==============================================================================
void PresetBox::selectPreset (int index)
{
    if (! juce::isPositiveAndBelow (index, getNumPresets()) || ! isReadyToLoad())
        return;

    showModifiedMark = false;
    loadPreset (index);
    setActivePreset (getPresetRelativePath (index));
    setActivePresetModified (false);
    repaint();
    startTimer (selectionSettleMs);
}

void PresetBox::stepPreset (bool forward)
{
    const auto numPresets = getNumPresets();

    if (! isReadyToLoad() || numPresets == 0)
        return;

    const auto active = getActivePreset();

    if (active.isEmpty())
    {
        selectPreset (0);
        return;
    }

    for (int index = 0; index < numPresets; ++index)
    {
        if (getPresetRelativePath (index) == active)
        {
            selectPreset ((index + (forward ? 1 : numPresets - 1)) % numPresets);
            return;
        }
    }
}

bool PresetBox::isPresetNameTaken (const juce::String& name, const juce::String& group)
{
    const auto numPresets = getNumPresets();

    if (numPresets == 0)
        return false;

    if (name.equalsIgnoreCase (reservedSnapshotName) || ! isNameAllowed (name))
        return true;

    const auto comparable = name.trim().toLowerCase();

    for (int index = 0; index < numPresets; ++index)
        if (getPresetGroup (index).equalsIgnoreCase (group) &&
            getPresetName (index).trim().toLowerCase() == comparable)
            return true;

    return false;
}

//==============================================================================
void PresetBox::buttonClicked (juce::Button* button)
{
    if (button == &addButton)
        openNameDialog();
    else if (button == &editButton)
        editButtonPressed (&editButton);
}

void PresetBox::openNameDialog()
{
    juce::String suggestion;
    const auto active = getActivePreset();

    for (int index = 0; index < getNumPresets() && suggestion.isEmpty(); ++index)
        if (getPresetRelativePath (index) == active)
            suggestion = getDisplayName (getPresetName (index));

    nameDialog.show ("Enter Preset Name", suggestion.isEmpty() ? suggestionWithoutActivePreset : suggestion,
                     this, this, nameDialogDoneCommand, nameDialogCancelCommand);
}

void PresetBox::handleCommandMessage (int commandId)
{
    if (commandId == nameDialogDoneCommand)
        saveTypedName();
}

void PresetBox::saveTypedName()
{
    const auto typed = nameDialog.getEditor().getText();

    // Ends: every taken candidate is a listed preset (or one of the two reserved names).
    int number = 0;

    while (isPresetNameTaken (numberedName (typed, number), {}))
        ++number;

    auto name = numberedName (typed, number);

    if (savePreset (name, {}))
    {
        setActivePresetModified (false);
        setActivePreset (name);
    }

    triggerAsyncUpdate();
}

void PresetBox::handleAsyncUpdate()
{
    resized();
    repaint();
}

void PresetBox::timerCallback()
{
    stopTimer();
    setActivePresetModified (false);
    showModifiedMark = true;
    triggerAsyncUpdate();
}

void PresetBox::cancelSelectionSettling()
{
    stopTimer();
    showModifiedMark = true;
    triggerAsyncUpdate();
}

//==============================================================================
void PresetBox::setOptionalPresetPanel (std::unique_ptr<juce::Component> panel)
{
    optionalPresetPanel = std::move (panel);

    if (optionalPresetPanel != nullptr)
        addAndMakeVisible (*optionalPresetPanel);

    resized();
}

void PresetBox::resized()
{
    const auto width = getWidth();

    if (hasEditButton())
    {
        editButton.setVisible (true);
        editButton.setBounds (width - editButtonWidth, 0, editButtonWidth, buttonHeight);
        addButton.setBounds (0, 0, width - editButtonWidth, buttonHeight);
    }
    else
    {
        editButton.setVisible (false);
        addButton.setBounds (0, 0, width, buttonHeight);
    }

    if (optionalPresetPanel != nullptr)
    {
        const auto below = juce::jmax (0, getHeight() - buttonHeight);
        auto* sized = dynamic_cast<OptionalPresetPanel*> (optionalPresetPanel.get());
        const auto height = juce::jmin (
            sized != nullptr ? sized->getPreferredHeight() : optionalPresetPanel->getHeight(), below);
        optionalPresetPanel->setBounds (0, buttonHeight + below - height, width, height);
    }
}

} // namespace VantLib
