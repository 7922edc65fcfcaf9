/*
 * Builds the skin editor's rows and carries colours both ways between them and the shared store.
 * An edited field writes its store entry and announces the change; a change message from the store
 * in turn refreshes the fields and the preset marks. Preset changes come in as command messages,
 * which lead to a rebuild of the named rows, while the transform buttons and Reset act on the
 * store for the whole client. The adjust sliders are read together and recompute the client's
 * colours from a fresh start.
 */
#include "gui/skins/SkinnerComponent.h"

#include "gui/skins/SkinnerComponentPresetSelector.h"

namespace VantLib
{
namespace
{
using ColourEntry = SkinDb::SkinStoreInternal::ColourEntry;
using TransformMode = SkinDb::SkinStoreInternal::TransformMode;

struct SkinnerTransformButton
{
    const char* text;
    TransformMode mode;
};

// The order fixes the order of transformButtons: buttonClicked uses a button's index there to find
// its mode here, so index 2, Invert, must stay in step in both.
constexpr SkinnerTransformButton skinnerTransformButtons[] = {
    {"Darker", TransformMode::darker},
    {"Brighter", TransformMode::brighter},
    {"Invert", TransformMode::invert},
    {"rotate plus 30 degree", TransformMode::rotatePlus30Degrees},
    {"rotate plus 1 degree", TransformMode::rotatePlus1Degree},
    {"rotate minus 1 degree", TransformMode::rotateMinus1Degree},
};

struct SkinnerAdjustSlider
{
    const char* name;
    double minimum;
    double maximum;
    double step;
    double value;
};

// getAdjustment reads the sliders by position, so the rows must keep the field order of
// ColourAdjustment. The start values 1, 0, 0 and 1 are that struct's defaults and leave a colour
// unadjusted.
constexpr SkinnerAdjustSlider skinnerAdjustSliders[] = {
    {"Colour (Lab)", 0.0, 2.0, 0.02, 1.0},
    {"Luminance (Lab)", -1.0, 1.0, 0.02, 0.0},
    {"Hue", -180.0, 180.0, 1.0, 0.0},
    {"Saturation", 0.0, 2.0, 0.02, 1.0},
};

constexpr int skinnerRowHeight = 30;
constexpr int skinnerLabelColumnWidth = 200;
const juce::BorderSize<int> skinnerButtonSpacing (10, 10, 20, 10);
const juce::BorderSize<int> skinnerPresetRowSpacing (3, 10, 3, 10);

// What the editor shows for ids it cannot find: when building its rows, and when following the store.
constexpr juce::uint32 missingColourAtConstruction = 0xff8a2be2;
constexpr juce::uint32 missingColourWhenFollowing = 0xff008000;

/** Makes colour the entry's skin colour; true when that changed the entry. */
bool setSkinnerColour (ColourEntry& entry, juce::Colour colour)
{
    // An entry without an initialised colour counts as changed even when the stored value happens
    // to match, so that the flag gets set.
    if (entry.colourInitialized && entry.skinColour == colour)
        return false;

    entry.skinColour = colour;
    entry.colourInitialized = true;
    return true;
}
} // namespace

// The steps depend on each other: the buttons and sliders must exist before the methods that add
// their rows walk over them, and addPresetRows must have made defaultRow before updatePresetList
// repaints it.
SkinnerComponent::SkinnerComponent (const SkinDbClientDescription& descriptionToUse)
    : CategoryArrangerComponent (
          skinnerRowHeight, 0,
          SkinColourReference ("InternalSkinWindowBackground", juce::Colour (0xffd3d3d3)), "undefined")
    , description (descriptionToUse)
{
    for (const auto& button : skinnerTransformButtons)
        transformButtons.add (std::make_unique<juce::TextButton> (button.text));

    for (const auto& setting : skinnerAdjustSliders)
    {
        auto* slider = adjustSliders.add (
            std::make_unique<juce::Slider> (juce::Slider::LinearHorizontal, juce::Slider::TextBoxLeft));
        slider->setName (setting.name);
        slider->setRange (setting.minimum, setting.maximum, setting.step);
        slider->setValue (setting.value, juce::dontSendNotification);
    }

    setLookAndFeel (&look);
    store->addChangeListener (this);

    for (const auto& [id, name] :
         {std::pair (coloursCategory, "Colours"), std::pair (presetsCategory, "Presets"),
          std::pair (transformCategory, "Transform"), std::pair (adjustCategory, "Adjust")})
        addCategory (std::make_unique<Category> (Category{id, name, false, skinnerLabelColumnWidth}));

    addColourRows();
    addPresetRows();
    addTransformRows();
    addAdjustRows();
    updatePresetList();
    setCategories ({presetsCategory, coloursCategory, transformCategory});
}

SkinnerComponent::~SkinnerComponent()
{
    // Other holders can keep the store alive after this editor is gone, so it must not be left
    // with a pointer to it.
    store->removeChangeListener (this);

    for (auto* field : colourFields)
        field->removeChangeListener (this);

    // look is a member and dies before the Component base that refers to it, so it is detached
    // first.
    setLookAndFeel (nullptr);
}

//==============================================================================
// A colour gets a row when it belongs to the client and the GUI has read it.
void SkinnerComponent::addColourRows()
{
    for (const auto& entry : store->getColourEntries())
    {
        if (! description.groups.contains (entry.group) || entry.useCount <= 0)
            continue;

        auto* field = colourFields.add (std::make_unique<ColourSelectorBox> (
            store->getColour (entry.colourId, juce::Colour (missingColourAtConstruction), false),
            entry.colourId, entry.codeDefault.getAlpha() != 0xff));
        field->addChangeListener (this);
        addOrReplaceItem (std::make_unique<Entry> (field, skinnerRowHeight,
                                                   entry.colourId.toString().replace ("_", " "),
                                                   coloursCategory, juce::BorderSize<int> (3)));
    }
}

void SkinnerComponent::addPresetRows()
{
    addPresetButton.addListener (this);
    addOrReplaceItem (std::make_unique<Entry> (&addPresetButton, skinnerRowHeight, juce::String(),
                                               presetsCategory, skinnerButtonSpacing));
    addItem ("Presets:", {}, skinnerRowHeight, 1000, presetsCategory, juce::BorderSize<int> (10));

    // The row with no name stands for the defaults. It is owned apart from presetRows, so that
    // updatePresetList can clear those without losing it.
    defaultRow = std::make_unique<PresetSelector> (juce::String(), *this);
    addPresetRow (*defaultRow);
}

void SkinnerComponent::addPresetRow (PresetSelector& row)
{
    addOrReplaceItem (std::make_unique<Entry> (&row, skinnerRowHeight, juce::String(), presetsCategory,
                                               skinnerPresetRowSpacing));
}

void SkinnerComponent::addTransformRows()
{
    juce::Array<juce::Button*> buttons{&resetButton};

    for (auto* button : transformButtons)
        buttons.add (button);

    for (auto* button : buttons)
    {
        button->addListener (this);
        addOrReplaceItem (std::make_unique<Entry> (button, skinnerRowHeight, juce::String(),
                                                   transformCategory, skinnerButtonSpacing));
    }
}

// Not among the tabs shown; the rows are built all the same.
void SkinnerComponent::addAdjustRows()
{
    for (auto* slider : adjustSliders)
    {
        addItem (slider->getName(), {}, skinnerRowHeight, 1000, adjustCategory,
                 juce::BorderSize<int> (5, 10, 0, 10));
        addOrReplaceItem (
            std::make_unique<Entry> (slider, 25, juce::String(), adjustCategory, skinnerButtonSpacing));
        // Attached only now, after the constructor has set the start value, so building the rows
        // cannot trigger an adjustment that resets the store.
        slider->onValueChange = [this] { adjustmentChanged(); };
    }
}

void SkinnerComponent::updatePresetList()
{
    // Each row leaves the arranger before clear() deletes it; the other way round the arranger
    // would be handed dangling pointers.
    for (auto* row : presetRows)
        removeItemComponent (row);

    presetRows.clear();

    auto& client = getClient();

    for (int index = 0; index < store->getNumPresets (client); ++index)
    {
        addPresetRow (
            *presetRows.add (std::make_unique<PresetSelector> (store->getPresetName (client, index), *this)));
    }

    // This row is kept, so it needs a repaint to show a moved tick or mark.
    defaultRow->repaint();
}

//==============================================================================
void SkinnerComponent::handleCommandMessage (int commandId)
{
    switch (commandId)
    {
        case addPresetCommand:
            addPresetFromNameBox();
            break;

        case refreshPresetsCommand:
            updatePresetList();
            break;

        default:
            break;
    }
}

void SkinnerComponent::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == &store->getChangeBroadcaster())
    {
        followStore();
        return;
    }

    for (auto* field : colourFields)
    {
        if (field == source)
        {
            colourEdited (*field);
            return;
        }
    }
}

