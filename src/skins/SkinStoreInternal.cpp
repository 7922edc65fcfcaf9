/*
 * Keeps the named colours, the preset tree of each client and the list of colour references, and
 * tells the user interface when a colour changes. This data is read and changed under one lock,
 * which the thread holding it may take again, so the methods can call each other while holding it.
 * A change only requests an update; on the message thread the references are then refreshed, the
 * listeners called, and after a delay the open windows repainted. Clients have their own presets
 * but share the colour entries, so a preset chosen for one client can change what another shows.
 */
#include "skins/SkinStoreInternal.h"

#include "core/DelayTimer.h"
#include "skins/SkinColourIds.h"
#include "skins/SkinColourReference.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace VantLib::SkinDb
{
namespace
{
namespace Ids
{
// The first three are values, not names: none is the group of an entry not yet given one, unknown
// the id of a colour element without an id, and unknownGroup the group of one without a group.
const juce::Identifier none{"none"};
const juce::Identifier unknown{"unknown"};
const juce::Identifier unknownGroup{"unknownGroup"};
// Saved state is a CurrentState tree with a Skin and a Presets child; a Skin holds Colours, and
// that holds one c per colour. These texts are in stored XML, so changing one cuts off the data
// saved before.
const juce::Identifier Presets{"Presets"};
const juce::Identifier Skin{"Skin"};
const juce::Identifier Colours{"Colours"};
const juce::Identifier c{"c"};
const juce::Identifier CurrentState{"CurrentState"};
const juce::Identifier id{"id"};
const juce::Identifier colour{"colour"};
const juce::Identifier colourInitialized{"colourInitialized"};
const juce::Identifier group{"group"};
const juce::Identifier name{"name"};
const juce::Identifier factory{"factory"};
const juce::Identifier wasChanged{"wasChanged"};
const juce::Identifier lastPresetSelected{"lastPresetSelected"};
} // namespace Ids

constexpr int repaintDelayMs = 500;

// Lower-case hexadecimal without leading zeros: ff2c7eba, ffffff, 0.
juce::String toHexText (juce::Colour colour)
{
    return juce::String::toHexString (colour.getARGB());
}

// Every hexadecimal digit counts, anything else is skipped; the last eight digits remain.
juce::Colour fromHexText (const juce::String& text)
{
    // Six digits leave the alpha at 0: 2c7eba reads as a fully transparent colour, and text
    // without digits as 0.
    return juce::Colour ((juce::uint32) text.getHexValue32());
}

bool isInGroups (const SkinStoreInternal::ColourEntry& entry, const SkinDbClientDescription& client)
{
    return client.groups.contains (entry.group);
}

std::optional<juce::Colour> transformColour (juce::Colour colour, int mode)
{
    using Mode = SkinStoreInternal::TransformMode;

    switch (mode)
    {
        case Mode::darker:
            return colour.darker (0.2f);
        case Mode::brighter:
            return colour.brighter (0.2f);
        case Mode::invert:
            // Alpha is kept: ff2c7eba becomes ffd38145.
            return juce::Colour::fromFloatRGBA (1.0f - colour.getFloatRed(), 1.0f - colour.getFloatGreen(),
                                                1.0f - colour.getFloatBlue(), colour.getFloatAlpha());
        case Mode::rotatePlus30Degrees:
            // JUCE measures hue from 0 to 1, so 30 degrees is about 0.083. A grey has no hue and
            // stays as it is.
            return colour.withRotatedHue (30.0f / 360.0f);
        case Mode::rotatePlus1Degree:
            return colour.withRotatedHue (1.0f / 360.0f);
        case Mode::rotateMinus1Degree:
            return colour.withRotatedHue (-1.0f / 360.0f);
        default:
            // An unknown mode gives no colour, and transformColours() then leaves the entry's
            // colour as it is.
            return std::nullopt;
    }
}
} // namespace

//==============================================================================
/* Everything the store holds. Its notifier and timer belong to the message thread, so the
   contents are handed over to it as a message when the last holder goes: the message queue
   deletes them after the (empty) callback, which never runs inside one of their own callbacks. */
class SkinStoreInternal::Contents : public juce::MessageManager::MessageBase,
                                    private juce::AsyncUpdater,
                                    private DelayTimer
{
public:
    Contents() = default;

    ~Contents() override
    {
        // Members are destroyed before the base classes, so a callback still pending must be
        // stopped before that begins, as it would use them.
        stopDelay();
        cancelPendingUpdate();
    }

    void messageCallback() override {}

    // Several requests made before the message thread gets to them end in one handleAsyncUpdate().
    void announceChange() { triggerAsyncUpdate(); }

    ColourEntry* findEntry (const juce::Identifier& colourId) const
    {
        // The caller must hold the lock during the search. The pointer stays good afterwards
        // because entries are added but not removed, and the array holds pointers, so growing does
        // not move them.
        for (auto* entry : colours)
            if (entry->colourId == colourId)
                return entry;

        return nullptr;
    }

    juce::CriticalSection lock;
    juce::OwnedArray<ColourEntry> colours;
    juce::OwnedArray<ClientRecord> clients;
    juce::StringArray restoredClients;
    // Not owned: a reference adds its address on construction and removes it in its destructor.
    juce::Array<SkinColourReference*> references;
    juce::ChangeBroadcaster listeners;
    std::atomic<int> repaintRequests{0};

    using DelayTimer::setClock;

private:
    void handleAsyncUpdate() override
    {
        // References come first, so a listener that repaints at once already finds the new colours
        // in them. The lock is free again when the listeners are called, so other threads can use
        // the store meanwhile.
        refreshReferences (*this);
        listeners.sendSynchronousChangeMessage();
        startDelay (repaintDelayMs);
    }

    // Redraws every open window of the process, including what paints with colours read straight
    // from the store.
    void delayEnded() override
    {
        if (isUpdatePending())
            return; // a change still to be taken in starts the delay again

        auto& desktop = juce::Desktop::getInstance();
        ++repaintRequests;

        for (int i = desktop.getNumComponents(); --i >= 0;)
            desktop.getComponent (i)->repaint();
    }

    JUCE_DECLARE_NON_COPYABLE (Contents)
};

//==============================================================================
SkinStoreInternal::SkinStoreInternal()
    : contents (std::make_unique<Contents>())
{
#define VANT_REGISTER_SKIN_COLOUR(name, group, defaultColour)                                                \
    registerColour (SkinColourIds::name, SkinColourGroups::group,                                            \
                    juce::Colour ((juce::uint32) defaultColour));
    VANT_SKIN_COLOUR_REGISTRATIONS (VANT_REGISTER_SKIN_COLOUR)
#undef VANT_REGISTER_SKIN_COLOUR
}

// release() gives up ownership before post(), because the posted message is reference-counted and
// deleted by its last holder; a pointer kept here would delete it a second time.
SkinStoreInternal::~SkinStoreInternal()
{
    // Deleted here only when there is no message loop to hand the contents to.
    contents.release()->post();
}

//==============================================================================
void SkinStoreInternal::registerColour (const juce::Identifier& colourId, const juce::Identifier& group,
                                        juce::Colour defaultColour)
{
    const juce::ScopedLock sl (contents->lock);
    auto& entry = findOrCreateEntry (colourId);

    // A registration that changes nothing stays silent. One that does replaces default and group
    // but leaves a skin colour already set untouched.
    if (entry.codeDefault == defaultColour && entry.group == group)
        return;

    entry.codeDefault = defaultColour;
    entry.group = group;
    coloursChanged();
}

SkinStoreInternal::ColourEntry& SkinStoreInternal::findOrCreateEntry (const juce::Identifier& colourId)
{
    const juce::ScopedLock sl (contents->lock);

    if (auto* entry = contents->findEntry (colourId))
        return *entry;

    auto* entry = contents->colours.add (std::make_unique<ColourEntry>());
    entry->colourId = colourId;
    entry->group = Ids::none;
    return *entry;
}

juce::Colour SkinStoreInternal::getColour (const juce::Identifier& colourId, juce::Colour fallback,
                                           bool countUse)
{
    const juce::ScopedLock sl (contents->lock);
    auto* entry = contents->findEntry (colourId);

    if (entry == nullptr)
        return fallback;

    if (countUse)
        ++entry->useCount;

    return entry->getEffectiveColour();
}

void SkinStoreInternal::coloursChanged()
{
    contents->announceChange();
}

int SkinStoreInternal::getRepaintRequestCount() const noexcept
{
    return contents->repaintRequests.load();
}

void SkinStoreInternal::setRepaintClock (std::function<double()> clock)
{
    contents->setClock (std::move (clock));
}

std::vector<SkinStoreInternal::ColourEntry> SkinStoreInternal::getColourEntries() const
{
    const juce::ScopedLock sl (contents->lock);
    std::vector<ColourEntry> copies;
    copies.reserve ((size_t) contents->colours.size());

    for (auto* entry : contents->colours)
        copies.push_back (*entry);

    return copies;
}

void SkinStoreInternal::setSkinColour (ColourEntry& entry, juce::Colour colour)
{
    // The flag is tested as well because resetColours() clears it and leaves skinColour: setting
    // the same colour again after a reset must still take effect. No lock is taken here, so the
    // caller must hold it.
    if (entry.colourInitialized && entry.skinColour == colour)
        return;

    entry.skinColour = colour;
    entry.colourInitialized = true;
    coloursChanged();
}

//==============================================================================
SkinStoreInternal::ClientRecord& SkinStoreInternal::getClient (const juce::Identifier& clientId)
{
    const juce::ScopedLock sl (contents->lock);

    for (auto* client : contents->clients)
        if (client->clientId == clientId)
            return *client;

    // The first call for an id creates its record with an empty preset tree. Records are not
    // removed, so the returned reference outlasts later additions.
    return *contents->clients.add (
        std::make_unique<ClientRecord> (ClientRecord{clientId, juce::ValueTree (Ids::Presets)}));
}

juce::ValueTree SkinStoreInternal::findPresetNode (ClientRecord& client, const juce::String& name) const
{
    const juce::ScopedLock sl (contents->lock);

    // Returns the live node, not a copy: a ValueTree is a handle to shared data, so setProperty()
    // on the result changes the stored preset. The first exact match wins, and an unknown name
    // gives an invalid tree.
    for (const auto& preset : client.presets)
        if (preset[Ids::name].toString() == name)
            return preset;

    return {};
}

juce::ValueTree SkinStoreInternal::findPreset (ClientRecord& client, const juce::String& name) const
{
    const juce::ScopedLock sl (contents->lock);
    return findPresetNode (client, name).createCopy();
}

bool SkinStoreInternal::presetExists (ClientRecord& client, const juce::String& name) const
{
    return findPresetNode (client, name).isValid();
}

int SkinStoreInternal::getNumPresets (ClientRecord& client) const
{
    const juce::ScopedLock sl (contents->lock);
    return client.presets.getNumChildren();
}

juce::String SkinStoreInternal::getPresetName (ClientRecord& client, int index) const
{
    const juce::ScopedLock sl (contents->lock);
    // An index out of range gives an invalid child and so an empty name.
    return client.presets.getChild (index)[Ids::name].toString();
}

bool SkinStoreInternal::isFactoryPreset (ClientRecord& client, const juce::String& name) const
{
    const juce::ScopedLock sl (contents->lock);
    return findPresetNode (client, name).getProperty (Ids::factory, false);
}

juce::String SkinStoreInternal::getLastPresetSelected (ClientRecord& client) const
{
    const juce::ScopedLock sl (contents->lock);
    return client.presets[Ids::lastPresetSelected].toString();
}

void SkinStoreInternal::setLastPresetSelected (ClientRecord& client, const juce::String& name)
{
    const juce::ScopedLock sl (contents->lock);
    // Selection and changed flag are properties of the Presets tree, so getState() saves them
    // along with the presets.
    client.presets.setProperty (Ids::lastPresetSelected, name, nullptr);
}

bool SkinStoreInternal::getWasChanged (ClientRecord& client) const
{
    const juce::ScopedLock sl (contents->lock);
    return client.presets.getProperty (Ids::wasChanged, false);
}

void SkinStoreInternal::setWasChanged (ClientRecord& client, bool wasChanged)
{
    const juce::ScopedLock sl (contents->lock);
    client.presets.setProperty (Ids::wasChanged, wasChanged, nullptr);
}

void SkinStoreInternal::addPreset (ClientRecord& client, const juce::ValueTree& skin,
                                   const juce::String& name)
{
    const juce::ScopedLock sl (contents->lock);
    // Removing first keeps the name unique within the client; a preset added again therefore moves
    // to the end.
    removePresetNamed (client, name);

    auto preset = skin.createCopy();
    preset.setProperty (Ids::name, name, nullptr);
    client.presets.appendChild (preset, nullptr);
}

void SkinStoreInternal::removePresetNamed (ClientRecord& client, const juce::String& name)
{
    const juce::ScopedLock sl (contents->lock);

    // Looks the name up afresh after each removal until none is left, so duplicates from a saved
    // state go too.
    for (auto preset = findPresetNode (client, name); preset.isValid();
         preset = findPresetNode (client, name))
        client.presets.removeChild (preset, nullptr);
}

//==============================================================================
void SkinStoreInternal::addFactoryPreset (const SkinDbClientDescription& client, const juce::String& name,
                                          const juce::String& xmlText)
{
    // Parsing comes before the removal in addPreset(), so text that is not XML leaves an existing
    // preset of this name in place.
    const auto xml = juce::XmlDocument::parse (xmlText);

    if (xml == nullptr)
        return;

    const juce::ScopedLock sl (contents->lock);
    auto& record = getClient (client.clientId);
    addPreset (record, juce::ValueTree::fromXml (*xml), name);
    // Set on the stored node; setState() later tells shipped presets from the user's by this flag.
    findPresetNode (record, name).setProperty (Ids::factory, true, nullptr);
}

void SkinStoreInternal::removePreset (const SkinDbClientDescription& client, const juce::String& name)
{
    const juce::ScopedLock sl (contents->lock);
    removePresetNamed (getClient (client.clientId), name);
}

void SkinStoreInternal::selectPreset (const SkinDbClientDescription& client, const juce::String& name,
                                      bool asDefaults)
{
    const juce::ScopedLock sl (contents->lock);
    auto& record = getClient (client.clientId);
    const auto preset = findPresetNode (record, name);

    if (! preset.isValid())
        return;

    readColours (preset, asDefaults);

    if (! asDefaults)
    {
        setLastPresetSelected (record, name);
        setWasChanged (record, false);
    }
}

void SkinStoreInternal::resetColours (const SkinDbClientDescription& client)
{
    const juce::ScopedLock sl (contents->lock);

    // Just the flag is cleared; the old skinColour stays in the entry, and entries of other groups
    // are left alone.
    for (auto* entry : contents->colours)
        if (isInGroups (*entry, client))
            entry->colourInitialized = false;

    auto& record = getClient (client.clientId);
    setLastPresetSelected (record, {});
    setWasChanged (record, false);
    coloursChanged();
}

void SkinStoreInternal::transformColours (int mode, const SkinDbClientDescription& client)
{
    const juce::ScopedLock sl (contents->lock);

    // Works from the colour in effect and stores the result as skin colour, so repeated calls add
    // up: two turns of 30 degrees make 60, while the code default stays.
    for (auto* entry : contents->colours)
        if (isInGroups (*entry, client))
            if (const auto colour = transformColour (entry->getEffectiveColour(), mode))
                setSkinColour (*entry, *colour);

    setWasChanged (getClient (client.clientId), true);
    coloursChanged();
}

juce::ValueTree SkinStoreInternal::writeColours (const SkinDbClientDescription& client) const
{
    juce::ValueTree skin (Ids::Skin);
    juce::ValueTree colours (Ids::Colours);

    const juce::ScopedLock sl (contents->lock);

    for (auto* entry : contents->colours)
    {
        if (! isInGroups (*entry, client))
            continue;

        juce::ValueTree c (Ids::c);
        c.setProperty (Ids::id, entry->colourId.toString(), nullptr);
        // The effective colour is written even with the flag at 0. Reading it back as a skin then
        // ignores the colour, but reading it as defaults uses it.
        c.setProperty (Ids::colour, toHexText (entry->getEffectiveColour()), nullptr);
        c.setProperty (Ids::colourInitialized, entry->colourInitialized ? 1 : 0, nullptr);
        c.setProperty (Ids::group, entry->group.toString(), nullptr);
        colours.appendChild (c, nullptr);
    }

    skin.appendChild (colours, nullptr);
    return skin;
}

void SkinStoreInternal::readColours (const juce::ValueTree& skin, bool asDefaults)
{
    const juce::ScopedLock sl (contents->lock);

    // Colours the document does not list keep their values, and ids the store does not hold are
    // skipped, so a skin cannot add entries. Nothing here checks a client's groups.
    for (const auto& c : skin.getChildWithName (Ids::Colours))
    {
        // The default text avoids building an Identifier from an empty string, which JUCE does not
        // allow; unknown then matches no built-in entry.
        const juce::Identifier colourId (c.getProperty (Ids::id, Ids::unknown.toString()).toString());
        auto* entry = contents->findEntry (colourId);

        if (entry == nullptr)
            continue;

        // From XML the flag is text, which JUCE converts: 0 is false, 1 is true. A missing flag
        // counts as set.
        const bool initialised = c.getProperty (Ids::colourInitialized, true);
        const auto colour = fromHexText (c[Ids::colour].toString());

        if (asDefaults)
            registerColour (
                colourId,
                juce::Identifier (c.getProperty (Ids::group, Ids::unknownGroup.toString()).toString()),
                colour);
        else if (initialised)
            setSkinColour (*entry, colour);
        else
            entry->colourInitialized = false;
    }

    coloursChanged();
}

juce::ValueTree SkinStoreInternal::getState (const SkinDbClientDescription& client)
{
    juce::ValueTree state (Ids::CurrentState);

    const juce::ScopedLock sl (contents->lock);
    state.appendChild (writeColours (client), nullptr);
    state.appendChild (getClient (client.clientId).presets.createCopy(), nullptr);
    return state;
}

void SkinStoreInternal::setState (const SkinDbClientDescription& client, const juce::ValueTree& state)
{
    const juce::ScopedLock sl (contents->lock);
    auto& record = getClient (client.clientId);

    // The factory presets now in the store are set aside as copies, because the saved presets
    // replace the whole tree below.
    juce::Array<juce::ValueTree> factoryPresets;

    for (int i = 0; i < getNumPresets (record); ++i)
    {
        const auto name = getPresetName (record, i);

        if (isFactoryPreset (record, name))
            factoryPresets.add (findPresetNode (record, name).createCopy());
    }

    if (const auto savedPresets = state.getChildWithName (Ids::Presets); savedPresets.isValid())
    {
        record.presets.copyPropertiesAndChildrenFrom (savedPresets, nullptr);

        // Runs backwards, so a removal does not shift the indices still to come.
        for (int i = record.presets.getNumChildren(); --i >= 0;)
            if (record.presets.getChild (i).getProperty (Ids::factory, false))
                record.presets.removeChild (i, nullptr);

        // Puts the present factory presets in front, in their order, and drops a saved preset of
        // the same name. With factory presets A and B and a saved tree of A (factory), X and B
        // (user), the loop above leaves X and B; this one makes it A, X, B and then A, B, X.
        for (int k = 0; k < factoryPresets.size(); ++k)
        {
            removePresetNamed (record, factoryPresets[k][Ids::name].toString());
            record.presets.addChild (factoryPresets[k], k, nullptr);
        }
    }

    // The preset comes before the saved colours because those include edits made after it was
    // chosen; the other way round would overwrite them.
    if (const auto name = getLastPresetSelected (record); presetExists (record, name))
        selectPreset (client, name, false);

    if (const auto skin = state.getChildWithName (Ids::Skin); skin.isValid())
        readColours (skin.createCopy(), false);
}

//==============================================================================
bool SkinStoreInternal::addRestoredClient (const juce::Identifier& clientId)
{
    const juce::ScopedLock sl (contents->lock);
    // Checking and adding are one step under the lock, so two threads cannot both get true for the
    // same id.
    return contents->restoredClients.addIfNotAlreadyThere (clientId.toString());
}

juce::StringArray SkinStoreInternal::getRestoredClients() const
{
    const juce::ScopedLock sl (contents->lock);
    return contents->restoredClients;
}

//==============================================================================
void SkinStoreInternal::addChangeListener (juce::ChangeListener* listener)
{
    contents->listeners.addChangeListener (listener);
}

void SkinStoreInternal::removeChangeListener (juce::ChangeListener* listener)
{
    contents->listeners.removeChangeListener (listener);
}

juce::ChangeBroadcaster& SkinStoreInternal::getChangeBroadcaster() noexcept
{
    return contents->listeners;
}

const juce::CriticalSection& SkinStoreInternal::getLock() const noexcept
{
    return contents->lock;
}

//==============================================================================
void SkinStoreInternal::addReference (SkinColourReference& reference)
{
    const juce::ScopedLock sl (contents->lock);
    contents->references.add (&reference);
}

void SkinStoreInternal::removeReference (SkinColourReference& reference)
{
    // Waits while refreshReferences() holds the lock, so a reference is not destroyed in the
    // middle of its loop.
    const juce::ScopedLock sl (contents->lock);
    contents->references.removeFirstMatchingValue (&reference);
}

// Takes the contents instead of using a store because they can outlive it: after the store is
// gone, a pending update may still run until the message queue deletes them.
void SkinStoreInternal::refreshReferences (Contents& contents)
{
    const juce::ScopedLock sl (contents.lock);

    for (auto* reference : contents.references)
        if (auto* entry = contents.findEntry (reference->colourId))
            reference->colour = entry->getEffectiveColour().getARGB();
}

} // namespace VantLib::SkinDb
