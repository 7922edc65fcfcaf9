// tovi_host: renders audio through a VST 2 or VST3 plug-in without a GUI (see --help).

#include "host/HostCommandLine.h"

#include <juce_events/juce_events.h>

#include <iostream>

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
