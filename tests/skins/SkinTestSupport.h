#pragma once

#include "skins/SkinColourIds.h"
#include "skins/SkinStoreInternal.h"

#include "support/MessageLoop.h"

#include <atomic>
#include <initializer_list>
#include <memory>
#include <optional>

namespace tovi::test
{

using SkinStore = juce::SharedResourcePointer<VantLib::SkinDb::SkinStoreInternal>;

/** The product's client of the skin store. */
inline VantLib::SkinDbClientDescription productSkinClient()
{
    using namespace VantLib::SkinColourGroups;
    return {"Tovi3SKIN", {}, {FlatDesignColourGroup, DiagramColourGroup, SpectrumDisplayColourGroup}};
}

/** The effective colour of an id as ARGB, without counting a use. */
inline juce::uint32 shownColour (VantLib::SkinDb::SkinStoreInternal& store, const juce::Identifier& id)
{
    return store.getColour (id, juce::Colour (0x12345678), false).getARGB();
}

inline VantLib::SkinDb::SkinStoreInternal::ColourEntry entryOf (VantLib::SkinDb::SkinStoreInternal& store,
                                                                const juce::Identifier& id)
{
    for (const auto& entry : store.getColourEntries())
        if (entry.colourId == id)
            return entry;

    return {};
}

/** One "c" child of a skin document; attributes left empty are not written. */
struct SkinDocumentColour
{
    juce::String id;
    std::optional<juce::String> colour;
    std::optional<juce::String> colourInitialized;
    std::optional<juce::String> group;
};

inline juce::ValueTree makeSkinDocument (std::initializer_list<SkinDocumentColour> colours)
{
    juce::ValueTree colourList ("Colours");

    for (const auto& colour : colours)
    {
        juce::ValueTree c ("c");
        c.setProperty ("id", colour.id, nullptr);

        if (colour.colour)
            c.setProperty ("colour", *colour.colour, nullptr);

        if (colour.colourInitialized)
            c.setProperty ("colourInitialized", *colour.colourInitialized, nullptr);

        if (colour.group)
            c.setProperty ("group", *colour.group, nullptr);

        colourList.appendChild (c, nullptr);
    }

    juce::ValueTree skin ("Skin");
    skin.appendChild (colourList, nullptr);
    return skin;
}

/** Runs the message loop until every message posted before this call has been delivered
    (messages are delivered in order); false when that took unreasonably long. */
inline bool deliverPendingMessages()
{
    auto delivered = std::make_shared<std::atomic<bool>> (false);
    juce::MessageManager::callAsync ([delivered] { *delivered = true; });
    return pumpMessagesUntil ([delivered] { return delivered->load(); }, 10000);
}

inline juce::StringArray presetNamesOf (VantLib::SkinDb::SkinStoreInternal& store,
                                        const VantLib::SkinDbClientDescription& client)
{
    auto& record = store.getClient (client.clientId);
    juce::StringArray names;

    for (int i = 0; i < store.getNumPresets (record); ++i)
        names.add (store.getPresetName (record, i));

    return names;
}

} // namespace tovi::test
