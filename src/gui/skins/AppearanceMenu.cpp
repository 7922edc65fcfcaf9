/*
 * Builds the menu for choosing a client's colours: a reset to the default, one item per stored
 * preset and an entry that opens the skinner window, each acting only once it is picked.
 */
#include "gui/skins/AppearanceMenu.h"

#include "gui/skins/SkinnerWindow.h"

namespace VantLib::SkinDb
{

juce::PopupMenu createPopup (SkinStoreInternal& store, SkinDbClientDescription description,
                             juce::Component* opener)
{
    auto& client = store.getClient (description.clientId);
    const auto wasChanged = store.getWasChanged (client);
    const auto lastPresetSelected = store.getLastPresetSelected (client);
    const juce::Component::SafePointer<juce::Component> safeOpener (opener);

    // Only the visible text gets the star; the name handed to the action stays clean. With changes
    // made after "Dark", that item reads "Dark*".
    const auto itemText = [&] (const juce::String& name, const juce::String& text)
    { return wasChanged && name == lastPresetSelected ? text + "*" : text; };

    // The preset is chosen by the name it had when the menu was built. A preset gone by then
    // leaves the reset standing.
    const auto selectAction = [&store, description, safeOpener] (const juce::String& name)
    {
        // The store is held by reference and must outlive the menu. Without a living opener
        // nothing happens. The window is closed before the colours are reset, and an empty name,
        // used by "Default", stops after the reset.
        return [&store, description, safeOpener, name]
        {
            if (safeOpener == nullptr)
                return;

            SkinnerWindow::closeOpenWindow();
            store.resetColours (description);

            if (name.isNotEmpty())
                store.selectPreset (description, name, false);
        };
    };

    juce::PopupMenu menu;
    menu.addItem (itemText ({}, "Default"), true, lastPresetSelected.isEmpty(), selectAction ({}));

    for (int index = 0; index < store.getNumPresets (client); ++index)
    {
        const auto name = store.getPresetName (client, index);
        menu.addItem (itemText (name, name), true, name == lastPresetSelected, selectAction (name));
    }

    menu.addItem ("Custom", true, false,
                  [description, safeOpener]
                  { SkinnerWindow::open (description, safeOpener.getComponent()); });

    return menu;
}

} // namespace VantLib::SkinDb
