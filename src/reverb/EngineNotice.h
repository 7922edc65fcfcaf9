#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The small window that asks the user to open the editor when the engine has a problem and no
    editor has been opened to show it. */
class EngineNotice
{
public:
    static constexpr int width = 300;
    static constexpr int height = 200;

    /** The window's title. */
    static const juce::String title;

    /** The notice's picture: light blue, with the request and the engine's message in black. */
    static juce::Image createImage (const juce::String& engineMessage);

    /** Shows the picture in a window without a shadow that goes after 5 seconds or at the next
        click; the window deletes itself. Without a screen it shows nothing. */
    static void show (const juce::String& engineMessage);
};
