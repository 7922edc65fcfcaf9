// A shared library for HostXErrorFilterTest: the X error filter with a JUCE of its own, as the
// plug-in of another format in the same host has it.

#include "gui/frame/HostXErrorFilter.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The first editor of the module's plug-in opens. */
extern "C" __attribute__ ((visibility ("default"))) void openFirstEditor()
{
    juce::initialiseJuce_GUI();
    VantLib::HostXErrorFilter::install();
}

/** The last instance of the module's plug-in is removed: JUCE shuts down. */
extern "C" __attribute__ ((visibility ("default"))) void removeLastInstance()
{
    juce::shutdownJuce_GUI();
}
