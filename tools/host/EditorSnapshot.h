#pragma once

#include "host/LoadedPlugin.h"
#include "host/Renderer.h"

namespace ToviHost
{

/** How long the host waits for the editor: at most readyTimeoutSeconds for it to be ready, then
    settleMs more. */
struct SnapshotTiming
{
    double readyTimeoutSeconds = 10.0;
    int settleMs = 1500;
};

/** Prepares the plug-in as a render with these settings does (its editor's impulse view builds
    only once the plug-in has a rate), moves the pointer away, opens its editor in a window of its
    own on the current X display and waits until it is ready: the plug-in says so where the format
    can ask (VST 2) and an impulse is loaded, and in both formats the window's picture has stopped
    changing while the plug-in's threads are nearly idle. Then it lets the editor run for settleMs
    more, takes the window's picture from the X server (a picture of the components alone would
    miss the plug-in's embedded window) and writes it as a PNG file, completely or not at all; then
    closes the editor and releases the plug-in. False with the reason in error. The warning names
    what the host saw: no impulse loaded (the plug-in's state chunk names none), or past the
    time-out, when the picture is taken anyway, an editor that did not settle or whose impulse view
    the plug-in did not call ready. Message thread only. */
bool writeEditorSnapshot (LoadedPlugin& plugin, const RenderSettings& settings, const juce::File& file,
                          const SnapshotTiming& timing, juce::String& error, juce::String& warning);

} // namespace ToviHost
