// The preset box's edit menu: the preset folder, the description, and the state as JSON text
// through the clipboard.

#include "gui/frame/PluginPresetBox.h"

#include "core/PluginState.h"
#include "platform/BoundedValueTreeReader.h"
#include "shared/ValueTreeJson.h"
#include "shared/ValueTreeJsonReader.h"

namespace VantLib
{
namespace
{
const juce::Identifier presetDescriptionKey ("PresetDescription");
const juce::String importPrefix ("Import JSON from Clipboard: ");

// Outcomes without a text of their own end at the general message below. The read outcome is
// listed only to complete the switch, as importJson calls this for refusals alone.
juce::String importRefusalText (const ValueTreeJsonReader::Result& result)
{
    using Outcome = ValueTreeJsonReader::Outcome;

    switch (result.outcome)
    {
        case Outcome::tooLarge:
            return importPrefix + "the text is larger than 1 MB.";
        case Outcome::tooDeep:
            return importPrefix + "the text is nested too deeply.";
        case Outcome::invalidValue:
            return importPrefix + "invalid value for " + result.invalidPath + ".";
        case Outcome::noTree:
        case Outcome::read:
            break;
    }

    return importPrefix + "the clipboard holds no preset.";
}
} // namespace

void PluginPresetBox::editButtonPressed (TextButtonWithSavedModifierKeys* button)
{
    // The menu is shown asynchronously, so the box can be deleted while it is open; the pointer
    // then becomes null.
    juce::Component::SafePointer<PluginPresetBox> box (this);
    // Wraps a member function into a menu callback that does nothing once the box is gone. Menu
    // items go through it instead of capturing this.
    const auto whenAlive = [box] (void (PluginPresetBox::*action)())
    {
        return [box, action]
        {
            if (box != nullptr)
                (box.getComponent()->*action)();
        };
    };

    juce::PopupMenu menu;
    menu.addItem ("Show Presets Folder", whenAlive (&PluginPresetBox::showPresetsFolder));

    const auto active = getActivePreset();

    // The description belongs to an active preset, and the factory default is excluded by its full
    // id, for example "Factory Presets/Default.xyz" for the extension "xyz".
    if (active.isNotEmpty() && active != "Factory Presets/Default." + getPresetExtension())
        menu.addItem ("Edit Preset Description", whenAlive (&PluginPresetBox::editPresetDescription));

    // The modifier keys are those the button saved, not the ones held now. Without a button the
    // JSON entries are left out.
    if (button != nullptr && button->getSavedModifierKeys().isShiftDown())
    {
        menu.addItem ("Export JSON to Clipboard", whenAlive (&PluginPresetBox::exportJsonToClipboard));
        menu.addItem ("Import JSON from Clipboard", whenAlive (&PluginPresetBox::importJsonFromClipboard));
    }

    // Returns at once; the chosen action runs later from the message loop.
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (
        button != nullptr ? static_cast<juce::Component*> (button) : this));
}

void PluginPresetBox::showPresetsFolder()
{
    desktopLauncher.open (processor.getPresetFolder().getFullPathName());
}

void PluginPresetBox::editPresetDescription()
{
    auto* state = processor.getPluginState();

    if (state == nullptr)
        return;

    // The placeholder is written into the state before the callback runs, so whatever the callback
    // opens finds a text to edit. An existing description is left alone.
    if (getPresetDescription (*state).isEmpty())
        setPresetDescription (*state, "New Preset Description");

    if (onEditDescription != nullptr)
        onEditDescription();
}

juce::String PluginPresetBox::getPresetDescription (PluginState& state)
{
    // A state without the key yields an empty string, which editPresetDescription takes as "no
    // description yet".
    return state.getString (presetDescriptionKey, {});
}

void PluginPresetBox::setPresetDescription (PluginState& state, const juce::String& text)
{
    state.setString (presetDescriptionKey, text);
}

//==============================================================================
juce::ValueTree PluginPresetBox::getStateTree()
{
    // Goes through the same chunk that savePreset writes to a file, so the exported text describes
    // what a preset saved now would hold.
    juce::MemoryBlock chunk;
    processor.getStateInformation (chunk);

    // A product with a state format of its own writes no tree; its bytes are not trusted.
    const Platform::BoundedValueTreeReader reader{VantAudioProcessor::maxStateDepth,
                                                  VantAudioProcessor::maxStateBytes};
    return reader.read (chunk.getData(), chunk.getSize());
}

juce::String PluginPresetBox::exportJson()
{
    return valueTreeToJSONString (getStateTree());
}

void PluginPresetBox::exportJsonToClipboard()
{
    juce::SystemClipboard::copyTextToClipboard (exportJson());
}

void PluginPresetBox::importJsonFromClipboard()
{
    importJson (juce::SystemClipboard::getTextFromClipboard());
}

bool PluginPresetBox::importJson (const juce::String& text)
{
    // The current state is read afresh for each import and handed to the reader with the text.
    // Nothing is applied to the processor until the outcome is known to be read.
    const auto result = ValueTreeJsonReader::read (text, getStateTree());

    if (result.outcome != ValueTreeJsonReader::Outcome::read)
    {
        processor.addErrorMessage (importRefusalText (result));
        return false;
    }

    // The tree is turned back into JUCE's binary form, because the processor takes its state as
    // bytes and not as a tree.
    juce::MemoryOutputStream chunk;
    result.tree.writeToStream (chunk);
    const auto applied = processor.applyStateData (chunk.getData(), (int) chunk.getDataSize(), false, false);

    // Ignored entries do not refuse the import: the tree is handed over first and their count is
    // reported afterwards, for 3 of them as "3 unknown entries were ignored."
    if (result.numIgnored > 0)
        processor.addMessage (importPrefix + juce::String (result.numIgnored) +
                              " unknown entries were ignored.");

    return applied;
}

} // namespace VantLib
