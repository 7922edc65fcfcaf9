#pragma once

#include "core/SkinDbClientDescription.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>
#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <memory>
#include <vector>

namespace VantLib
{
class SkinColourReference;
}

namespace VantLib::SkinDb
{

/** The process-wide colour store. Everyone holds it through a
    juce::SharedResourcePointer<SkinStoreInternal>: the first holder constructs it (with the
    built-in registrations) and the last one releases it.

    Every colour the GUI draws with is read here by colour id. The store also keeps one record per
    client (its presets and flags), applies and writes skin documents, and gives a client's whole
    skin state for saving and restoring.

    Plug-in instances are built and destroyed on the host's thread while the message thread paints, so
    one recursive lock guards the entries, the client records, the restored-client list and the
    list of colour references. Change notification always runs on the message thread: references
    re-read their colours there, then the store's listeners are called, then the delayed repaint
    of every desktop window is (re)started. The contents (lists, notifier and timer) are deleted on
    the message thread after the last holder lets go, never inside one of their own callbacks.
*/
class SkinStoreInternal
{
public:
    /** One colour id. Its effective colour is skinColour when colourInitialized, else codeDefault. */
    struct ColourEntry
    {
        juce::Identifier colourId;
        juce::Identifier group;
        bool colourInitialized = false;
        juce::Colour codeDefault;
        juce::Colour skinColour;
        int useCount = 0;

        juce::Colour getEffectiveColour() const noexcept
        {
            return colourInitialized ? skinColour : codeDefault;
        }
    };

    /** One client: its presets (type "Presets", children of type "Skin") with the properties
        "wasChanged" and "lastPresetSelected". */
    struct ClientRecord
    {
        juce::Identifier clientId;
        juce::ValueTree presets;
    };

    SkinStoreInternal();
    ~SkinStoreInternal();

    //==============================================================================
    /** Sets the group and code default of an id (creating its entry), and announces the change when
        either differs. A colour set by a skin stays as it is. */
    void registerColour (const juce::Identifier& colourId, const juce::Identifier& group,
                         juce::Colour defaultColour);

    /** The entry of an id, created when there is none. Hold getLock() while touching it, and call
        coloursChanged() after changing it. */
    ColourEntry& findOrCreateEntry (const juce::Identifier& colourId);

    /** The effective colour of an id, or the fallback when the store has no entry for it (none is
        created). countUse adds one to the entry's use count. */
    juce::Colour getColour (const juce::Identifier& colourId, juce::Colour fallback, bool countUse);

    /** Announces a change of colours, defaults or groups; may be called from any thread. */
    void coloursChanged();

    /** The repaints of every window the store has asked for so far, and the clock their delay is
        measured on (a test steps its own; message thread). */
    int getRepaintRequestCount() const noexcept;
    void setRepaintClock (std::function<double()> clock);

    /** A copy of every entry, in creation order. */
    std::vector<ColourEntry> getColourEntries() const;

    //==============================================================================
    /** The record of a client id, created (with empty presets) when there is none. Records live as
        long as the store. */
    ClientRecord& getClient (const juce::Identifier& clientId);

    /** A copy of the client's first preset of that name; an invalid tree when there is none. */
    juce::ValueTree findPreset (ClientRecord& client, const juce::String& name) const;
    bool presetExists (ClientRecord& client, const juce::String& name) const;
    int getNumPresets (ClientRecord& client) const;
    juce::String getPresetName (ClientRecord& client, int index) const;
    bool isFactoryPreset (ClientRecord& client, const juce::String& name) const;
    juce::String getLastPresetSelected (ClientRecord& client) const;
    void setLastPresetSelected (ClientRecord& client, const juce::String& name);
    bool getWasChanged (ClientRecord& client) const;
    void setWasChanged (ClientRecord& client, bool wasChanged);

    /** Stores a copy of a skin document as the preset of that name, at the end of the list (an older
        preset of that name goes). */
    void addPreset (ClientRecord& client, const juce::ValueTree& skin, const juce::String& name);
    void removePresetNamed (ClientRecord& client, const juce::String& name);

    //==============================================================================
    /** Adds the skin document in xmlText as a factory preset; a text that does not parse adds
        nothing. */
    void addFactoryPreset (const SkinDbClientDescription& client, const juce::String& name,
                           const juce::String& xmlText);
    void removePreset (const SkinDbClientDescription& client, const juce::String& name);

    /** Applies a preset's colours (asDefaults false: as skin colours, and it becomes the selected
        preset; true: as code defaults and groups). An unknown name changes nothing. */
    void selectPreset (const SkinDbClientDescription& client, const juce::String& name, bool asDefaults);

    /** Returns every colour of the client's groups to its code default and selects the defaults. */
    void resetColours (const SkinDbClientDescription& client);

    enum TransformMode
    {
        darker = 0,
        brighter,
        invert,
        rotatePlus30Degrees,
        rotatePlus1Degree,
        rotateMinus1Degree
    };

    /** Transforms every colour of the client's groups (modes as TransformMode; any other mode
        changes no colour) and marks the client's colours changed. */
    void transformColours (int mode, const SkinDbClientDescription& client);

    /** A skin document ("Skin" with "Colours") of the effective colours of the client's groups. */
    juce::ValueTree writeColours (const SkinDbClientDescription& client) const;

    /** Applies a skin document to the entries; ids without an entry are skipped. */
    void readColours (const juce::ValueTree& skin, bool asDefaults);

    /** "CurrentState": the client's colours as a skin document, then a copy of its presets. */
    juce::ValueTree getState (const SkinDbClientDescription& client);

    /** Restores a tree made by getState. The factory presets of the store stay, in front, and replace
        saved presets of the same names. */
    void setState (const SkinDbClientDescription& client, const juce::ValueTree& state);

    //==============================================================================
    /** Adds a client id to the ids whose saved state was restored in this process; false when it
        was there already. Checking and adding are one step, so only one caller restores. */
    bool addRestoredClient (const juce::Identifier& clientId);
    juce::StringArray getRestoredClients() const;

    //==============================================================================
    /** Listeners to any skin change as a whole; message thread only. */
    void addChangeListener (juce::ChangeListener* listener);
    void removeChangeListener (juce::ChangeListener* listener);

    /** The broadcaster behind addChangeListener, for listeners that hold their sources (such as
        ScopedChangeListener); it lives as long as the store. */
    juce::ChangeBroadcaster& getChangeBroadcaster() noexcept;

    const juce::CriticalSection& getLock() const noexcept;

private:
    friend class VantLib::SkinColourReference;

    class Contents;

    void addReference (SkinColourReference& reference);
    void removeReference (SkinColourReference& reference);
    static void refreshReferences (Contents& contents);

    juce::ValueTree findPresetNode (ClientRecord& client, const juce::String& name) const;
    void setSkinColour (ColourEntry& entry, juce::Colour colour);

    std::unique_ptr<Contents> contents;

    JUCE_DECLARE_NON_COPYABLE (SkinStoreInternal)
};

} // namespace VantLib::SkinDb
