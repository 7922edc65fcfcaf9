#pragma once

#include "host/LoadedPlugin.h"
#include "host/Renderer.h"

namespace ToviHost
{

/** Prepares the plug-in as a render with these settings does (its editor's impulse view builds
    only once the plug-in has a rate), opens its editor in a window of its own on the current X
    display, waits until the plug-in says the editor is ready (where the format can ask), lets it
    run for settleMs more, takes the window's picture from the X server (a picture of the
    components alone would miss the plug-in's embedded window) and writes it as a PNG file,
    completely or not at all; then closes the editor and releases the plug-in. False with the
    reason in error; a picture taken although the editor never said it was ready comes with a
    warning. Message thread only. */
bool writeEditorSnapshot (LoadedPlugin& plugin, const RenderSettings& settings, const juce::File& file,
                          int settleMs, juce::String& error, juce::String& warning);

} // namespace ToviHost