void SkinnerComponent::buttonClicked (juce::Button* button)
{
    if (button == &addPresetButton)
    {
        // Returns at once; the preset is made when addPresetCommand reaches handleCommandMessage.
        nameBox.show ("Enter Preset Name", "new Preset", this, this, addPresetCommand, cancelNameCommand);
        return;
    }

    if (button == &resetButton)
    {
        store->resetColours (description);
        postCommandMessage (refreshPresetsCommand);
        return;
    }

    for (int index = 0; index < transformButtons.size(); ++index)
        if (transformButtons[index] == button)
            store->transformColours (skinnerTransformButtons[index].mode, description);
}

//==============================================================================
void SkinnerComponent::colourEdited (const ColourSelectorBox& field)
{
    {
        // Held over lookup and write, because findOrCreateEntry returns a reference into the
        // store. An entry that already has the colour causes no announcement.
        const juce::ScopedLock sl (store->getLock());

        if (setSkinnerColour (store->findOrCreateEntry (field.getColourId()), field.getColour()))
            store->coloursChanged();
    }

    store->setWasChanged (getClient(), true);
    repaintPresetRows();
}

// Shown without a change message, so that nothing comes back to the store.
void SkinnerComponent::followStore()
{
    for (auto* field : colourFields)
        field->setColour (
            store->getColour (field->getColourId(), juce::Colour (missingColourWhenFollowing), false), false);

    repaintPresetRows();
}

