#pragma once

#include "gui/looks/FlatLookAndFeel.h"

namespace VantLib
{

/** The flat look as every editor's default, shared by all editors of the process: hold it
    through a juce::SharedResourcePointer. The first holder makes it the desktop's default look;
    when the last one lets go, JUCE's own default comes back. Message thread only.
*/
class SharedDefaultLookAndFeel
{
public:
    SharedDefaultLookAndFeel();
    ~SharedDefaultLookAndFeel();

    FlatLookAndFeel& getLookAndFeel() noexcept { return lookAndFeel; }

    /** Lets file lists show preset files of that extension (no dot) by their names alone; an
        extension listed already is not listed twice. */
    void addPresetFileExtension (const juce::String& extension);

private:
    FlatLookAndFeel lookAndFeel;

    JUCE_DECLARE_NON_COPYABLE (SharedDefaultLookAndFeel)
};

} // namespace VantLib
