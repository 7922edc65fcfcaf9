/*
 * Connects a processor's lifetime to the skin store: on construction it loads the embedded skins
 * and then the client's saved state, and on destruction it writes that state back as XML. Both
 * directions use the same property key, so text written by one processor is what a later one
 * reads. Factory skins go in first because SkinStoreInternal::setState() carries over the factory
 * presets it finds and may reselect one by name.
 */
#include "skins/SkinClientSetUp.h"

#include "skins/FactorySkin.h"

namespace VantLib::SkinDb
{
namespace
{
// Applied as defaults through a preset of this name, which is removed again.
const juce::String standardPresetName{"_Standard_"};

void addFactorySkins (SkinStoreInternal& store, const SkinDbClientDescription& client)
{
    // One step for other threads: nobody sees the temporary preset.
    const juce::ScopedLock sl (store.getLock());

    for (const auto& skin : FactorySkin::getAll())
    {
        if (skin.isStandard())
        {
            store.addFactoryPreset (client, standardPresetName, skin.getText());
            // Selecting as defaults turns the colours into code defaults and leaves the client's
            // selected preset name and changed flag alone.
            store.selectPreset (client, standardPresetName, true);
            store.removePreset (client, standardPresetName);
        }
        else
        {
            store.addFactoryPreset (client, skin.displayName, skin.getText());
        }
    }
}

void restoreSkinState (SkinStoreInternal& store, const SkinDbClientDescription& client,
                       juce::PropertySet& properties)
{
    // The id is marked before the text is looked at, so a second processor of this client does not
    // load old text over colours changed since.
    if (! store.addRestoredClient (client.clientId))
        return;

    if (const auto xml = juce::XmlDocument::parse (properties.getValue (getSkinStateKey (client))))
        store.setState (client, juce::ValueTree::fromXml (*xml));
}
} // namespace

void setUpSkinClient (SkinStoreInternal& store, const SkinDbClientDescription& client,
                      juce::PropertySet* properties)
{
    addFactorySkins (store, client);

    if (properties != nullptr)
        restoreSkinState (store, client, *properties);
}

void saveSkinClientState (SkinStoreInternal& store, const SkinDbClientDescription& client,
                          juce::PropertySet* properties)
{
    if (properties == nullptr)
        return;

    if (const auto state = store.getState (client); state.isValid())
        properties->setValue (
            getSkinStateKey (client),
            state.toXmlString (juce::XmlElement::TextFormat().singleLine().withoutHeader()));
}

juce::String getSkinStateKey (const SkinDbClientDescription& client)
{
    return "Appearance" + client.text;
}

} // namespace VantLib::SkinDb
