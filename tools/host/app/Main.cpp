// tovi_host: renders audio through a VST 2 or VST3 plug-in without a GUI (see --help).

#include "host/HostCommandLine.h"

#include <juce_events/juce_events.h>

#include <iostream>

#if defined(TOVI_SANITIZED)
// JUCE's VST 2 hosting on Linux never frees the child list XQueryTree gives it when it embeds a
// plug-in's editor window: not ours to mend, so the leak check leaves it out.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:XQueryTree\n";
}
#endif

int main (int argc, char* argv[])
{
    const juce::ScopedJuceInitialiser_GUI juce;
    juce::StringArray arguments;

    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));

    if (arguments.contains ("--help"))
    {
        std::cout << ToviHost::getHostUsage();
        return 0;
    }

    juce::String output, errors;
    const int exitCode = ToviHost::runHost (arguments, output, errors);
    std::cout << output;
    std::cerr << errors;
    return exitCode;
}
