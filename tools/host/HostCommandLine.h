#pragma once

#include <juce_core/juce_core.h>

namespace ToviHost
{

/** The headless host's command line: loads a plug-in, optionally lists its parameters, applies a
    chunk or preset, sets the bus layout, renders an audio file or the test signal to a float WAV
    file and saves the chunk. What it reports goes to output, problems to errors.

    Returns the exit code: 0 done, 1 a bad command line (nothing was loaded or written), 2 a
    problem with the plug-in or a file (nothing half written). */
int runHost (const juce::StringArray& arguments, juce::String& output, juce::String& errors);

/** The command line's help text. */
juce::String getHostUsage();

} // namespace ToviHost
