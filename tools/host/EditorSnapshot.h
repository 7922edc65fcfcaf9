#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace ToviHost
{

/** Opens the plug-in's editor in a window of its own on the current X display, lets it run for
    settleMs, takes the window's picture from the X server (a picture of the components alone
    would miss the plug-in's embedded window) and writes it as a PNG file, completely or not at
    all. False with the reason in error. Message thread only. */
bool writeEditorSnapshot (juce::AudioPluginInstance& instance, const juce::File& file, int settleMs,
                          juce::String& error);

} // namespace ToviHost
