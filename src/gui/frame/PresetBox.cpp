/*
 * Runs selection, naming, tag filtering and layout for a list of presets, reaching the presets
 * only through the virtual store operations. Saving, tag clicks and the end of settling do not
 * touch the rows directly but trigger an asynchronous update. That update collects the tags,
 * builds the rows, fills the tag table and lays the box out, in this order because each step reads
 * what the earlier ones left. A selection starts the load first, then records the active preset
 * and opens a settling period, which the timer or an early cancel closes.
 */
#include "gui/frame/PresetBox.h"

#include "gui/frame/HashTags.h"
#include "gui/frame/PresetBoxHashTagTable.h"
#include "gui/frame/PresetBoxRows.h"

#include <algorithm>

namespace VantLib
{
namespace
{
const juce::String reservedSnapshotName ("Snapshot");
const juce::String suggestionWithoutActivePreset ("new Preset");

// Number 0 is the plain name; "Bass" with 2 gives "Bass (2)".
juce::String numberedName (const juce::String& name, int number)
{
    return number == 0 ? name : name + " (" + juce::String (number) + ")";
}
} // namespace

PresetBox::PresetBox()
    : hashTagTable (std::make_unique<HashTagTable> (*this))
    , portContent (std::make_unique<PortContent>())
{
    addButton.setConnectedEdges (juce::Button::ConnectedOnRight);
    editButton.setConnectedEdges (juce::Button::ConnectedOnLeft);

    for (auto* button : {static_cast<juce::Button*> (&addButton), static_cast<juce::Button*> (&editButton)})
    {
        addAndMakeVisible (button);
        button->addListener (this);
    }

    // Added hidden; rebuildHashTagTable shows it once some preset name carries a tag.
    addChildComponent (*hashTagTable);
    // The false leaves ownership with portContent; the viewport must not delete it.
    viewport.setViewedComponent (portContent.get(), false);
    viewport.setScrollBarsShown (true, false);
    addAndMakeVisible (viewport);
    settleTimer.callback = [this] { endSelectionSettling(); };

    // The first build has to wait: it calls pure virtual store operations, which exist only once
    // the subclass is constructed.
    triggerAsyncUpdate();
}

PresetBox::~PresetBox()
{
    // The timer and the pending update both end in store calls, and the subclass that implements
    // them is already gone here.
    settleTimer.stopTimer();
    cancelPendingUpdate();
    addButton.removeListener (this);
    editButton.removeListener (this);
    // portContent is declared after the viewport and so destroyed before it; it is detached first.
    viewport.setViewedComponent (nullptr, false);
}

//==============================================================================
void PresetBox::selectPreset (int index)
{
    if (! juce::isPositiveAndBelow (index, getNumPresets()) || ! isReadyToLoad())
        return;

    // Stays off until endSelectionSettling turns it on again.
    showModifiedMark = false;
    // The load starts while the previous preset is still the active one, so the store can note it
    // in case the load fails.
    loadPreset (index);
    setActivePreset (getPresetRelativePath (index));
    setActivePresetModified (false);
    beginActivePresetSettling (selectionSettleMs);
    repaint();
    // Runs for the same time as the store's settling. Another selection within it restarts the
    // timer, so the period counts from the latest choice.
    settleTimer.startTimer (selectionSettleMs);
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
            // Adding numPresets - 1 steps back without a negative operand: with 5 presets, back
            // from 0 gives 4 % 5 = 4, and forward from 4 gives 5 % 5 = 0.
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

    // The reserved name counts as taken in whatever group and letter case, even though no listed
    // preset may bear it.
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

    // The suggestion is the active preset's display name, so the user sees "/" and not its escaped
    // form. With no listed active preset it stays empty and the default text is used.
    for (int index = 0; index < getNumPresets() && suggestion.isEmpty(); ++index)
        if (getPresetRelativePath (index) == active)
            suggestion = getDisplayName (getPresetName (index));

    // The dialog does not block; its answer arrives later in handleCommandMessage, where the
    // cancel command has no effect.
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

    // Only the top level is searched, as the group is empty. With "Bass" and "Bass (1)" listed
    // there, typing "Bass" gives "Bass (2)".
    while (isPresetNameTaken (numberedName (typed, number), {}))
        ++number;

    auto name = numberedName (typed, number);

    // The store may change the name further, for instance when a file has appeared since the list
    // was read. On success it holds the new id, which is what setActivePreset needs.
    if (savePreset (name, {}))
    {
        setActivePresetModified (false);
        setActivePreset (name);
    }

    triggerAsyncUpdate();
}

void PresetBox::toggleTag (const juce::String& key)
{
    if (selectedTags.contains (key))
        selectedTags.removeString (key);
    else
        selectedTags.add (key);

    triggerAsyncUpdate();
}

void PresetBox::handleAsyncUpdate()
{
    // Rows refer to presets by store index, which a save or delete can shift, so they are
    // discarded and built anew rather than updated.
    rows.clear();
    headings.clear();
    collectHashTags();
    addRows();
    rebuildHashTagTable();
    resized();
    repaint();
}

void PresetBox::collectHashTags()
{
    hashTags.clearQuick();

    for (int index = 0; index < getNumPresets(); ++index)
    {
        // Each key enters the table once, however many presets carry it.
        for (const auto& key : getHashTagKeys (getPresetName (index)))
            if (std::none_of (hashTags.begin(), hashTags.end(),
                              [&key] (const HashTag& t) { return t.key == key; }))
                hashTags.add ({key, true});

        // Natural order ignoring case puts "pad2" before "pad10".
        std::sort (hashTags.begin(), hashTags.end(),
                   [] (const HashTag& a, const HashTag& b)
                   { return a.key.compareNatural (b.key, false) < 0; });
    }

    // Drops chosen tags that no preset carries any more; such a tag would hide every row and have
    // no entry left to click it off. Runs backwards so that a removal does not shift the indices
    // still to be visited.
    for (int i = selectedTags.size(); --i >= 0;)
        if (std::none_of (hashTags.begin(), hashTags.end(),
                          [&selected = selectedTags[i]] (const HashTag& t) { return t.key == selected; }))
            selectedTags.remove (i);
}

void PresetBox::addRows()
{
    // A heading is added whenever the group changes from one preset to the next, so the store must
    // list each group's presets together. Presets without a group at the start get no heading, as
    // this begins empty.
    juce::String group;
    juce::StringArray shownTags;

    for (int index = 0; index < getNumPresets(); ++index)
    {
        // A group keeps its heading when the filter hides all of its presets.
        if (const auto presetGroup = getPresetGroup (index); presetGroup != group)
        {
            group = presetGroup;
            portContent->addAndMakeVisible (headings.add (std::make_unique<GroupItem> (*this, group)));
        }

        const auto name = getPresetName (index);

        // With no tag chosen the test holds for every name, so the whole list is shown.
        if (! std::all_of (selectedTags.begin(), selectedTags.end(),
                           [&name] (const juce::String& tag) { return carriesHashTag (name, tag); }))
            continue;

        auto* row = rows.add (std::make_unique<Item> (*this, index));
        row->getOptionsButton().setVisible (! isFactoryPreset (index));
        portContent->addAndMakeVisible (row);

        for (const auto& key : getHashTagKeys (name))
            shownTags.addIfNotAlreadyThere (key);
    }

    // Only tags found on the rows just listed stay available: with "bass" chosen, "dark" does only
    // if some preset carries both.
    for (auto& tag : hashTags)
        tag.available = shownTags.contains (tag.key);
}

void PresetBox::rebuildHashTagTable()
{
    hashTagTable->setTags (hashTags, selectedTags);
    // resized() gives the table space only when it is visible, so this has to happen before the
    // layout.
    hashTagTable->setVisible (! hashTags.isEmpty());
}

void PresetBox::endSelectionSettling()
{
    // The store settles the modified flag before the mark may show, so the rebuild does not draw a
    // change made by the load.
    endActivePresetSettling();
    showModifiedMark = true;
    triggerAsyncUpdate();
}

void PresetBox::cancelSelectionSettling()
{
    // Stopped first, so that the timer cannot end the settling a second time later.
    settleTimer.stopTimer();
    endSelectionSettling();
}

//==============================================================================
void PresetBox::setOptionalPresetPanel (std::unique_ptr<juce::Component> panel)
{
    // The move deletes the previous panel, which takes itself off the box; passing null just
    // removes it.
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

    int y = buttonHeight;
    // From here y is the top of the free area and h its height; the panel takes from the bottom,
    // the tag table from the top, and the list gets the rest.
    int h = getHeight() - buttonHeight;

    if (optionalPresetPanel != nullptr)
    {
        auto* sized = dynamic_cast<OptionalPresetPanel*> (optionalPresetPanel.get());
        // A panel of another component type keeps its current height. The inner jmax keeps the
        // upper limit from going negative in a box shorter than its buttons. With h = 300 and a
        // preferred height of 80, the panel starts at 25 + 300 - 80 = 245 and h becomes 220.
        const auto height =
            juce::jlimit (0, juce::jmax (0, h),
                          sized != nullptr ? sized->getPreferredHeight() : optionalPresetPanel->getHeight());
        optionalPresetPanel->setBounds (0, buttonHeight + h - height, width, height);
        h -= height;
    }

    if (hashTagTable->isVisible())
    {
        // Laid out at the full width first, so that its height can be read.
        hashTagTable->setBounds (0, 0, width, 1);
        // Two pixels of the needed height become the gap above the table: a need of 60 gives a
        // table of 58, and the list starts 60 lower.
        const auto d = juce::jmin (hashTagTable->getNeededHeight(), h);
        hashTagTable->setBounds (0, y + 2, width, juce::jmax (d - 2, 0));
        y += d;
        h -= d;
    }

    h = juce::jmax (h, 0);
    const auto contentHeight = rowPitch * (rows.size() + headings.size());
    // Leaves 20 pixels for the scroll bar when the rows do not fit: 10 rows and 2 headings need 32
    // * 12 = 384, more than an h of 220.
    portContent->setSize (contentHeight > h ? juce::jmax (width - 20, 0) : width, contentHeight);
    // setSize calls resized() only when the size changes; new rows of the same total height would
    // otherwise never be placed.
    portContent->resized();
    viewport.setBounds (0, y, width, h);

    // A list that has become short enough to fit goes back to the top, as it has nothing left to
    // scroll.
    if (contentHeight <= h)
        viewport.setViewPosition (0, 0);
}

} // namespace VantLib
