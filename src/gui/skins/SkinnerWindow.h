#pragma once

#include "core/SkinDbClientDescription.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace VantLib
{

/** The always-on-top window of the skin editor. At most one is open in the process: opening
    another replaces it. It lives until its close button is pressed, the appearance menu replaces
    or closes it, or JUCE deletes its DeletedAtShutdown objects; whichever way it goes, the slot of
    the open window is emptied. Message thread only.
*/
class SkinnerWindow : public juce::DocumentWindow, private juce::DeletedAtShutdown
{
public:
    ~SkinnerWindow() override;

    /** Opens the editor for a client in a new window centred over the opener, as large as the
        opener is scaled on the screen and kept inside the work area of its display. Nothing
        happens without an opener. */
    static void open (const SkinDbClientDescription& description, juce::Component* opener);

    /** Deletes the open window, if any. */
    static void closeOpenWindow();

    /** The open window, or null. */
    static SkinnerWindow* getOpenWindow() noexcept;

    /** How much larger than the editor's own pixels the window is drawn (the opener's scale). */
    float getScale() const noexcept { return scale; }

    float getDesktopScaleFactor() const override;
    void closeButtonPressed() override;

private:
    explicit SkinnerWindow (const SkinDbClientDescription& description);

    void placeOver (juce::Component& opener);

    float scale = 1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SkinnerWindow)
};

} // namespace VantLib