// The rows ask the store for tick and mark on each paint, so a repaint is enough while the list of
// presets stays the same.
void SkinnerComponent::repaintPresetRows()
{
    defaultRow->repaint();

    for (auto* row : presetRows)
        row->repaint();
}

// Saves the present colours as a preset under a name not yet taken, and selects it. With "Lead"
// and "Lead 2" in the list, typing "Lead" gives "Lead 3", as the number starts at 2 and goes after
// the typed name each time.
void SkinnerComponent::addPresetFromNameBox()
{
    auto name = nameBox.getEditor().getText();

    if (name.isEmpty())
        name = "new preset";

    auto& client = getClient();
    auto chosen = name;

    for (int suffix = 2; store->presetExists (client, chosen); ++suffix)
        chosen = name + " " + juce::String (suffix);

    store->addPreset (client, store->writeColours (description), chosen);
    // The new preset holds the colours as they are, so it becomes the selected one with no change
    // mark; the rebuild comes last so the rows show this.
    store->setLastPresetSelected (client, chosen);
    store->setWasChanged (client, false);
    updatePresetList();
}

//==============================================================================
ColourAdjustment SkinnerComponent::getAdjustment() const
{
    const auto value = [this] (int index) { return (float) adjustSliders[index]->getValue(); };
    return {value (0), value (1), value (2), value (3)};
}

/* Every move starts again from the selected preset, or from the defaults, so moves do not add up.
   The preset is applied over a reset, so that colours it does not list start from their defaults
   too. */
void SkinnerComponent::adjustmentChanged()
{
    auto& client = getClient();
    // Copied before the reset, so the choice is known whatever the reset does to the client
    // record.
    const auto preset = store->getLastPresetSelected (client);
    store->resetColours (description);

    if (store->presetExists (client, preset))
        store->selectPreset (description, preset, false);

    const auto adjustment = getAdjustment();

    {
        const juce::ScopedLock sl (store->getLock());

        for (const auto& entry : store->getColourEntries())
        {
            // useCount is not asked here, unlike in addColourRows, so colours without a field are
            // adjusted too.
            if (! description.groups.contains (entry.group))
                continue;

            auto& stored = store->findOrCreateEntry (entry.colourId);
            setSkinnerColour (stored, adjustment.apply (stored.getEffectiveColour()));
        }
    }

    store->setWasChanged (client, true);
    // One announcement covers the whole pass and goes out after the lock is released.
    store->coloursChanged();
}

} // namespace VantLib
