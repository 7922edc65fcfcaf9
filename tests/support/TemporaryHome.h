#pragma once

#include <juce_core/juce_core.h>

namespace tovi::test
{

/** The per-process temporary home folder. HOME and the XDG folders point into it for the whole
    test run, so no test reads or writes the real user's files. Removed at exit. */
juce::File getTemporaryHome();

/** Creates the folder and points the environment at it; called once by the test main before
    JUCE starts. */
void installTemporaryHome();

/** Removes the folder; called by the test main at exit. */
void removeTemporaryHome();

/** A fresh, empty folder inside the temporary home, for one test. */
juce::File makeTemporaryFolder (const juce::String& prefix);

} // namespace tovi::test
