#pragma once

#include "skins/SkinStoreInternal.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace VantLib::SkinDb
{

/** The appearance menu of one client of the skin store, built from the store as it is now:
    "Default" (the code-default colours), one item per preset in the client's order, and "Custom",
    which opens the skin editor window over the opener. The selected item is ticked and carries a
    "*" when the colours were changed since. Choosing "Default" or a preset closes an open editor
    window and resets the client's colours before the preset is applied. Every item checks that
    the opener still exists and otherwise does nothing; the store must outlive the opener.
*/
juce::PopupMenu createPopup (SkinStoreInternal& store, SkinDbClientDescription description,
                             juce::Component* opener);

} // namespace VantLib::SkinDb
