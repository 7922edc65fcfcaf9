#pragma once

#include "skins/SkinStoreInternal.h"

namespace VantLib::SkinDb
{

/** What a processor does with the skin store when it is constructed.

    Every time: the factory skins become factory presets of the client (moving behind the presets
    already there) and the "Standard" skin becomes the code defaults, leaving no preset for it.
    Once per process and client id, when properties are given: the client's state saved under
    getSkinStateKey() is restored; an empty text, or one that is not a whole XML document,
    restores nothing.
*/
void setUpSkinClient (SkinStoreInternal& store, const SkinDbClientDescription& client,
                      juce::PropertySet* properties);

/** What a processor does with the skin store when it is destroyed: writes the client's state
    under getSkinStateKey(), as XML on one line without a declaration. Nothing without properties. */
void saveSkinClientState (SkinStoreInternal& store, const SkinDbClientDescription& client,
                          juce::PropertySet* properties);

/** "Appearance" followed by the client's text. */
juce::String getSkinStateKey (const SkinDbClientDescription& client);

} // namespace VantLib::SkinDb
